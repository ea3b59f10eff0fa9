// Point lights and the background colour.
#include "scenelib/output.h"

namespace scenelib {

void write_light(const Light* light) {
    // A stored 0 (either sign) means full white.  Rayshade writes the
    // stored value instead, so its 0 stays 0.
    const double i = light->intensity == 0.0 ? 1.0 : light->intensity;
    const double x = light->x, y = light->y, z = light->z;
    switch (active_format()) {
    case SceneFormat::none:
        break;
    case SceneFormat::nff:
        emit("l %g %g %g\n", x, y, z);
        break;
    case SceneFormat::povray1:
        emit("object { ");
        emit("light_source { <%g %g %g> color red %g green %g blue %g }", x, y, z, i, i, i);
        emit("}\n");
        break;
    case SceneFormat::povray2:
        emit("object { ");
        emit("light_source { <%g, %g, %g> color red %g green %g blue %g }", x, y, z, i, i, i);
        emit("}\n");
        break;
    case SceneFormat::polyray:
        emit("light <%g, %g, %g>, <%g, %g, %g>\n", i, i, i, x, y, z);
        break;
    case SceneFormat::vivid:
        emit("light = {type=point; position = %g %g %g;", x, y, z);
        emit(" color = %g %g %g;}\n", i, i, i);
        break;
    case SceneFormat::qrt:
        emit("LAMP ( loc = (%g,%g,%g), dist = 0, radius = 1,", x, y, z);
        emit(" amb = (%g,%g,%g) )\n", i, i, i);
        break;
    case SceneFormat::rayshade:
        emit("light %g point %g %g %g\n", light->intensity, x, y, z);
        break;
    }
}

void write_background(const Vec4* color) {
    const double r = color->x, g = color->y, b = color->z;
    switch (active_format()) {
    case SceneFormat::nff:
        emit("b %g %g %g\n", r, g, b);
        break;
    case SceneFormat::polyray:
        emit("background <%g, %g, %g>\n", r, g, b);
        break;
    case SceneFormat::vivid:
        // A studio block of its own beside the viewpoint's.
        emit("studio = { background = %g %g %g; }\n", r, g, b);
        break;
    case SceneFormat::qrt:
        // Horizon and zenith alike: a uniform sky.
        emit("SKY ( horiz = (%g,%g,%g), zenith = (%g,%g,%g),", r, g, b, r, g, b);
        emit(" dither = 0 )\n");
        break;
    case SceneFormat::rayshade:
        emit("background %g %g %g\n", r, g, b);
        break;
    case SceneFormat::none:
    case SceneFormat::povray1:
    case SceneFormat::povray2:
        // POV-Ray scenes keep the renderer's own background.
        break;
    }
}

}  // namespace scenelib
