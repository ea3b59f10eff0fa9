// Rayshade: keyword, the surface name right after it, then the numbers;
// every statement of the library natively.
#include "scenelib/formats/format.h"

namespace scenelib {

namespace {

const Syntax rayshade = {"%g %g %g", "", "%s "};

class Rayshade final : public SceneStatements {
public:
    static constexpr FormatDescription description{
        SceneFormat::rayshade,
        "rayshade",
        {".ray", Handedness::right, Encoding::text},
        native::polygon | native::patch | native::box | native::cone | native::sphere |
            native::torus | native::named_surfaces,
        "Smooth triangles must have 3 vertices, not %d\n"};

    static std::string surface_name_fault(const std::string& name) {
        return identifier_fault(name);
    }
    // Horizontal field of view first, then the vertical one.
    void viewpoint(Output& out, Camera& c) override {
        out.emit_xyz("eyep %g %g %g\n", c.from);
        out.emit_xyz("lookp %g %g %g\n", c.at);
        out.emit_xyz("up %g %g %g\n", c.up);
        out.emit("fov %g %g\n", c.aspect * c.angle, c.angle);
        out.emit("screen %d %d\n", c.x_res, c.y_res);
        out.emit("sample 1 nojitter\n");
    }
    // The stored intensity, 0 included.
    void light(Output& out, const Light& l) override {
        out.emit("light %g point %g %g %g\n", l.intensity, l.x, l.y, l.z);
    }
    void background(Output& out, const Vec4& c) override {
        out.emit_xyz("background %g %g %g\n", c);
    }
    void surface(Output& out, const Surface& s) override {
        const double r = s.color.x, g = s.color.y, b = s.color.z;
        out.emit("surface %s\n", s.name);
        out.emit("   ambient %g %g %g\n", s.ambient * r, s.ambient * g, s.ambient * b);
        out.emit("   diffuse %g %g %g\n", s.diffuse * r, s.diffuse * g, s.diffuse * b);
        if (s.specular != 0.0) {
            out.emit("   specular %g %g %g\n", s.specular, s.specular, s.specular);
            out.emit("   specpow %g\n", s.phong_exponent);
        }
        if (s.reflection != 0.0) out.emit("   reflect %g\n", s.reflection);
        if (s.transmission != 0.0) out.emit("   transp %g index %g\n", s.transmission, s.ior);
    }
    void polygon(Output& out, const Corners& corners) override {
        start(out, "polygon ");
        for (const Vec4& c : corners) out.emit_xyz("%g %g %g ", c);
        out.emit("\n");
    }
    void patch(Output& out, int, const Vec4* vertices, const Vec4* normals) override {
        // Rayshade applies the default white surface to a triangle without
        // a name, so the current surface is named here as on every other
        // Rayshade primitive, but after a blank and on the keyword's line.
        out.emit("triangle");
        out.surface_reference(" %s");
        out.emit("\n");
        for (int k = 0; k < 3; ++k) out.emit_xyz_xyz("%g %g %g %g %g %g ", vertices[k], normals[k]);
        out.emit("\n");
    }
    void cone(Output& out, Vec4& base, Vec4& apex) override {
        start(out, "cone ");
        out.emit(" %g %g %g %g %g %g %g %g\n", base.w, base.x, base.y, base.z, apex.w, apex.x,
                 apex.y, apex.z);
    }
    void box(Output& out, const Vec4& p, const Vec4& q) override {
        start(out, "box ");
        out.emit_xyz_xyz(" %g %g %g %g %g %g\n", p, q);
    }
    // The radius comes first; the blank after the keyword (or the name)
    // and the one before the radius make two.
    void sphere(Output& out, const Vec4& s) override {
        start(out, "sphere ");
        out.emit(" %g %g %g %g\n", s.w, s.x, s.y, s.z);
    }
    void torus(Output& out, const Vec4& center, const Vec4& normal, double major_radius,
               double minor_radius) override {
        start(out, "torus ");
        out.emit(" %g %g %g %g %g %g %g %g\n", major_radius, minor_radius, center.x, center.y,
                 center.z, normal.x, normal.y, normal.z);
    }

private:
    static void start(Output& out, const char* keyword) {
        out.emit(keyword);
        out.surface_reference(rayshade);
    }
};

}  // namespace

const Format& rayshade_format() { return format_instance<Rayshade>(); }

}  // namespace scenelib
