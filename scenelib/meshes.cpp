// The shared fallbacks: the meshes of patches that stand in for a cone, a
// sphere or a torus, and the faces of a box.
#include <cmath>
#include <memory>
#include <new>

#include "scenelib/writer.h"

namespace scenelib {

namespace {

// The working tables of the sphere mesh, on the heap because their size
// follows the mesh resolution.  Each allocation may fail; the owners
// release whatever was obtained.
struct CubeFaceGrid {
    std::unique_ptr<Vec4[]> columns;                    // u + 1 directions in the xz plane
    std::unique_ptr<Vec4[]> rows;                       // v + 1 directions in the yz plane
    std::unique_ptr<std::unique_ptr<Vec4[]>[]> points;  // u + 1 rows of v + 1

    bool allocate(int u, int v) {
        columns.reset(new (std::nothrow) Vec4[u + 1]);
        rows.reset(new (std::nothrow) Vec4[v + 1]);
        points.reset(new (std::nothrow) std::unique_ptr<Vec4[]>[u + 1]);
        if (!columns || !rows || !points) return false;
        for (int i = 0; i <= u; ++i) {
            points[i].reset(new (std::nothrow) Vec4[v + 1]);
            if (!points[i]) return false;
        }
        return true;
    }
};

// Equal angular steps from -pi/4 to pi/4.
double grid_angle(int k, int steps) { return ((k * 2.0) / steps - 1.0) * vecmath::quarter_pi; }

Vec4 turned(const Vec4& direction, int axis, double angle) {
    Mat4 rotation;
    mat_rotation_xyz(&rotation, axis, angle);
    return vec_transformed(direction, rotation);
}

// Grid point (i, j) of the face z = 1 pushed onto the unit sphere: the
// cross product of column direction i and row direction j, so that x
// grows with i and y falls with j.
void fill_face(CubeFaceGrid& grid, int u, int v) {
    for (int i = 0; i <= u; ++i)
        grid.columns[i] = turned({1.0, 0.0, 0.0, 0.0}, 1, grid_angle(i, u));
    for (int j = 0; j <= v; ++j) grid.rows[j] = turned({0.0, 1.0, 0.0, 0.0}, 0, grid_angle(j, v));
    for (int i = 0; i <= u; ++i) {
        const Vec4& a = grid.columns[i];
        for (int j = 0; j <= v; ++j) {
            Vec4& p = grid.points[i][j];
            p = vec_cross(a, grid.rows[j]);
            vec_normalize(&p);
            p.w = 1.0;
        }
    }
}

}  // namespace

void Writer::cone_mesh(const Vec4& base, const Vec4& apex) {
    const Vec4 d = vec_difference(apex, base);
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
    const Vec4 base_offset = vec_scaled(base.w, radial);
    const Vec4 apex_offset = vec_scaled(apex.w, radial);

    Vec4 vertices[3], normals[3];
    Vec4 b = vec_sum(base, base_offset);
    Vec4 a = vec_sum(apex, apex_offset);
    Vec4 n = radial;
    const int steps = 2 * context_.mesh_u;
    const double step = vecmath::two_pi / steps;
    double theta = 0.0;
    // Each step turns the edge about the axis and writes the quad between
    // the old and the new edge as two triangles; the normals stay radial,
    // not tilted toward the apex.
    for (int i = 1; i <= steps; ++i) {
        theta = theta + step;
        Mat4 turn;
        mat_rotation_axis(&turn, &axis, theta);
        const Vec4 next_a = vec_sum(vec_transformed(apex_offset, turn), apex);
        const Vec4 next_n = vec_transformed(radial, turn);
        vertices[0] = b;
        vertices[1] = a;
        vertices[2] = next_a;
        normals[0] = n;
        normals[1] = n;
        normals[2] = next_n;
        mesh_patch(vertices, normals);
        const Vec4 next_b = vec_sum(vec_transformed(base_offset, turn), base);
        vertices[1] = next_a;
        vertices[2] = next_b;
        normals[1] = next_n;
        normals[2] = next_n;
        mesh_patch(vertices, normals);
        b = next_b;
        a = next_a;
        n = next_n;
    }
}

// The face grid is turned cumulatively, a quarter turn before each face,
// so the one grid visits -x, -y, -z, +x, +y and +z in turn; the cells run
// counterclockwise seen from outside.  The unit grid points are the
// normals, and the vertices are those points scaled by the radius and
// moved to the centre.
void Writer::sphere_mesh(const Vec4& sphere) {
    const int u = context_.mesh_u;
    const int v = context_.mesh_v;
    CubeFaceGrid grid;
    // Before any patch of this sphere is written; the partial tables are
    // released as the failure leaves.
    if (!grid.allocate(u, v)) out_.fail_on_stderr("Failed to allocate polygon data\n");
    fill_face(grid, u, v);
    const auto triangle = [&](const Vec4& p0, const Vec4& p1, const Vec4& p2) {
        const Vec4 normals[3] = {
            {p0.x, p0.y, p0.z, 1.0}, {p1.x, p1.y, p1.z, 1.0}, {p2.x, p2.y, p2.z, 1.0}};
        Vec4 vertices[3];
        for (int k = 0; k < 3; ++k) {
            const Vec4& n = normals[k];
            vertices[k] = Vec4{n.x * sphere.w + sphere.x, n.y * sphere.w + sphere.y,
                               n.z * sphere.w + sphere.z, 1.0};
        }
        patch(3, vertices, normals);
    };
    for (int f = 0; f < 6; ++f) {
        for (int i = 0; i <= u; ++i)
            for (int j = 0; j <= v; ++j) vec_quarter_turn(&grid.points[i][j], 2, f);
        for (int i = 0; i < u; ++i) {
            for (int j = 0; j < v; ++j) {
                const Vec4& c0 = grid.points[i][j];
                const Vec4& c1 = grid.points[i][j + 1];
                const Vec4& c2 = grid.points[i + 1][j + 1];
                const Vec4& c3 = grid.points[i + 1][j];
                triangle(c0, c1, c2);
                triangle(c2, c3, c0);
            }
        }
    }
}

namespace {

// The cosine and sine of one of the torus's angles.
struct TorusAngle {
    double c, s;
};
TorusAngle torus_angle(double angle) { return {std::cos(angle), std::sin(angle)}; }

// A corner of the torus mesh and its normal.
struct TorusCorner {
    Vec4 position, normal;
};

// torus_point from the cosines and sines of its two angles, which the mesh
// shares between the corners of a column and of a band edge.
void torus_point_at(const Mat4& frame, const TorusAngle& a, const TorusAngle& b,
                    double major_radius, double minor_radius, Vec4* position, Vec4* normal) {
    const double r = minor_radius;
    const double ca = a.c, sa = a.s;
    const double cb = b.c, sb = b.s;
    const double rho = r * sa + major_radius;
    const Vec4 local{cb * rho, sb * rho, r * ca, 1.0};
    // On the axis (rho = 0) the sweep tangent vanishes, and so does the
    // normal written there.
    const Vec4 along_a{cb * (ca * r), sb * (ca * r), sa * (-r), 0.0};
    const Vec4 along_b{sb * (-rho), cb * rho, 0.0, 0.0};
    Vec4 n = vec_cross(along_a, along_b);
    vec_normalize(&n);
    vec_transform(position, &local, &frame);
    vec_transform(normal, &n, &frame);
}

}  // namespace

void torus_point(const Mat4* frame, double a, double b, double major_radius, double minor_radius,
                 Vec4* position, Vec4* normal) {
    torus_point_at(*frame, torus_angle(a), torus_angle(b), major_radius, minor_radius, position,
                   normal);
}

void Writer::torus_mesh(const Vec4& center, Vec4& normal, double major_radius,
                        double minor_radius) {
    // A NaN length is not below the limit and passes.
    if (vec_normalize(&normal) < 1e-8) out_.fail_on_stderr("Bad torus normal\n");
    Mat4 to_local, frame;
    mat_direction_frame(&to_local, &frame, &center, &normal);

    const int u = context_.mesh_u;
    const int v = context_.mesh_v;
    const double du = vecmath::two_pi / u;
    const double dv = vecmath::two_pi / v;
    const auto corner = [&](const TorusAngle& a, const TorusAngle& b) {
        TorusCorner c;
        torus_point_at(frame, a, b, major_radius, minor_radius, &c.position, &c.normal);
        return c;
    };
    // The angles are running sums, as the corners of neighbouring cells
    // must come out with the same digits.  A corner is worked out once for
    // each column of cells it bounds, from the cosines and sines of the
    // column's two edges and of the band edges below and above.
    double a = 0.0;
    TorusAngle left = torus_angle(a);
    for (int i = 0; i < u; ++i) {
        const TorusAngle right = torus_angle(a + du);
        double b = 0.0;
        const TorusAngle first = torus_angle(b);
        TorusCorner left_lower = corner(left, first);
        TorusCorner right_lower = corner(right, first);
        for (int j = 0; j < v; ++j) {
            const TorusAngle upper = torus_angle(b + dv);
            const TorusCorner left_upper = corner(left, upper);
            const TorusCorner right_upper = corner(right, upper);
            mesh_patch({left_lower.position, left_upper.position, right_upper.position},
                       {left_lower.normal, left_upper.normal, right_upper.normal});
            mesh_patch({left_lower.position, right_upper.position, right_lower.position},
                       {left_lower.normal, right_upper.normal, right_lower.normal});
            left_lower = left_upper;
            right_lower = right_upper;
            b = b + dv;
        }
        a = a + du;
        left = right;
    }
}

// The cone, torus and superquadric loops walk their grids clockwise seen
// from outside; each triangle is written as corners 0, 2, 1 (each with its
// normal) so that it runs counterclockwise, as the sphere mesh does and as
// NFF readers take for the front side.
void Writer::mesh_patch(const Vec4 (&vertices)[3], const Vec4 (&normals)[3]) {
    const Vec4 outward_vertices[3] = {vertices[0], vertices[2], vertices[1]};
    const Vec4 outward_normals[3] = {normals[0], normals[2], normals[1]};
    patch(3, outward_vertices, outward_normals);
}

// The six faces, each built from the corners as passed (no sorting into a
// least and a greatest corner), in the order x = P.x, x = Q.x, z = P.z,
// z = Q.z, y = P.y, y = Q.y.  A flat box therefore loses the faces across
// its flat direction to the polygon pass.
void Writer::box_faces(const Vec4& p, const Vec4& q) {
    const Vec4 faces[6][4] = {
        {{p.x, p.y, p.z, 1.0}, {p.x, q.y, p.z, 1.0}, {p.x, q.y, q.z, 1.0}, {p.x, p.y, q.z, 1.0}},
        {{q.x, p.y, q.z, 1.0}, {q.x, q.y, q.z, 1.0}, {q.x, q.y, p.z, 1.0}, {q.x, p.y, p.z, 1.0}},
        {{p.x, p.y, p.z, 1.0}, {p.x, q.y, p.z, 1.0}, {q.x, q.y, p.z, 1.0}, {q.x, p.y, p.z, 1.0}},
        {{q.x, p.y, q.z, 1.0}, {q.x, q.y, q.z, 1.0}, {p.x, q.y, q.z, 1.0}, {p.x, p.y, q.z, 1.0}},
        {{p.x, p.y, p.z, 1.0}, {p.x, p.y, q.z, 1.0}, {q.x, p.y, q.z, 1.0}, {q.x, p.y, p.z, 1.0}},
        {{q.x, q.y, p.z, 1.0}, {q.x, q.y, q.z, 1.0}, {p.x, q.y, q.z, 1.0}, {p.x, q.y, p.z, 1.0}},
    };
    for (const auto& face : faces) polygon(4, face);
}

}  // namespace scenelib
