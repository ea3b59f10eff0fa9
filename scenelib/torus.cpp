// Tori: a native statement in Polyray and Rayshade, a mesh of patches in
// every other format or on request.
#include <cmath>

#include "scenelib/output.h"

namespace scenelib {

namespace {

constexpr double two_pi = 6.283185307179586;

}  // namespace

void torus_point(const Mat4* frame, double a, double b, double major_radius, double minor_radius,
                 Vec4* position, Vec4* normal) {
    const double r = minor_radius;
    const double ca = std::cos(a), sa = std::sin(a);
    const double cb = std::cos(b), sb = std::sin(b);
    const double rho = r * sa + major_radius;
    const Vec4 local{cb * rho, sb * rho, r * ca, 1.0};
    // On the axis (rho = 0) the sweep tangent vanishes, and so does the
    // normal written there.
    const Vec4 along_a{cb * (ca * r), sb * (ca * r), sa * (-r), 0.0};
    const Vec4 along_b{sb * (-rho), cb * rho, 0.0, 0.0};
    Vec4 n{along_a.y * along_b.z - along_a.z * along_b.y,
           along_a.z * along_b.x - along_a.x * along_b.z,
           along_a.x * along_b.y - along_a.y * along_b.x, 0.0};
    vec_normalize(&n);
    vec_transform(position, &local, frame);
    vec_transform(normal, &n, frame);
}

void write_torus_mesh(const Vec4* center, Vec4* normal, double major_radius, double minor_radius) {
    // A NaN length is not below the limit and passes.
    if (vec_normalize(normal) < 1e-8) fail_on_stderr("Bad torus normal\n");
    Mat4 to_local, frame;
    mat_direction_frame(&to_local, &frame, center, normal);

    const int u = output_context.mesh_u;
    const int v = output_context.mesh_v;
    const double du = two_pi / u;
    const double dv = two_pi / v;
    Vec4 positions[3], normals[3];
    // The angles are running sums, as the corners of neighbouring cells
    // must come out with the same digits.
    double a = 0.0;
    for (int i = 0; i < u; ++i) {
        double b = 0.0;
        for (int j = 0; j < v; ++j) {
            torus_point(&frame, a, b, major_radius, minor_radius, &positions[0], &normals[0]);
            torus_point(&frame, a, b + dv, major_radius, minor_radius, &positions[1], &normals[1]);
            torus_point(&frame, a + du, b + dv, major_radius, minor_radius, &positions[2],
                        &normals[2]);
            write_outward_patch(positions, normals);
            positions[1] = positions[2];
            normals[1] = normals[2];
            torus_point(&frame, a + du, b, major_radius, minor_radius, &positions[2], &normals[2]);
            write_outward_patch(positions, normals);
            b = b + dv;
        }
        a = a + du;
    }
}

void write_torus(const Vec4* center, Vec4* normal, double major_radius, double minor_radius,
                 std::int16_t approximate) {
    if (approximate != 0) {
        write_torus_mesh(center, normal, major_radius, minor_radius);
        return;
    }
    if (format_code_unknown()) return;
    switch (active_format()) {
    case SceneFormat::polyray:
        emit("object { torus %g, %g", major_radius, minor_radius);
        emit_xyz_xyz(", <%g, %g, %g>, <%g, %g, %g>", *center, *normal);
        emit_surface_reference();
        emit(" }\n");
        break;
    case SceneFormat::rayshade:
        emit("torus ");
        emit_surface_reference();
        emit(" %g %g %g %g %g %g %g %g\n", major_radius, minor_radius, center->x, center->y,
             center->z, normal->x, normal->y, normal->z);
        break;
    default:
        write_torus_mesh(center, normal, major_radius, minor_radius);
        break;
    }
}

}  // namespace scenelib
