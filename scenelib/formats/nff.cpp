// NFF, the neutral file format: one-letter statements, numbers separated
// by blanks.
#include "scenelib/formats/format.h"

namespace scenelib {

namespace {

// Nothing is kept between calls: each method writes its statement straight to out, so statements
// stand in the file in the order of the calls.
class Nff final : public SceneStatements {
public:
    static constexpr FormatDescription description{
        SceneFormat::nff,
        "nff",
        {".nff", Handedness::right_read_left, Encoding::text},
        native::polygon | native::patch | native::cone | native::sphere,
        nullptr};

    // The aspect is not written; only the two resolution numbers tell the picture's proportions.
    void viewpoint(Output& out, Camera& c) override {
        out.emit("v\n");
        out.emit_xyz("from %g %g %g\n", c.from);
        out.emit_xyz("at %g %g %g\n", c.at);
        out.emit_xyz("up %g %g %g\n", c.up);
        out.emit("angle %g\n", c.angle);
        out.emit("hither %g\n", c.hither);
        out.emit("resolution %d %d\n", c.x_res, c.y_res);
    }
    // Position only: the light's intensity is not written.
    void light(Output& out, const Light& l) override { out.emit("l %g %g %g\n", l.x, l.y, l.z); }
    void background(Output& out, const Vec4& c) override { out.emit_xyz("b %g %g %g\n", c); }
    // The eight numbers are told apart by position alone, so their order is fixed. The statement
    // carries no name, and the ambient and specular weights are left out.
    void surface(Output& out, const Surface& s) override {
        out.emit("f %g %g %g %g %g %g %g %g\n", s.color.x, s.color.y, s.color.z, s.diffuse,
                 s.reflection, s.phong_exponent, s.transmission, s.ior);
    }
    // The count comes first and must equal the number of corner lines after it: a triangle is "p
    // 3" and three lines.
    void polygon(Output& out, const Corners& corners) override {
        out.emit("p %d\n", corners.size());
        for (const Vec4& c : corners) out.emit_xyz("%g %g %g\n", c);
    }
    // Any number of corners: NFF's patch is a polygon with normals.
    void patch(Output& out, int n, const Vec4* vertices, const Vec4* normals) override {
        out.emit("pp %d\n", n);
        for (int k = 0; k < n; ++k)
            out.emit_xyz_xyz("%g %g %g %g %g %g\n", vertices[k], normals[k]);
    }
    // w holds the radius at each end. Equal radii need no case of their own: a cylinder is a cone
    // whose two w agree.
    void cone(Output& out, Vec4& base, Vec4& apex) override {
        out.emit("c\n");
        out.emit("%g %g %g %g\n", base.x, base.y, base.z, base.w);
        out.emit("%g %g %g %g\n", apex.x, apex.y, apex.z, apex.w);
    }
    void sphere(Output& out, const Vec4& s) override {
        out.emit("s %g %g %g %g\n", s.x, s.y, s.z, s.w);
    }
};

}  // namespace

const Format& nff_format() { return format_instance<Nff>(); }

}  // namespace scenelib
