// Surfaces: a named definition in POV-Ray, Polyray and Rayshade, a
// statement for what follows in NFF, Vivid and QRT.
#include <cmath>
#include <forward_list>
#include <new>
#include <string>

#include "scenelib/output.h"

namespace scenelib {

namespace {

constexpr double pi = 3.141592653589793;

// The exponent n with cos^n(2a) = 1/2: the highlight falls to half its
// height at twice the given angle.  From 45 degrees on cos(2a) <= 0 and
// the highlight is as wide as it gets.
double phong_exponent(double highlight_angle) {
    const double a = (highlight_angle * pi) / 180.0;
    if (a <= 0.0) return 100000.0;
    if (a < 0.7853981633974483) return -(std::log(2.0) / std::log(std::cos(a * 2.0)));
    return 1e-6;
}

// A fresh name for the next definition, unique for the whole run: txt000 to
// txt999, then every digit of the counter (txt1000, ...) rather than six
// characters that would repeat txt100.  Each name is a node of its own, so
// a later name never moves an earlier one that a primitive may still
// refer to; the list releases them at exit.
const char* generate_name() {
    static std::forward_list<std::string> names;
    // Formatting leaves room for any number; the list keeps an exact copy.
    static std::string scratch;
    const long long counter = static_cast<long long>(output_context.surface_counter);
    try {
        scratch.clear();
        const FormatArg arg(counter);
        format_append(scratch, "txt%03d", &arg, 1);
        names.emplace_front(scratch);
    } catch (const std::bad_alloc&) {
        fail_on_stream("Failed to allocate texture name %d\n", counter);
    }
    ++output_context.surface_counter;
    return names.front().c_str();
}

void write_povray(const char* name, SceneFormat format, const Vec4& c, double ambient,
                  double diffuse, double reflection, double specular, double p, double transmission,
                  double ior) {
    const bool pov2 = format == SceneFormat::povray2;
    emit("#declare %s = texture {\n", name);
    if (pov2) emit("   pigment {\n");
    if (transmission > 0.0)
        emit_xyz("   color red %g green %g blue %g alpha 1.0\n", c);
    else
        emit_xyz("   color red %g green %g blue %g\n", c);
    if (pov2) {
        emit("   }\n");
        emit("   finish {\n");
    }
    emit("   ambient %g\n", ambient);
    emit("   diffuse %g\n", diffuse);
    if (specular != 0.0) emit("   phong %g phong_size %g\n", specular, p);
    if (reflection != 0.0) emit("   reflection %g\n", reflection);
    if (transmission != 0.0) emit("   refraction %g ior %g\n", transmission, ior);
    if (pov2) emit("   }\n");
    emit("   }\n");
}

}  // namespace

void write_surface(const Vec4* color, double ambient, double diffuse, double reflection,
                   double specular, double highlight_angle, double transmission, double ior) {
    const double p = phong_exponent(highlight_angle);
    const SceneFormat format = active_format();
    const bool named = format == SceneFormat::povray1 || format == SceneFormat::povray2 ||
                       format == SceneFormat::polyray || format == SceneFormat::rayshade;
    const char* name = named ? generate_name() : nullptr;
    const double r = color->x, g = color->y, b = color->z;

    switch (format) {
    case SceneFormat::none:
        break;
    case SceneFormat::nff:
        emit("f %g %g %g %g %g %g %g %g\n", r, g, b, diffuse, reflection, p, transmission, ior);
        break;
    case SceneFormat::povray1:
    case SceneFormat::povray2:
        write_povray(name, format, *color, ambient, diffuse, reflection, specular, p, transmission,
                     ior);
        break;
    case SceneFormat::polyray:
        // Polyray takes the highlight angle itself, not an exponent.
        emit("define %s\n", name);
        emit("texture {\n");
        emit("   surface {\n");
        emit("      ambient <%g, %g, %g>, %g\n", r, g, b, ambient);
        emit("      diffuse <%g, %g, %g>, %g\n", r, g, b, diffuse);
        if (specular != 0.0) {
            emit("      specular white, %g\n", specular);
            emit("      microfacet Phong %g\n", highlight_angle);
        }
        if (reflection != 0.0) emit("      reflection white, %g\n", reflection);
        if (transmission != 0.0) emit("      transmission white, %g, %g\n", transmission, ior);
        emit("      }\n");
        emit("   }\n");
        break;
    case SceneFormat::vivid:
        emit("surface = {\n");
        emit("   ambient = %g %g %g;\n", ambient * r, ambient * g, ambient * b);
        emit("   diffuse = %g %g %g;\n", diffuse * r, diffuse * g, diffuse * b);
        if (specular != 0.0) emit("   shine = %g %g %g %g;\n", p, specular, specular, specular);
        if (reflection != 0.0)
            emit("   specular = %g %g %g;\n", reflection, reflection, reflection);
        if (transmission != 0.0) {
            emit("   transparent = %g %g %g;\n", transmission * r, transmission * g,
                 transmission * b);
            emit("   ior = %g;\n", ior);
        }
        emit("   }\n");
        break;
    case SceneFormat::qrt:
        emit("DEFAULT (\n");
        emit("   amb = (%g,%g,%g),\n", ambient * r, ambient * g, ambient * b);
        emit("   diff = (%g,%g,%g),\n", diffuse * r, diffuse * g, diffuse * b);
        emit("   reflect = %g, sreflect = %g,\n", specular, p);
        emit("   mirror = (%g,%g,%g),\n", reflection * r, reflection * g, reflection * b);
        emit("   trans = (%g,%g,%g), index = %g,\n", transmission * r, transmission * g,
             transmission * b, ior);
        emit("   dither = 0 )\n");
        break;
    case SceneFormat::rayshade:
        emit("surface %s\n", name);
        emit("   ambient %g %g %g\n", ambient * r, ambient * g, ambient * b);
        emit("   diffuse %g %g %g\n", diffuse * r, diffuse * g, diffuse * b);
        if (specular != 0.0) {
            emit("   specular %g %g %g\n", specular, specular, specular);
            emit("   specpow %g\n", p);
        }
        if (reflection != 0.0) emit("   reflect %g\n", reflection);
        if (transmission != 0.0) emit("   transp %g index %g\n", transmission, ior);
        break;
    }
    output_context.surface_name = name;
}

}  // namespace scenelib
