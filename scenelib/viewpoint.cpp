// The camera.  Five formats take the caller's values almost as they are;
// POV-Ray wants three vectors whose lengths carry the field of view and the
// aspect ratio, built here in the caller's up record.
#include <cmath>

#include "scenelib/output.h"

namespace scenelib {

namespace {

constexpr double pi = 3.141592653589793;

Vec4 cross(const Vec4& a, const Vec4& b) {
    return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0};
}

void scale_xyz(Vec4* v, double factor) {
    v->x = v->x * factor;
    v->y = v->y * factor;
    v->z = v->z * factor;
}

// The four vector lines of a camera block, in one POV-Ray syntax.
struct CameraLines {
    const char* location;
    const char* direction;
    const char* right;
    const char* up;
};

const CameraLines povray1_lines = {"  location <%g %g %g>\n", "  direction <%g %g %g>\n",
                                   "  right <%g %g %g>\n", "  up <%g %g %g>\n"};
const CameraLines povray2_lines = {"  location <%g, %g, %g>\n", "  direction <%g, %g, %g>\n",
                                   "  right <%g, %g, %g>\n", "  up <%g, %g, %g>\n"};

// Direction, right and up in the order POV-Ray's camera needs them; up is
// rebuilt in place (its w untouched) so that the caller sees what was
// written.  Zero-length input stays zero through every normalisation.
void write_povray_camera(const Vec4& from, const Vec4& at, Vec4* up, double angle, double aspect,
                         const CameraLines& lines) {
    vec_normalize(up);
    Vec4 d{at.x - from.x, at.y - from.y, at.z - from.z, 0.0};
    vec_normalize(&d);
    Vec4 r = cross(*up, d);
    vec_normalize(&r);
    const Vec4 true_up = cross(d, r);
    up->x = true_up.x;
    up->y = true_up.y;
    up->z = true_up.z;
    vec_normalize(up);
    const double s = std::tan((angle * pi) / 360.0) * 2.0;
    const double t = aspect * s;
    scale_xyz(up, s);
    scale_xyz(&r, t);

    emit("camera {\n");
    emit_xyz(lines.location, from);
    emit_xyz(lines.direction, d);
    emit_xyz(lines.right, r);
    emit_xyz(lines.up, *up);
    emit("  }\n");
}

}  // namespace

void write_viewpoint(const Vec4* from, const Vec4* at, Vec4* up, double angle, double aspect,
                     double hither, std::int16_t x_res, std::int16_t y_res) {
    switch (active_format()) {
    case SceneFormat::none:
        break;
    case SceneFormat::nff:
        emit("v\n");
        emit_xyz("from %g %g %g\n", *from);
        emit_xyz("at %g %g %g\n", *at);
        emit_xyz("up %g %g %g\n", *up);
        emit("angle %g\n", angle);
        emit("hither %g\n", hither);
        emit("resolution %d %d\n", x_res, y_res);
        break;
    case SceneFormat::povray1:
        write_povray_camera(*from, *at, up, angle, aspect, povray1_lines);
        break;
    case SceneFormat::povray2:
        write_povray_camera(*from, *at, up, angle, aspect, povray2_lines);
        break;
    case SceneFormat::polyray:
        emit("viewpoint {\n");
        emit_xyz("   from <%g, %g, %g>\n", *from);
        emit_xyz("   at <%g, %g, %g>\n", *at);
        emit_xyz("   up <%g, %g, %g>\n", *up);
        emit("   angle %g\n", angle);
        emit("   aspect %g\n", aspect);
        emit("   hither %g\n", hither);
        emit("   resolution %d, %d\n", x_res, y_res);
        emit("   }\n");
        break;
    case SceneFormat::vivid:
        emit("studio = {\n");
        emit_xyz("   from = %g %g %g;\n", *from);
        emit_xyz("   at = %g %g %g;\n", *at);
        emit_xyz("   up = %g %g %g;\n", *up);
        emit("   angle = %g;\n", angle);
        emit("   aspect = %g;\n", aspect);
        emit("   resolution = %d %d;\n", x_res, y_res);
        emit("   }\n");
        break;
    case SceneFormat::qrt:
        // QRT measures the view by a focal length over a 35 mm frame and
        // its pixels are 6/7 as wide as they are high.
        emit("OBSERVER = (\n");
        emit_xyz("   loc = (%g,%g,%g),\n", *from);
        emit_xyz("   lookat = (%g,%g,%g),\n", *at);
        emit_xyz("   up = (%g,%g,%g) )\n", *up);
        emit("FOC_LENGTH = %g\n", 35.0 / std::tan((angle * pi) / 360.0));
        emit("DEFAULT (\n");
        emit("   aspect = %g,\n", (aspect * 6.0) / 7.0);
        emit("   x_res = %d, y_res = %d )\n", x_res, y_res);
        emit("FILE_NAME = qrt.tga\n");
        break;
    case SceneFormat::rayshade:
        // Horizontal field of view first, then the vertical one.
        emit_xyz("eyep %g %g %g\n", *from);
        emit_xyz("lookp %g %g %g\n", *at);
        emit_xyz("up %g %g %g\n", *up);
        emit("fov %g %g\n", aspect * angle, angle);
        emit("screen %d %d\n", x_res, y_res);
        emit("sample 1 nojitter\n");
        break;
    }
}

}  // namespace scenelib
