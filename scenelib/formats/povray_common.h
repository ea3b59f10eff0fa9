// POV-Ray 1.0 and 2.0 (povray1.cpp, povray2.cpp): one implementation,
// driven by each version's syntax record.  They differ in the vector separators, in 2.0's pigment
// and finish blocks around a texture's lines, and in the cone, which 1.0 has to build from a
// clipped quadric.
#pragma once

#include <cmath>

#include "scenelib/formats/format.h"

namespace scenelib {

namespace {

struct PovRaySyntax {
    Syntax syntax;
    // The pigment and finish blocks, and the cone statement.
    bool version2;
};

const PovRaySyntax povray1 = {{"<%g %g %g>", "", " texture { %s }"}, false};
const PovRaySyntax povray2 = {{"<%g, %g, %g>", ",", " texture { %s }"}, true};

// POV-Ray 1.0 has no cone: the double cone x^2 + y^2 = z^2 is clipped to
// base r <= z <= apex r, its narrow end moved to z = 0 and its height
// stretched to the axis length; a cylinder is the unit cylinder clipped to
// 0 <= z <= 1 and scaled to its radius and length.  Both are then turned
// from +z onto the axis and moved to the base.  The narrow end must be the
// base, so the two records are exchanged when the apex is narrower.  An
// axis too short to turn onto writes nothing; the return says whether the
// block was begun.
bool write_quadric_cone(Output& out, Vec4& base, Vec4& apex) {
    if (apex.w < base.w) {
        const Vec4 narrow = apex;
        apex = base;
        base = narrow;
    }
    Vec4 axis = vec_difference(apex, base);
    const double length = vec_normalize(&axis);
    if (length < 5e-6) return false;

    const double widening = apex.w - base.w;
    if (std::fabs(widening) >= 1e-6) {
        out.emit("object {quadric{<1 1 -1><0 0 0><0 0 0>0}\n");
        out.emit("   clipped_by {\n");
        out.emit("      intersection {\n");
        out.emit("         plane { <0 0 -1> %g }\n", -(base.w));
        out.emit("         plane { <0 0  1> %g }\n", apex.w);
        out.emit("         } }\n");
        out.emit("   translate <0 0 %g>\n", -(base.w));
        out.emit("   scale <1 1 %g>\n", length / widening);
    } else {
        out.emit("object {quadric{<1 1 0><0 0 0><0 0 0>-1}\n");
        out.emit("   clipped_by {\n");
        out.emit("      intersection {\n");
        out.emit("         plane { <0 0 -1> 0 }\n");
        out.emit("         plane { <0 0  1> 1 }\n");
        out.emit("         } }\n");
        out.emit("   scale <%g %g %g>\n", base.w, base.w, length);
    }

    // Pitch about x, then yaw about y.  Along y there is no yaw to find
    // (h = 0) and the pitch of -90 or 90 degrees alone turns +z onto the
    // axis, so the yaw is 0 there rather than the NaN of 0 / 0.  Rounding
    // may put a.z / h a hair outside [-1, 1]; it is held to the range that
    // acos is defined on.
    const double h = std::sqrt(axis.x * axis.x + axis.z * axis.z);
    const double pitch = std::asin(axis.y) * (-180.0) / vecmath::pi;
    double yaw = 0.0;
    if (h != 0.0) {
        double cosine = axis.z / h;
        if (cosine > 1.0) cosine = 1.0;
        if (cosine < -1.0) cosine = -1.0;
        yaw = std::acos(cosine) * 180.0 / vecmath::pi;
        if (axis.x < 0.0) yaw = -yaw;
    }
    out.emit("   rotate <%g %g 0>\n", pitch, yaw);
    out.emit_xyz("   translate <%g %g %g>\n", base);
    return true;
}

class PovRay : public SceneStatements {
public:
    explicit PovRay(const PovRaySyntax& version) : version_(version), syntax_(version.syntax) {}

    // POV-Ray wants three vectors whose lengths carry the field of view
    // and the aspect ratio: direction, right and up in the order its
    // camera needs them.  up is rebuilt in place (its w untouched) so that
    // the caller can see what was written.  Zero-length input stays zero
    // through every normalisation.
    void viewpoint(Output& out, Camera& c) override {
        Vec4* up = &c.up;
        vec_normalize(up);
        Vec4 d = vec_difference(c.at, c.from);
        vec_normalize(&d);
        Vec4 r = vec_cross(*up, d);
        vec_normalize(&r);
        const Vec4 true_up = vec_cross(d, r);
        up->x = true_up.x;
        up->y = true_up.y;
        up->z = true_up.z;
        vec_normalize(up);
        const double s = std::tan((c.angle * vecmath::pi) / 360.0) * 2.0;
        const double t = c.aspect * s;
        vec_scale_xyz(up, s);
        vec_scale_xyz(&r, t);

        out.emit("camera {\n");
        camera_line(out, "location", c.from);
        camera_line(out, "direction", d);
        camera_line(out, "right", r);
        camera_line(out, "up", *up);
        out.emit("  }\n");
    }
    static std::string surface_name_fault(const std::string& name) {
        return identifier_fault(name);
    }
    // POV-Ray's background is left to the renderer's default: neither
    // version writes one.
    void background(Output&, const Vec4&) override {}
    void light(Output& out, const Light& l) override {
        const double i = light_intensity(l);
        out.emit("object { light_source { ");
        out.vector(syntax_, Vec4{l.x, l.y, l.z, 0.0});
        out.emit(" color red %g green %g blue %g }}\n", i, i, i);
    }
    // POV-Ray scenes keep the renderer's own background: no background.
    void surface(Output& out, const Surface& s) override {
        const bool blocks = version_.version2;
        out.emit("#declare %s = texture {\n", s.name);
        if (blocks) out.emit("   pigment {\n");
        if (s.transmission > 0.0)
            out.emit_xyz("   color red %g green %g blue %g alpha 1.0\n", s.color);
        else
            out.emit_xyz("   color red %g green %g blue %g\n", s.color);
        if (blocks) {
            out.emit("   }\n");
            out.emit("   finish {\n");
        }
        out.emit("   ambient %g\n", s.ambient);
        out.emit("   diffuse %g\n", s.diffuse);
        if (s.specular != 0.0)
            out.emit("   phong %g phong_size %g\n", s.specular, s.phong_exponent);
        if (s.reflection != 0.0) out.emit("   reflection %g\n", s.reflection);
        if (s.transmission != 0.0) out.emit("   refraction %g ior %g\n", s.transmission, s.ior);
        if (blocks) out.emit("   }\n");
        out.emit("   }\n");
    }
    // A polygon is a fan of these.
    void triangle(Output& out, const Vec4& a, const Vec4& b, const Vec4& c) override {
        out.emit("object { triangle { ");
        const Vec4* corners[3] = {&a, &b, &c};
        for (int k = 0; k < 3; ++k) {
            out.vector(syntax_, *corners[k]);
            if (k < 2) out.emit(syntax_.separator);
            out.emit(" ");
        }
        end_triangle(out);
    }
    void patch(Output& out, int, const Vec4* vertices, const Vec4* normals) override {
        out.emit("object { smooth_triangle { ");
        for (int k = 0; k < 3; ++k) {
            out.vector(syntax_, vertices[k]);
            out.separator(syntax_);
            out.vector(syntax_, normals[k]);
            if (k < 2) out.emit(syntax_.separator);
            out.emit(" ");
        }
        end_triangle(out);
    }
    void cone(Output& out, Vec4& base, Vec4& apex) override {
        if (version_.version2) {
            // POV-Ray's cone reads the two ends as bare vector, radius
            // pairs; "open" leaves the ends without caps, as in every
            // other format.
            out.emit("object {\n");
            out.emit("   cone { <%g, %g, %g>, %g,\n", apex.x, apex.y, apex.z, apex.w);
            out.emit("          <%g, %g, %g>, %g open }\n", base.x, base.y, base.z, base.w);
        } else if (!write_quadric_cone(out, base, apex)) {
            return;
        }
        // The cone blocks carry their texture on a line of the block,
        // indented like the lines before it, not in the one-line form.
        out.surface_reference("   texture { %s }");
        out.emit("   }\n");
    }
    void box(Output& out, const Vec4& p, const Vec4& q) override {
        out.emit("object { box { ");
        out.vector(syntax_, p);
        out.separator(syntax_);
        out.vector(syntax_, q);
        out.emit(" }");
        end_object(out);
    }
    void sphere(Output& out, const Vec4& s) override {
        out.emit("object { sphere { ");
        out.vector(syntax_, s);
        out.separator(syntax_);
        out.emit("%g }", s.w);
        end_object(out);
    }

private:
    void camera_line(Output& out, const char* name, const Vec4& v) const {
        out.emit("  %s ", name);
        out.vector(syntax_, v);
        out.emit("\n");
    }
    // The end of a triangle or smooth triangle: its closing brace, the
    // surface reference, and the brace of the object around it.
    void end_triangle(Output& out) const {
        out.emit("}");
        end_object(out);
    }
    void end_object(Output& out) const {
        out.surface_reference(syntax_);
        out.emit(" }\n");
    }

    const PovRaySyntax& version_;
    const Syntax& syntax_;
};

}  // namespace

}  // namespace scenelib
