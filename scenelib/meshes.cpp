// The generators of the cone, sphere and torus meshes and of the box's
// faces, the Mesh builder, and the public mesh functions over them.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "scenelib/internal/shapes.h"
#include "scenelib/mesh.h"

namespace scenelib {

// The cone, torus and superquadric loops walk their grids clockwise seen
// from outside; each triangle is handed on as corners 0, 2, 1 (each with
// its normal) so that it runs counterclockwise, as the sphere mesh does and
// as NFF readers take for the front side.
void outward(TriangleSink& sink, const Vec4 (&positions)[3], const Vec4 (&normals)[3]) {
    const Vec4 outward_positions[3] = {positions[0], positions[2], positions[1]};
    const Vec4 outward_normals[3] = {normals[0], normals[2], normals[1]};
    sink.triangle(outward_positions, outward_normals);
}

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

void cone_triangles(const Vec4& base, const Vec4& apex, int mesh_u, TriangleSink& sink) {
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

    Vec4 b = vec_sum(base, base_offset);
    Vec4 a = vec_sum(apex, apex_offset);
    Vec4 n = radial;
    const int steps = 2 * mesh_u;
    sink.expect(static_cast<std::size_t>(steps) * 2, static_cast<std::size_t>(steps) * 4);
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
        outward(sink, {b, a, next_a}, {n, n, next_n});
        const Vec4 next_b = vec_sum(vec_transformed(base_offset, turn), base);
        outward(sink, {b, next_a, next_b}, {n, next_n, next_n});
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
bool sphere_triangles(const Vec4& sphere, int mesh_u, int mesh_v, TriangleSink& sink) {
    const int u = mesh_u;
    const int v = mesh_v;
    CubeFaceGrid grid;
    // Before any triangle of this sphere; the partial tables are released
    // as the generator returns.
    if (!grid.allocate(u, v)) return false;
    fill_face(grid, u, v);
    const std::size_t cells = static_cast<std::size_t>(u) * static_cast<std::size_t>(v);
    sink.expect(cells * 12,
                (static_cast<std::size_t>(u) + 1) * (static_cast<std::size_t>(v) + 1) * 6);
    const auto triangle = [&](const Vec4& p0, const Vec4& p1, const Vec4& p2) {
        const Vec4 normals[3] = {
            {p0.x, p0.y, p0.z, 1.0}, {p1.x, p1.y, p1.z, 1.0}, {p2.x, p2.y, p2.z, 1.0}};
        Vec4 vertices[3];
        for (int k = 0; k < 3; ++k) {
            const Vec4& n = normals[k];
            vertices[k] = Vec4{n.x * sphere.w + sphere.x, n.y * sphere.w + sphere.y,
                               n.z * sphere.w + sphere.z, 1.0};
        }
        sink.triangle(vertices, normals);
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
    return true;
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

void torus_triangles(const Vec4& center, const Vec4& unit_normal, double major_radius,
                     double minor_radius, int mesh_u, int mesh_v, TriangleSink& sink) {
    Mat4 to_local, frame;
    mat_direction_frame(&to_local, &frame, &center, &unit_normal);

    const int u = mesh_u;
    const int v = mesh_v;
    sink.expect(static_cast<std::size_t>(u) * static_cast<std::size_t>(v) * 2,
                static_cast<std::size_t>(u) * (static_cast<std::size_t>(v) + 1) * 2);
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
            outward(sink, {left_lower.position, left_upper.position, right_upper.position},
                    {left_lower.normal, left_upper.normal, right_upper.normal});
            outward(sink, {left_lower.position, right_upper.position, right_lower.position},
                    {left_lower.normal, right_upper.normal, right_lower.normal});
            left_lower = left_upper;
            right_lower = right_upper;
            b = b + dv;
        }
        a = a + du;
        left = right;
    }
}

// The six faces, each built from the corners as passed (no sorting into a
// least and a greatest corner), in the order x = P.x, x = Q.x, z = P.z,
// z = Q.z, y = P.y, y = Q.y.  A flat box therefore loses the faces across
// its flat direction to the polygon pass.
void box_faces(const Vec4& p, const Vec4& q, Vec4 (&faces)[6][4]) {
    const Vec4 made[6][4] = {
        {{p.x, p.y, p.z, 1.0}, {p.x, q.y, p.z, 1.0}, {p.x, q.y, q.z, 1.0}, {p.x, p.y, q.z, 1.0}},
        {{q.x, p.y, q.z, 1.0}, {q.x, q.y, q.z, 1.0}, {q.x, q.y, p.z, 1.0}, {q.x, p.y, p.z, 1.0}},
        {{p.x, p.y, p.z, 1.0}, {p.x, q.y, p.z, 1.0}, {q.x, q.y, p.z, 1.0}, {q.x, p.y, p.z, 1.0}},
        {{q.x, p.y, q.z, 1.0}, {q.x, q.y, q.z, 1.0}, {p.x, q.y, q.z, 1.0}, {p.x, p.y, q.z, 1.0}},
        {{p.x, p.y, p.z, 1.0}, {p.x, p.y, q.z, 1.0}, {q.x, p.y, q.z, 1.0}, {q.x, p.y, p.z, 1.0}},
        {{q.x, q.y, p.z, 1.0}, {q.x, q.y, q.z, 1.0}, {p.x, q.y, q.z, 1.0}, {p.x, q.y, p.z, 1.0}},
    };
    std::memcpy(faces, made, sizeof made);
}

// The corners a mesh may index: 32-bit indices, the largest kept out.
constexpr std::size_t most_mesh_corners = 0xffffffffu;

void MeshBuilder::expect(std::size_t triangles, std::size_t corners) {
    mesh_.triangles.reserve(triangles);
    mesh_.positions.reserve(corners);
    mesh_.normals.reserve(corners);
    std::size_t size = 16;
    while (size < corners * 2) size *= 2;
    slots_.assign(size, 0);
}

namespace {

std::uint64_t bits_of(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A corner's six numbers mixed into one word (each multiplied in and
// folded, as splitmix64 does).
std::uint64_t corner_hash(const Vec4& p, const Vec4& n) {
    std::uint64_t h = 0x9e3779b97f4a7c15u;
    for (const double value : {p.x, p.y, p.z, n.x, n.y, n.z}) {
        h ^= bits_of(value);
        h *= 0xbf58476d1ce4e5b9u;
        h ^= h >> 31;
    }
    return h;
}

bool same_bits(const std::array<double, 3>& stored, const Vec4& v) {
    return bits_of(stored[0]) == bits_of(v.x) && bits_of(stored[1]) == bits_of(v.y) &&
           bits_of(stored[2]) == bits_of(v.z);
}

}  // namespace

void MeshBuilder::grow() {
    std::vector<std::uint32_t> larger(slots_.empty() ? 16 : slots_.size() * 2, 0);
    const std::size_t mask = larger.size() - 1;
    for (std::size_t k = 0; k < mesh_.positions.size(); ++k) {
        const auto& p = mesh_.positions[k];
        const auto& n = mesh_.normals[k];
        std::size_t slot = corner_hash({p[0], p[1], p[2], 0.0}, {n[0], n[1], n[2], 0.0}) & mask;
        while (larger[slot] != 0) slot = (slot + 1) & mask;
        larger[slot] = static_cast<std::uint32_t>(k + 1);
    }
    slots_.swap(larger);
}

std::uint32_t MeshBuilder::corner(const Vec4& position, const Vec4& normal) {
    if ((mesh_.positions.size() + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = corner_hash(position, normal) & mask;
    for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
        const std::uint32_t index = slots_[slot] - 1;
        if (same_bits(mesh_.positions[index], position) && same_bits(mesh_.normals[index], normal))
            return index;
    }
    if (mesh_.positions.size() >= most_mesh_corners - 1)
        throw SceneError("Mesh of more corners than 32-bit indices number");
    const auto index = static_cast<std::uint32_t>(mesh_.positions.size());
    mesh_.positions.push_back({position.x, position.y, position.z});
    mesh_.normals.push_back({normal.x, normal.y, normal.z});
    slots_[slot] = index + 1;
    return index;
}

void MeshBuilder::triangle(const Vec4 (&positions)[3], const Vec4 (&normals)[3]) {
    const std::uint32_t a = corner(positions[0], normals[0]);
    const std::uint32_t b = corner(positions[1], normals[1]);
    const std::uint32_t c = corner(positions[2], normals[2]);
    mesh_.triangles.push_back({a, b, c});
}

namespace {

constexpr int most_mesh_steps = 32767;

void check_resolution(const char* call, int u, int v) {
    if (u < 1 || u > most_mesh_steps || v < 1 || v > most_mesh_steps) {
        throw SceneError(std::string(call) + ": resolution " + std::to_string(u) + " by " +
                         std::to_string(v) + " is outside 1 to " + std::to_string(most_mesh_steps));
    }
}

}  // namespace

Mesh cone_mesh(const Vec4& base, const Vec4& apex, int mesh_u, int mesh_v) {
    check_resolution("cone_mesh", mesh_u, mesh_v);
    MeshBuilder builder;
    cone_triangles(base, apex, mesh_u, builder);
    return builder.take();
}

Mesh sphere_mesh(const Vec4& sphere, int mesh_u, int mesh_v) {
    check_resolution("sphere_mesh", mesh_u, mesh_v);
    MeshBuilder builder;
    if (!sphere_triangles(sphere, mesh_u, mesh_v, builder)) throw std::bad_alloc();
    return builder.take();
}

Mesh torus_mesh(const Vec4& center, const Vec4& normal, double major_radius, double minor_radius,
                int mesh_u, int mesh_v) {
    check_resolution("torus_mesh", mesh_u, mesh_v);
    Vec4 axis = normal;
    // A NaN length is not below the limit and passes, as in the text.
    if (vec_normalize(&axis) < 1e-8) throw SceneError("Bad torus normal");
    MeshBuilder builder;
    torus_triangles(center, axis, major_radius, minor_radius, mesh_u, mesh_v, builder);
    return builder.take();
}

Mesh superquadric_mesh(const Vec4& center, double radius_x, double radius_y, double radius_z,
                       double lat_exponent, double lon_exponent, int mesh_u, int mesh_v) {
    check_resolution("superquadric_mesh", mesh_u, mesh_v);
    MeshBuilder builder;
    superquadric_triangles(center, radius_x, radius_y, radius_z, lat_exponent, lon_exponent, mesh_u,
                           mesh_v, builder);
    return builder.take();
}

}  // namespace scenelib
