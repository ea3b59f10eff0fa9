// QRT: upper-case statements with "name = (x,y,z)" fields; surfaces are
// defaults for what follows, and a group bounds the triangles that stand
// in for a box or a cone.
#include <cmath>

#include "scenelib/formats/format.h"

namespace scenelib {

namespace {

class Qrt final : public SceneStatements {
public:
    static constexpr FormatDescription description{SceneFormat::qrt,
                                                   "qrt",
                                                   {".qrt", Handedness::right, Encoding::text},
                                                   native::sphere,
                                                   nullptr};

    // QRT measures the view by a focal length over a 35 mm frame and its
    // pixels are 6/7 as wide as they are high.
    void viewpoint(Output& out, Camera& c) override {
        out.emit("OBSERVER = (\n");
        out.emit_xyz("   loc = (%g,%g,%g),\n", c.from);
        out.emit_xyz("   lookat = (%g,%g,%g),\n", c.at);
        out.emit_xyz("   up = (%g,%g,%g) )\n", c.up);
        out.emit("FOC_LENGTH = %g\n", 35.0 / std::tan((c.angle * vecmath::pi) / 360.0));
        out.emit("DEFAULT (\n");
        out.emit("   aspect = %g,\n", (c.aspect * 6.0) / 7.0);
        out.emit("   x_res = %d, y_res = %d )\n", c.x_res, c.y_res);
        out.emit("FILE_NAME = qrt.tga\n");
    }
    void light(Output& out, const Light& l) override {
        const double i = light_intensity(l);
        out.emit("LAMP ( loc = (%g,%g,%g), dist = 0, radius = 1,", l.x, l.y, l.z);
        out.emit(" amb = (%g,%g,%g) )\n", i, i, i);
    }
    // Horizon and zenith alike: a uniform sky.
    void background(Output& out, const Vec4& c) override {
        out.emit_xyz_xyz("SKY ( horiz = (%g,%g,%g), zenith = (%g,%g,%g),", c, c);
        out.emit(" dither = 0 )\n");
    }
    void surface(Output& out, const Surface& s) override {
        const double r = s.color.x, g = s.color.y, b = s.color.z;
        out.emit("DEFAULT (\n");
        out.emit("   amb = (%g,%g,%g),\n", s.ambient * r, s.ambient * g, s.ambient * b);
        out.emit("   diff = (%g,%g,%g),\n", s.diffuse * r, s.diffuse * g, s.diffuse * b);
        out.emit("   reflect = %g, sreflect = %g,\n", s.specular, s.phong_exponent);
        out.emit("   mirror = (%g,%g,%g),\n", s.reflection * r, s.reflection * g, s.reflection * b);
        out.emit("   trans = (%g,%g,%g), index = %g,\n", s.transmission * r, s.transmission * g,
                 s.transmission * b, s.ior);
        out.emit("   dither = 0 )\n");
    }
    // A corner and the two edges leaving it.
    void triangle(Output& out, const Vec4& a, const Vec4& b, const Vec4& c) override {
        out.emit("TRIANGLE ( ");
        out.emit_xyz("loc = (%g, %g, %g), ", a);
        out.emit_xyz("vect1 = (%g, %g, %g), ", vec_difference(b, a));
        out.emit_xyz("vect2 = (%g, %g, %g) ", vec_difference(c, a));
        out.emit(" );\n");
    }
    void sphere(Output& out, const Vec4& s) override {
        out.emit("sphere ( loc = (%g, %g, %g), radius = %g )\n", s.x, s.y, s.z, s.w);
    }
    void begin_group(Output& out) override { out.emit("BEGIN_BBOX\n"); }
    void end_group(Output& out) override { out.emit("END_BBOX\n"); }
};

}  // namespace

const Format& qrt_format() { return format_instance<Qrt>(); }

}  // namespace scenelib
