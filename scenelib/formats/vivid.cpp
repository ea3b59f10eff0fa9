// Vivid: "name = value;" statements in braces, numbers separated by
// blanks; surfaces apply to what follows.
#include "scenelib/formats/format.h"

namespace scenelib {

namespace {

// Each call is written out at once as a complete block, and the class keeps no state between
// calls. Coordinates go out exactly as given, with no mirroring.
class Vivid final : public SceneStatements {
public:
    static constexpr FormatDescription description{
        SceneFormat::vivid,
        "vivid",
        {".v", Handedness::right, Encoding::text},
        native::polygon | native::patch | native::cone | native::sphere,
        "Patches must have 3 vertices, input was %d\n"};

    void viewpoint(Output& out, Camera& c) override {
        out.emit("studio = {\n");
        out.emit_xyz("   from = %g %g %g;\n", c.from);
        out.emit_xyz("   at = %g %g %g;\n", c.at);
        out.emit_xyz("   up = %g %g %g;\n", c.up);
        out.emit("   angle = %g;\n", c.angle);
        out.emit("   aspect = %g;\n", c.aspect);
        out.emit("   resolution = %d %d;\n", c.x_res, c.y_res);
        out.emit("   }\n");
    }
    void light(Output& out, const Light& l) override {
        // The light's one intensity serves as red, green and blue alike, so every light is white
        // or grey.
        const double i = light_intensity(l);
        out.emit("light = {type=point; position = %g %g %g;", l.x, l.y, l.z);
        out.emit(" color = %g %g %g;}\n", i, i, i);
    }
    // A studio block of its own beside the viewpoint's.
    void background(Output& out, const Vec4& c) override {
        out.emit_xyz("studio = { background = %g %g %g; }\n", c);
    }
    // Ambient and diffuse are the coefficient times the colour: diffuse 0.8 with colour (1, 0.5,
    // 0) gives 0.8 0.4 0. The optional terms are left out when their coefficient is exactly 0.
    void surface(Output& out, const Surface& s) override {
        const double r = s.color.x, g = s.color.y, b = s.color.z;
        out.emit("surface = {\n");
        out.emit("   ambient = %g %g %g;\n", s.ambient * r, s.ambient * g, s.ambient * b);
        out.emit("   diffuse = %g %g %g;\n", s.diffuse * r, s.diffuse * g, s.diffuse * b);
        // The highlight goes out as shine, exponent first and then one strength three times, so it
        // stays white whatever the surface's colour.
        if (s.specular != 0.0)
            out.emit("   shine = %g %g %g %g;\n", s.phong_exponent, s.specular, s.specular,
                     s.specular);
        // The word specular here carries the mirror reflection, not the surface's specular
        // coefficient, which shine has taken.
        if (s.reflection != 0.0)
            out.emit("   specular = %g %g %g;\n", s.reflection, s.reflection, s.reflection);
        // Transmitted light is tinted by the surface's colour, unlike the two terms above. The
        // index of refraction is written only along with it.
        if (s.transmission != 0.0) {
            out.emit("   transparent = %g %g %g;\n", s.transmission * r, s.transmission * g,
                     s.transmission * b);
            out.emit("   ior = %g;\n", s.ior);
        }
        out.emit("   }\n");
    }
    void polygon(Output& out, const Corners& corners) override {
        // The count precedes the vertices and must equal the number that the loop writes.
        out.emit("polygon = { points = %d;", corners.size());
        for (const Vec4& c : corners) out.emit_xyz(" vertex = %g %g %g;", c);
        out.emit(" }\n");
    }
    // The corner count is ignored: three vertices and three normals are read, so both arrays must
    // hold at least that many.
    void patch(Output& out, int, const Vec4* vertices, const Vec4* normals) override {
        out.emit("patch = {");
        for (int k = 0; k < 3; ++k)
            out.emit_xyz_xyz(" vertex = %g %g %g; normal = %g %g %g;", vertices[k], normals[k]);
        out.emit(" }\n");
    }
    // The w of each end is its radius, so a pointed end has w = 0 and equal values describe a
    // cylinder.
    void cone(Output& out, Vec4& base, Vec4& apex) override {
        out.emit("cone = {");
        out.emit(" base = %g %g %g; base_radius = %g;\n", base.x, base.y, base.z, base.w);
        out.emit(" apex = %g %g %g; apex_radius = %g;\n", apex.x, apex.y, apex.z, apex.w);
        out.emit("   }\n");
    }
    void sphere(Output& out, const Vec4& s) override {
        out.emit("sphere = { center = %g %g %g; radius = %g; }\n", s.x, s.y, s.z, s.w);
    }
};

}  // namespace

const Format& vivid_format() { return format_instance<Vivid>(); }

}  // namespace scenelib
