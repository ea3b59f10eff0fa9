#include "bench/meshes.h"

#include <vector>

namespace bench {

using scenelib::Mat4;

namespace {

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;
constexpr double south_pole = -1.5707963267948966;
constexpr double quarter_pi = 0.7853981633974483;

// The superquadric and torus cells are built clockwise seen from outside;
// the library hands them to write_patch with the last two corners swapped.
void outward(const TriangleSink& sink, const Vec4 (&vertices)[3], const Vec4 (&normals)[3]) {
    const Vec4 outward_vertices[3] = {vertices[0], vertices[2], vertices[1]};
    const Vec4 outward_normals[3] = {normals[0], normals[2], normals[1]};
    sink(outward_vertices, outward_normals);
}

}  // namespace

// The same running sums of the angles as the library's mesh, so that the
// corners carry the same digits.
void superquadric_triangles(const Vec4& centre, double radius_x, double radius_y, double radius_z,
                            double lat_exponent, double lon_exponent, int mesh_u, int mesh_v,
                            const TriangleSink& sink) {
    const int columns = 4 * mesh_u;
    const int bands = 4 * mesh_v;
    const double du = two_pi / columns;
    const double dv = pi / bands;
    Vec4 positions[3] = {};
    Vec4 normals[3] = {};
    auto corner = [&](int slot, double u, double v) {
        scenelib::superquadric_point(radius_x, radius_y, radius_z, lat_exponent, lon_exponent, u, v,
                                     &positions[slot]);
        positions[slot].x += centre.x;
        positions[slot].y += centre.y;
        positions[slot].z += centre.z;
        scenelib::superquadric_normal(radius_x, radius_y, radius_z, lat_exponent, lon_exponent, u,
                                      v, &normals[slot]);
    };
    double u = 0.0;
    for (int i = 0; i < columns; ++i) {
        double v = south_pole;
        for (int j = 0; j < bands; ++j) {
            corner(0, u, v);
            corner(1, u, v + dv);
            if (j == bands - 1) {
                corner(2, u + du, v);
                outward(sink, positions, normals);
            } else {
                corner(2, u + du, v + dv);
                outward(sink, positions, normals);
                if (j > 0) {
                    positions[1] = positions[2];
                    normals[1] = normals[2];
                    corner(2, u + du, v);
                    outward(sink, positions, normals);
                }
            }
            v = v + dv;
        }
        u = u + du;
    }
}

namespace {

double grid_angle(int k, int steps) { return ((k * 2.0) / steps - 1.0) * quarter_pi; }

Vec4 turned(const Vec4& direction, int axis, double angle) {
    Mat4 rotation;
    scenelib::mat_rotation_xyz(&rotation, axis, angle);
    Vec4 out;
    scenelib::vec_transform(&out, &direction, &rotation);
    return out;
}

}  // namespace

void sphere_triangles(const Vec4& sphere, int mesh_u, int mesh_v, const TriangleSink& sink) {
    const int u = mesh_u, v = mesh_v;
    std::vector<Vec4> columns(static_cast<std::size_t>(u + 1));
    std::vector<Vec4> rows(static_cast<std::size_t>(v + 1));
    std::vector<std::vector<Vec4>> points(static_cast<std::size_t>(u + 1),
                                          std::vector<Vec4>(static_cast<std::size_t>(v + 1)));
    for (int i = 0; i <= u; ++i) columns[i] = turned({1.0, 0.0, 0.0, 0.0}, 1, grid_angle(i, u));
    for (int j = 0; j <= v; ++j) rows[j] = turned({0.0, 1.0, 0.0, 0.0}, 0, grid_angle(j, v));
    for (int i = 0; i <= u; ++i) {
        const Vec4& a = columns[i];
        for (int j = 0; j <= v; ++j) {
            const Vec4& b = rows[j];
            Vec4& p = points[i][j];
            p = Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0};
            scenelib::vec_normalize(&p);
            p.w = 1.0;
        }
    }
    auto triangle = [&](const Vec4& p0, const Vec4& p1, const Vec4& p2) {
        const Vec4 normals[3] = {
            {p0.x, p0.y, p0.z, 1.0}, {p1.x, p1.y, p1.z, 1.0}, {p2.x, p2.y, p2.z, 1.0}};
        Vec4 vertices[3];
        for (int k = 0; k < 3; ++k) {
            const Vec4& n = normals[k];
            vertices[k] = Vec4{n.x * sphere.w + sphere.x, n.y * sphere.w + sphere.y,
                               n.z * sphere.w + sphere.z, 1.0};
        }
        sink(vertices, normals);
    };
    // The quarter turns accumulate on the one grid, face after face.
    for (int f = 0; f < 6; ++f) {
        for (int i = 0; i <= u; ++i)
            for (int j = 0; j <= v; ++j) scenelib::vec_quarter_turn(&points[i][j], 2, f);
        for (int i = 0; i < u; ++i) {
            for (int j = 0; j < v; ++j) {
                triangle(points[i][j], points[i][j + 1], points[i + 1][j + 1]);
                triangle(points[i + 1][j + 1], points[i + 1][j], points[i][j]);
            }
        }
    }
}

void torus_triangles(const Vec4& center, Vec4 normal, double major_radius, double minor_radius,
                     int mesh_u, int mesh_v, const TriangleSink& sink) {
    scenelib::vec_normalize(&normal);
    Mat4 to_local, frame;
    scenelib::mat_direction_frame(&to_local, &frame, &center, &normal);
    const double du = two_pi / mesh_u;
    const double dv = two_pi / mesh_v;
    Vec4 positions[3], normals[3];
    auto corner = [&](int slot, double a, double b) {
        scenelib::torus_point(&frame, a, b, major_radius, minor_radius, &positions[slot],
                              &normals[slot]);
    };
    double a = 0.0;
    for (int i = 0; i < mesh_u; ++i) {
        double b = 0.0;
        for (int j = 0; j < mesh_v; ++j) {
            corner(0, a, b);
            corner(1, a, b + dv);
            corner(2, a + du, b + dv);
            outward(sink, positions, normals);
            positions[1] = positions[2];
            normals[1] = normals[2];
            corner(2, a + du, b);
            outward(sink, positions, normals);
            b = b + dv;
        }
        a = a + du;
    }
}

}  // namespace bench
