// The shapes' generators: each curved shape, and the box's faces, made once
// as triangles with a normal at every corner, counterclockwise seen from
// outside, handed to whoever asks (the text formats' patches, a Mesh, a
// format's indexed mesh).  Internal to the library; a generator knows no
// format and writes no text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "scenelib/internal/threads.h"
#include "scenelib/types.h"

namespace scenelib {

// Receives a shape's triangles in order.
class TriangleSink {
public:
    virtual ~TriangleSink() = default;
    // Before the first triangle: how many triangles follow, and at most
    // how many distinct corners they have.
    virtual void expect(std::size_t /*triangles*/, std::size_t /*corners*/) {}
    virtual void triangle(const Vec4 (&positions)[3], const Vec4 (&normals)[3]) = 0;
    // A sink that takes the shape as one indexed Mesh returns where it goes;
    // the generator then builds it from its grid (seams and poles shared,
    // no triangle of no area) instead of handing out the text's triangles.
    virtual Mesh* whole_mesh() { return nullptr; }
};

// A shape's grid hands out its triangles in the text's order: its walk
// names each triangle's corners as (i, j) pairs, counterclockwise seen
// from outside, and its position(i, j) and normal(i, j) are the values the
// text prints there.
template <class Grid>
void emit_triangles(const Grid& grid, TriangleSink& sink) {
    grid.walk([&](int i0, int j0, int i1, int j1, int i2, int j2) {
        const Vec4 positions[3] = {grid.position(i0, j0), grid.position(i1, j1),
                                   grid.position(i2, j2)};
        const Vec4 normals[3] = {grid.normal(i0, j0), grid.normal(i1, j1), grid.normal(i2, j2)};
        sink.triangle(positions, normals);
    });
}

// 4 mesh_u patches in one band around the axis from base to apex (each
// x, y, z and the radius in w), each corner's normal pointing straight
// away from the axis.
void cone_triangles(const Vec4& base, const Vec4& apex, int mesh_u, TriangleSink& sink);
// The cube-sphere: 12 mesh_u mesh_v triangles with exact normals.  False,
// before any triangle, when its working tables cannot be had.
bool sphere_triangles(const Vec4& sphere, int mesh_u, int mesh_v, TriangleSink& sink);
// 2 mesh_u mesh_v triangles about the unit axis normal.
void torus_triangles(const Vec4& center, const Vec4& unit_normal, double major_radius,
                     double minor_radius, int mesh_u, int mesh_v, TriangleSink& sink);
// 4 mesh_u columns by 4 mesh_v bands, 4 mesh_u (8 mesh_v - 2) triangles.
void superquadric_triangles(const Vec4& center, double radius_x, double radius_y, double radius_z,
                            double lat_exponent, double lon_exponent, int mesh_u, int mesh_v,
                            TriangleSink& sink);

// Why a shape whose corners or normals would not be finite is refused.
extern const char* const mesh_overflow_fault;

// The corners of the six faces of the box from p to q, as passed (not
// sorted), in the order x = p.x, x = q.x, z = p.z, z = q.z, y = p.y,
// y = q.y.
void box_faces(const Vec4& p, const Vec4& q, Vec4 (&faces)[6][4]);

// Builds a Mesh: a generator hands it its grid's Mesh whole; triangles
// handed in one by one are stored with a corner equal in position and
// normal (bit for bit) to one already made only once.
class MeshBuilder final : public TriangleSink {
public:
    void expect(std::size_t triangles, std::size_t corners) override;
    void triangle(const Vec4 (&positions)[3], const Vec4 (&normals)[3]) override;
    Mesh* whole_mesh() override { return &mesh_; }
    Mesh take() { return std::move(mesh_); }

private:
    std::uint32_t corner(const Vec4& position, const Vec4& normal);
    void grow();

    Mesh mesh_;
    // Open addressing over the corners' indices plus one (0 is empty).
    std::vector<std::uint32_t> slots_;
};

// Position and unit normal at tube angle a and sweep angle b of the torus
// in its own frame, carried into the scene by frame.
void torus_point(const Mat4* frame, double a, double b, double major_radius, double minor_radius,
                 Vec4* position, Vec4* normal);

// The superquadric.
// sign(b) * |b|^e, with 0 for a zero base (also for e = 0) and a magnitude
// of 1 for e = 0.
double signed_power(double base, double exponent);
// The surface point at longitude u and latitude v (radians); x, y, z of
// result are written, w is untouched.
void superquadric_point(double radius_x, double radius_y, double radius_z, double lat_exponent,
                        double lon_exponent, double u, double v, Vec4* result);
// The unit surface normal at (u, v); near the longitudes 0, pi/2, pi and
// 3pi/2 an exponent below 2 falls back to the sphere's direction.
void superquadric_normal(double radius_x, double radius_y, double radius_z, double lat_exponent,
                         double lon_exponent, double u, double v, Vec4* result);

// Whether the triangle p q r has an area: not every component of the
// cross product of its sides from p is exactly 0.
inline bool has_area(const std::array<double, 3>& p, const std::array<double, 3>& q,
                     const std::array<double, 3>& r) {
    const double e0 = q[0] - p[0], e1 = q[1] - p[1], e2 = q[2] - p[2];
    const double f0 = r[0] - p[0], f1 = r[1] - p[1], f2 = r[2] - p[2];
    return !(e1 * f2 - e2 * f1 == 0.0 && e2 * f0 - e0 * f2 == 0.0 && e0 * f1 - e1 * f0 == 0.0);
}

// Whether every number of the corners and normals is finite.
bool finite_corners(const Mesh& mesh);
// The Mesh of a grid from which triangles of no area were left out: its
// triangles with the corners equal in position and normal (bit for bit)
// made one, corners no triangle keeps gone.
Mesh merged_corners(const Mesh& grid);

// The Mesh of a shape's grid: corners added once each, triangles by their
// corners' indices, counterclockwise seen from outside.  A triangle of no
// area (two corners at one position, or three in a line) is left out, and
// then so is any corner no triangle keeps, and corners equal in position
// and normal become one.
class GridMesh {
public:
    // At most this many corners (fewer than 2^32 - 1).
    GridMesh(std::size_t corners, std::size_t triangles);
    // Inline: a grid adds a corner or a triangle a few nanoseconds apart.
    std::uint32_t corner(const Vec4& position, const Vec4& normal) {
        const auto index = static_cast<std::uint32_t>(mesh_.positions.size());
        mesh_.positions.push_back({position.x, position.y, position.z});
        mesh_.normals.push_back({normal.x, normal.y, normal.z});
        return index;
    }
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        if (!has_area(mesh_.positions[a], mesh_.positions[b], mesh_.positions[c])) {
            dropped_ = true;
            return;
        }
        mesh_.triangles.push_back({a, b, c});
    }
    Mesh take() { return dropped_ ? merged_corners(mesh_) : std::move(mesh_); }

private:
    Mesh mesh_;
    bool dropped_ = false;
};

// The same Mesh made in place, for a grid whose corners and triangles
// fall column by column: the arrays sized first (sized_mesh), then each
// of a few ranges of columns filled on a thread of its own (filled_grid).
// The bytes are the same for any count of threads.

// A Mesh of as many corners and triangles, all zero, its three arrays
// sized on up to threads threads at once (each faults in its own pages).
// A SceneError for corners past 32-bit indices.
Mesh sized_mesh(std::size_t corners, std::size_t triangles, unsigned threads);

// What one range of columns left: how many triangles it kept, and
// whether its corners are finite.
struct GridPart {
    std::size_t kept;
    bool finite;
};

// x, y and z of v, as a Mesh keeps a position.
inline std::array<double, 3> xyz(const Vec4& v) { return {v.x, v.y, v.z}; }

// What one range stores: its corners by index, and its triangles from its
// first on, those of no area left out.
class GridRange {
public:
    GridRange(Mesh& mesh, std::size_t first_triangle)
        : mesh_(mesh), out_(mesh.triangles.data() + first_triangle) {}
    void corner(std::size_t k, const std::array<double, 3>& position, const Vec4& normal) {
        mesh_.positions[k] = position;
        mesh_.normals[k] = {normal.x, normal.y, normal.z};
        // x - x is 0 for a finite x and NaN for any other, and a NaN
        // stays in the sum: no branch a corner.
        nan_if_not_finite_ += ((position[0] - position[0]) + (position[1] - position[1])) +
                              ((position[2] - position[2]) + (normal.x - normal.x)) +
                              ((normal.y - normal.y) + (normal.z - normal.z));
    }
    // Corners a, b and c at positions p, q and r.
    void triangle(std::size_t a, std::size_t b, std::size_t c, const std::array<double, 3>& p,
                  const std::array<double, 3>& q, const std::array<double, 3>& r) {
        if (!has_area(p, q, r)) return;
        out_[kept_++] = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b),
                         static_cast<std::uint32_t>(c)};
    }
    GridPart part() const { return {kept_, nan_if_not_finite_ == 0.0}; }

private:
    Mesh& mesh_;
    std::array<std::uint32_t, 3>* out_;
    std::size_t kept_ = 0;
    double nan_if_not_finite_ = 0.0;
};

// A grid's Mesh, and whether every number of its corners is finite.
struct FilledMesh {
    Mesh mesh;
    bool finite;
};

// The kept triangles of the ranges closed up in order, and, where any was
// left out, the merge of GridMesh::take.
FilledMesh closed_up(Mesh mesh, unsigned threads, std::size_t columns, std::size_t per_column,
                     const GridPart* parts);

// fill(mesh, part, begin, end) on each of threads equal ranges of
// [0, columns), part counting them from 0: it stores the corners of
// those columns and their triangles, at most per_column a column, from
// triangle begin * per_column on, leaving out the triangles of no area
// (GridRange does both), and returns its GridRange's part.  It must not
// throw.
template <class Fill>
FilledMesh filled_grid(Mesh mesh, unsigned threads, std::size_t columns, std::size_t per_column,
                       const Fill& fill) {
    GridPart parts[most_threads];
    split_over_threads(threads, columns, [&](unsigned c, std::uint64_t begin, std::uint64_t end) {
        parts[c] = fill(mesh, c, static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
    });
    return closed_up(std::move(mesh), threads, columns, per_column, parts);
}

// The superquadric's Mesh, as superquadric_triangles gives a MeshBuilder.
FilledMesh superquadric_grid_mesh(const Vec4& center, double radius_x, double radius_y,
                                  double radius_z, double lat_exponent, double lon_exponent,
                                  int mesh_u, int mesh_v);

}  // namespace scenelib
