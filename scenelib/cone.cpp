// Cones, truncated cones and cylinders with open ends: native statements in
// NFF, POV-Ray 2.0, Polyray, Vivid and Rayshade, a clipped quadric in
// POV-Ray 1.0, and a band of patches in QRT, the format none or on request.
#include <cmath>

#include "scenelib/output.h"

namespace scenelib {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;

// The POV-Ray cone blocks carry their texture on a line of the block,
// indented like the lines before it, not in the one-line " texture" form.
void emit_block_texture() {
    if (output_context.surface_name != nullptr)
        emit("   texture { %s }", output_context.surface_name);
}

// POV-Ray 1.0 has no cone: the double cone x^2 + y^2 = z^2 is clipped to
// base r <= z <= apex r, its narrow end moved to z = 0 and its height
// stretched to the axis length; a cylinder is the unit cylinder clipped to
// 0 <= z <= 1 and scaled to its radius and length.  Both are then turned
// from +z onto the axis and moved to the base.  The narrow end must be the
// base, so the caller's records are exchanged when the apex is narrower.
void write_povray1_cone(Vec4* base, Vec4* apex) {
    if (apex->w < base->w) {
        const Vec4 narrow = *apex;
        *apex = *base;
        *base = narrow;
    }
    Vec4 axis{apex->x - base->x, apex->y - base->y, apex->z - base->z, 0.0};
    const double length = vec_normalize(&axis);
    if (length < 5e-6) return;

    const double widening = apex->w - base->w;
    if (std::fabs(widening) >= 1e-6) {
        emit("object {quadric{<1 1 -1><0 0 0><0 0 0>0}\n");
        emit("   clipped_by {\n");
        emit("      intersection {\n");
        emit("         plane { <0 0 -1> %g }\n", -(base->w));
        emit("         plane { <0 0  1> %g }\n", apex->w);
        emit("         } }\n");
        emit("   translate <0 0 %g>\n", -(base->w));
        emit("   scale <1 1 %g>\n", length / widening);
    } else {
        emit("object {quadric{<1 1 0><0 0 0><0 0 0>-1}\n");
        emit("   clipped_by {\n");
        emit("      intersection {\n");
        emit("         plane { <0 0 -1> 0 }\n");
        emit("         plane { <0 0  1> 1 }\n");
        emit("         } }\n");
        emit("   scale <%g %g %g>\n", base->w, base->w, length);
    }

    // Pitch about x, then yaw about y.  Along y there is no yaw to find
    // (h = 0) and the pitch of -90 or 90 degrees alone turns +z onto the
    // axis, so the yaw is 0 there rather than the NaN of 0 / 0.  Rounding
    // may put a.z / h a hair outside [-1, 1]; it is held to the range that
    // acos is defined on.
    const double h = std::sqrt(axis.x * axis.x + axis.z * axis.z);
    const double pitch = std::asin(axis.y) * (-180.0) / pi;
    double yaw = 0.0;
    if (h != 0.0) {
        double cosine = axis.z / h;
        if (cosine > 1.0) cosine = 1.0;
        if (cosine < -1.0) cosine = -1.0;
        yaw = std::acos(cosine) * 180.0 / pi;
        if (axis.x < 0.0) yaw = -yaw;
    }
    emit("   rotate <%g %g 0>\n", pitch, yaw);
    emit_xyz("   translate <%g %g %g>\n", *base);
    emit_block_texture();
    emit("   }\n");
}

Vec4 plus(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, 1.0}; }

Vec4 scaled(double s, const Vec4& v) { return Vec4{s * v.x, s * v.y, s * v.z, 0.0}; }

Vec4 turned(const Vec4& v, const Mat4& m) {
    Vec4 out;
    vec_transform(&out, &v, &m);
    return out;
}

}  // namespace

void write_cone_mesh(const Vec4* base, const Vec4* apex) {
    const Vec4 d{apex->x - base->x, apex->y - base->y, apex->z - base->z, 0.0};
    Vec4 axis = d;
    vec_normalize(&axis);
    // The radial direction is the cross product with z, or with x when the
    // axis runs along z.  The test is on the unnormalised cross product, so
    // a very short axis also takes the x form.
    Vec4 radial{d.y, -d.x, 0.0, 0.0};
    if (std::fabs(vec_normalize(&radial)) < 5e-6) {
        radial = Vec4{0.0, d.z, -d.y, 0.0};
        vec_normalize(&radial);
    }
    const Vec4 base_offset = scaled(base->w, radial);
    const Vec4 apex_offset = scaled(apex->w, radial);

    Vec4 vertices[3], normals[3];
    Vec4 b = plus(*base, base_offset);
    Vec4 a = plus(*apex, apex_offset);
    Vec4 n = radial;
    const int steps = 2 * output_context.mesh_u;
    const double step = two_pi / steps;
    double theta = 0.0;
    // Each step turns the edge about the axis and writes the quad between
    // the old and the new edge as two triangles; the normals stay radial,
    // not tilted toward the apex.
    for (int i = 1; i <= steps; ++i) {
        theta = theta + step;
        Mat4 turn;
        mat_rotation_axis(&turn, &axis, theta);
        const Vec4 next_a = plus(turned(apex_offset, turn), *apex);
        const Vec4 next_n = turned(radial, turn);
        vertices[0] = b;
        vertices[1] = a;
        vertices[2] = next_a;
        normals[0] = n;
        normals[1] = n;
        normals[2] = next_n;
        write_outward_patch(vertices, normals);
        const Vec4 next_b = plus(turned(base_offset, turn), *base);
        vertices[1] = next_a;
        vertices[2] = next_b;
        normals[1] = next_n;
        normals[2] = next_n;
        write_outward_patch(vertices, normals);
        b = next_b;
        a = next_a;
        n = next_n;
    }
}

void write_cone(Vec4* base, Vec4* apex, std::int16_t approximate) {
    if (approximate != 0) {
        write_cone_mesh(base, apex);
        return;
    }
    if (format_code_unknown()) return;
    switch (active_format()) {
    case SceneFormat::none:
        write_cone_mesh(base, apex);
        break;
    case SceneFormat::nff:
        emit("c\n");
        emit("%g %g %g %g\n", base->x, base->y, base->z, base->w);
        emit("%g %g %g %g\n", apex->x, apex->y, apex->z, apex->w);
        break;
    case SceneFormat::povray1:
        write_povray1_cone(base, apex);
        break;
    case SceneFormat::povray2:
        // POV-Ray's cone reads the two ends as bare vector, radius pairs;
        // "open" leaves the ends without caps, as in every other format.
        emit("object {\n");
        emit("   cone { <%g, %g, %g>, %g,\n", apex->x, apex->y, apex->z, apex->w);
        emit("          <%g, %g, %g>, %g open }\n", base->x, base->y, base->z, base->w);
        emit_block_texture();
        emit("   }\n");
        break;
    case SceneFormat::polyray:
        emit("object {");
        if (base->w == apex->w) {
            emit(" cylinder <%g, %g, %g>, <%g, %g, %g>, %g", base->x, base->y, base->z, apex->x,
                 apex->y, apex->z, apex->w);
        } else {
            emit(" cone <%g, %g, %g>, %g, <%g, %g, %g>, %g", base->x, base->y, base->z, base->w,
                 apex->x, apex->y, apex->z, apex->w);
        }
        emit_surface_reference();
        emit(" }\n");
        break;
    case SceneFormat::vivid:
        emit("cone = {");
        emit(" base = %g %g %g; base_radius = %g;\n", base->x, base->y, base->z, base->w);
        emit(" apex = %g %g %g; apex_radius = %g;\n", apex->x, apex->y, apex->z, apex->w);
        emit("   }\n");
        break;
    case SceneFormat::qrt:
        // QRT has no cone; the group bounds the triangles of the band.
        emit("BEGIN_BBOX\n");
        write_cone_mesh(base, apex);
        emit("END_BBOX\n");
        break;
    case SceneFormat::rayshade:
        emit("cone ");
        emit_surface_reference();
        emit(" %g %g %g %g %g %g %g %g\n", base->w, base->x, base->y, base->z, apex->w, apex->x,
             apex->y, apex->z);
        break;
    }
}

}  // namespace scenelib
