// The generators of the cone, sphere and torus meshes and of the box's
// faces, the Mesh builder, and the public mesh functions over them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "scenelib/internal/checks.h"
#include "scenelib/internal/shapes.h"
#include "scenelib/mesh.h"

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

namespace {

// The cone's edges from base to apex: edge k turned about the axis by the
// k-th running sum of the step, the last (2 mesh_u) once round.  Each edge
// has its base corner, its apex corner and the radial normal of both.
class ConeGrid {
public:
    ConeGrid(const Vec4& base, const Vec4& apex, int mesh_u) : steps_(2 * mesh_u) {
        const Vec4 d = vec_difference(apex, base);
        Vec4 axis = d;
        vec_normalize(&axis);
        // The radial direction is the cross product with z, or with x when
        // the axis runs along z.  The test is on the unnormalised cross
        // product, so a very short axis also takes the x form.
        Vec4 radial{d.y, -d.x, 0.0, 0.0};
        if (std::fabs(vec_normalize(&radial)) < 5e-6) {
            radial = Vec4{0.0, d.z, -d.y, 0.0};
            vec_normalize(&radial);
        }
        const Vec4 base_offset = vec_scaled(base.w, radial);
        const Vec4 apex_offset = vec_scaled(apex.w, radial);
        edges_.reserve(static_cast<std::size_t>(steps_) + 1);
        edges_.push_back({vec_sum(base, base_offset), vec_sum(apex, apex_offset), radial});
        const double step = vecmath::two_pi / steps_;
        double theta = 0.0;
        for (int k = 1; k <= steps_; ++k) {
            theta = theta + step;
            Mat4 turn;
            mat_rotation_axis(&turn, &axis, theta);
            edges_.push_back({vec_sum(vec_transformed(base_offset, turn), base),
                              vec_sum(vec_transformed(apex_offset, turn), apex),
                              vec_transformed(radial, turn)});
        }
    }

    // Row 0 is the base's rim, row 1 the apex's.
    const Vec4& position(int k, int row) const {
        return row == 0 ? edges_[k].base : edges_[k].apex;
    }
    const Vec4& normal(int k, int /*row*/) const { return edges_[k].normal; }

    // The quad between each edge and the next as two triangles,
    // counterclockwise seen from outside; the normals stay radial, not
    // tilted toward the apex.
    template <class Emit>
    void walk(Emit&& emit) const {
        for (int k = 1; k <= steps_; ++k) {
            emit(k - 1, 0, k, 1, k - 1, 1);
            emit(k - 1, 0, k, 0, k, 1);
        }
    }

    void triangles(TriangleSink& sink) const {
        sink.expect(static_cast<std::size_t>(steps_) * 2, static_cast<std::size_t>(steps_) * 4);
        emit_triangles(*this, sink);
    }

    // The last edge is the first again: the band closes on its seam.  The
    // corners are the base's rim, then the apex's.
    FilledMesh mesh() const {
        const auto steps = static_cast<std::size_t>(steps_);
        const unsigned threads =
            std::min(generation_threads(steps * 2), static_cast<unsigned>(steps_));
        return filled_grid(sized_mesh(steps * 2, steps * 2, threads), threads, steps, 2,
                           [&](Mesh& mesh, unsigned, std::size_t begin, std::size_t end) {
                               return fill(mesh, begin, end);
                           });
    }

private:
    // The corners of edges [begin, end) and the quads from each to the
    // next.
    GridPart fill(Mesh& mesh, std::size_t begin, std::size_t end) const {
        const auto steps = static_cast<std::size_t>(steps_);
        GridRange range(mesh, begin * 2);
        for (std::size_t k = begin; k < end; ++k) {
            range.corner(k, xyz(edges_[k].base), edges_[k].normal);
            range.corner(k + steps, xyz(edges_[k].apex), edges_[k].normal);
        }
        for (std::size_t k = begin; k < end; ++k) {
            // Edge steps is edge 0 again, bit for bit.
            const std::size_t next = k + 1 == steps ? 0 : k + 1;
            const auto base = xyz(edges_[k].base), apex = xyz(edges_[k].apex);
            const auto next_base = xyz(edges_[next].base), next_apex = xyz(edges_[next].apex);
            range.triangle(k, next + steps, k + steps, base, next_apex, apex);
            range.triangle(k, next, next + steps, base, next_base, next_apex);
        }
        return range.part();
    }

    struct Edge {
        Vec4 base, apex, normal;
    };
    int steps_;
    std::vector<Edge> edges_;
};

}  // namespace

void cone_triangles(const Vec4& base, const Vec4& apex, int mesh_u, TriangleSink& sink) {
    const ConeGrid grid(base, apex, mesh_u);
    if (Mesh* whole = sink.whole_mesh())
        *whole = grid.mesh().mesh;
    else
        grid.triangles(sink);
}

namespace {

// The face grid is turned cumulatively, a quarter turn before each face,
// so the one grid visits -x, -y, -z, +x, +y and +z in turn; the cells run
// counterclockwise seen from outside.  face(f) is called once the grid
// lies on face f, before its triangles.
template <class Face, class Emit>
void sphere_walk(CubeFaceGrid& grid, int u, int v, Face&& face, Emit&& emit) {
    for (int f = 0; f < 6; ++f) {
        for (int i = 0; i <= u; ++i)
            for (int j = 0; j <= v; ++j) vec_quarter_turn(&grid.points[i][j], 2, f);
        face(f);
        for (int i = 0; i < u; ++i) {
            for (int j = 0; j < v; ++j) {
                emit(i, j, i, j + 1, i + 1, j + 1);
                emit(i + 1, j + 1, i + 1, j, i, j);
            }
        }
    }
}

// The unit grid points are the normals, and the vertices are those points
// scaled by the radius and moved to the centre.
Vec4 sphere_position(const Vec4& sphere, const Vec4& n) {
    return {n.x * sphere.w + sphere.x, n.y * sphere.w + sphere.y, n.z * sphere.w + sphere.z, 1.0};
}

Vec4 sphere_normal(const Vec4& p) { return {p.x, p.y, p.z, 1.0}; }

// Grid point (i, j) of face f as a point of the cube's lattice, exact in
// doubles: (2i - u) v, (v - 2j) u and u v on the face z = 1 before the
// turns.  The points that the faces share have one lattice point however
// the turns round the sphere's points.
Vec4 lattice_point(int i, int j, int u, int v) {
    return {static_cast<double>(2 * i - u) * v, static_cast<double>(v - 2 * j) * u,
            static_cast<double>(u) * v, 0.0};
}

// The cube's edge that two lattice points both lie on, as the axis along
// it and the signs of the other two coordinates (0 to 11), or -1.  With a
// single point, the edge it lies inside of (-1 at a cube corner).
int cube_edge(const Vec4& key, const Vec4& other, double extent) {
    const double c[3] = {key.x, key.y, key.z};
    const double d[3] = {other.x, other.y, other.z};
    int along = -1, on = 0, signs = 0;
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(c[a]) == extent && c[a] == d[a]) {
            signs = signs * 2 + (c[a] > 0.0 ? 1 : 0);
            ++on;
        } else {
            along = a;
        }
    }
    return on == 2 ? along * 4 + signs : -1;
}

double along_edge(const Vec4& key, int edge) {
    const double c[3] = {key.x, key.y, key.z};
    return c[edge / 4];
}

// Where faces meet, a point is the one its first face made: the faces
// meet on shared corners, and a corner has one normal, so the sphere is
// closed by index.  The interior of a face is its own.  When mesh_u and
// mesh_v differ, a face's side and its neighbour's have points the other
// lacks; each triangle along a cube edge is then split at the neighbour's
// points between its two corners there, so that both sides have all of
// them.
Mesh sphere_grid_mesh(const Vec4& sphere, CubeFaceGrid& grid, int u, int v) {
    const auto columns = static_cast<std::size_t>(u) + 1, rows = static_cast<std::size_t>(v) + 1;
    std::vector<Vec4> lattice(columns * rows);
    for (int i = 0; i <= u; ++i)
        for (int j = 0; j <= v; ++j) lattice[i * rows + j] = lattice_point(i, j, u, v);
    const double extent = static_cast<double>(u) * v;
    std::vector<std::uint32_t> face_index(columns * rows);
    std::map<std::array<double, 3>, std::uint32_t> edge_points;
    // The points inside each cube edge, by their place along it, and each
    // corner's lattice point (the ones inside a face are never asked for).
    std::vector<std::map<double, std::uint32_t>> on_edge(12);
    std::vector<Vec4> key_of;
    const bool stitched = u != v;
    std::vector<std::array<std::uint32_t, 3>> pending;
    const std::size_t cells = static_cast<std::size_t>(u) * static_cast<std::size_t>(v);
    GridMesh mesh(cells * 6 + 2, cells * 12);
    const auto add = [&](const Vec4& n, const Vec4& key) {
        const std::uint32_t index = mesh.corner(sphere_position(sphere, n), sphere_normal(n));
        if (stitched) key_of.push_back(key);
        return index;
    };
    sphere_walk(
        grid, u, v,
        [&](int f) {
            for (int i = 0; i <= u; ++i) {
                for (int j = 0; j <= v; ++j) {
                    Vec4& key = lattice[i * rows + j];
                    vec_quarter_turn(&key, 2, f);
                    const Vec4& n = grid.points[i][j];
                    std::uint32_t& index = face_index[i * rows + j];
                    if (i > 0 && i < u && j > 0 && j < v) {
                        index = add(n, key);
                        continue;
                    }
                    const auto found = edge_points.find({key.x, key.y, key.z});
                    if (found != edge_points.end()) {
                        index = found->second;
                        continue;
                    }
                    index = add(n, key);
                    edge_points.emplace(std::array<double, 3>{key.x, key.y, key.z}, index);
                    const int edge = cube_edge(key, key, extent);
                    if (edge >= 0) on_edge[edge].emplace(along_edge(key, edge), index);
                }
            }
        },
        [&](int i0, int j0, int i1, int j1, int i2, int j2) {
            const std::array<std::uint32_t, 3> t = {
                face_index[i0 * rows + j0], face_index[i1 * rows + j1], face_index[i2 * rows + j2]};
            if (stitched)
                pending.push_back(t);
            else
                mesh.triangle(t[0], t[1], t[2]);
        });
    // The points strictly between corners a and b on the cube edge both
    // lie inside, in order from a to b.
    const auto between = [&](std::uint32_t a, std::uint32_t b) {
        std::vector<std::uint32_t> inner;
        const int edge = cube_edge(key_of[a], key_of[b], extent);
        if (edge < 0) return inner;
        const double from = along_edge(key_of[a], edge), to = along_edge(key_of[b], edge);
        const auto& points = on_edge[edge];
        for (auto p = points.upper_bound(std::min(from, to));
             p != points.end() && p->first < std::max(from, to); ++p)
            inner.push_back(p->second);
        if (from > to) std::reverse(inner.begin(), inner.end());
        return inner;
    };
    for (const auto& t : pending) {
        std::vector<std::uint32_t> split[3];
        int count = 0;
        for (int k = 0; k < 3; ++k) {
            split[k] = between(t[k], t[(k + 1) % 3]);
            if (!split[k].empty()) ++count;
        }
        if (count == 0) {
            mesh.triangle(t[0], t[1], t[2]);
            continue;
        }
        // Turned so that the split side (or the first of the two, which
        // meet at a corner) runs from x to s, and y is the corner after s;
        // no triangle of a face's grid has a side on each of three edges.
        int k = 0;
        while (split[k].empty() || (count == 2 && split[(k + 1) % 3].empty())) ++k;
        const std::uint32_t x = t[k], s = t[(k + 1) % 3], y = t[(k + 2) % 3];
        const std::vector<std::uint32_t>& a = split[k];
        // From y across the first side, x a... s.
        std::uint32_t last = x;
        for (const std::uint32_t p : a) {
            mesh.triangle(y, last, p);
            last = p;
        }
        if (count == 1) {
            mesh.triangle(y, last, s);
            continue;
        }
        // From the first side's last point across the second, s b... y.
        std::uint32_t previous = s;
        for (const std::uint32_t p : split[(k + 1) % 3]) {
            mesh.triangle(last, previous, p);
            previous = p;
        }
        mesh.triangle(last, previous, y);
    }
    return mesh.take();
}

}  // namespace

bool sphere_triangles(const Vec4& sphere, int mesh_u, int mesh_v, TriangleSink& sink) {
    const int u = mesh_u;
    const int v = mesh_v;
    CubeFaceGrid grid;
    // Before any triangle of this sphere; the partial tables are released
    // as the generator returns.
    if (!grid.allocate(u, v)) return false;
    fill_face(grid, u, v);
    if (Mesh* whole = sink.whole_mesh()) {
        *whole = sphere_grid_mesh(sphere, grid, u, v);
        return true;
    }
    const std::size_t cells = static_cast<std::size_t>(u) * static_cast<std::size_t>(v);
    sink.expect(cells * 12,
                (static_cast<std::size_t>(u) + 1) * (static_cast<std::size_t>(v) + 1) * 6);
    sphere_walk(
        grid, u, v, [](int) {},
        [&](int i0, int j0, int i1, int j1, int i2, int j2) {
            const Vec4& p0 = grid.points[i0][j0];
            const Vec4& p1 = grid.points[i1][j1];
            const Vec4& p2 = grid.points[i2][j2];
            const Vec4 normals[3] = {sphere_normal(p0), sphere_normal(p1), sphere_normal(p2)};
            const Vec4 vertices[3] = {sphere_position(sphere, p0), sphere_position(sphere, p1),
                                      sphere_position(sphere, p2)};
            sink.triangle(vertices, normals);
        });
    return true;
}

namespace {

// The cosine and sine of one of the torus's angles.
struct TorusAngle {
    double c, s;
};
TorusAngle torus_angle(double angle) { return {std::cos(angle), std::sin(angle)}; }

// torus_point from the cosines and sines of its two angles: the position
// and the normal, each carried into the scene by the frame.
Vec4 torus_position(const Mat4& frame, const TorusAngle& a, const TorusAngle& b,
                    double major_radius, double minor_radius) {
    const double rho = minor_radius * a.s + major_radius;
    const Vec4 local{b.c * rho, b.s * rho, minor_radius * a.c, 1.0};
    return vec_transformed(local, frame);
}

Vec4 torus_normal(const Mat4& frame, const TorusAngle& a, const TorusAngle& b, double major_radius,
                  double minor_radius) {
    const double r = minor_radius;
    const double rho = r * a.s + major_radius;
    // On the axis (rho = 0) the sweep tangent vanishes, and so does the
    // normal written there.
    const Vec4 along_a{b.c * (a.c * r), b.s * (a.c * r), a.s * (-r), 0.0};
    const Vec4 along_b{b.s * (-rho), b.c * rho, 0.0, 0.0};
    Vec4 n = vec_cross(along_a, along_b);
    vec_normalize(&n);
    return vec_transformed(n, frame);
}

// The torus's grid: u tube angles by v sweep angles, each the running sum
// of its step, their cosines and sines worked out once.  Index i runs
// round the tube (from its top outwards), j round the axis.
class TorusGrid {
public:
    TorusGrid(const Vec4& center, const Vec4& unit_normal, double major_radius, double minor_radius,
              int mesh_u, int mesh_v)
        : major_radius_(major_radius), minor_radius_(minor_radius), u_(mesh_u), v_(mesh_v) {
        Mat4 to_local;
        mat_direction_frame(&to_local, &frame_, &center, &unit_normal);
        tube_ = running_angles(u_);
        sweep_ = running_angles(v_);
    }

    Vec4 position(int i, int j) const {
        return torus_position(frame_, tube_[i], sweep_[j], major_radius_, minor_radius_);
    }
    Vec4 normal(int i, int j) const {
        return torus_normal(frame_, tube_[i], sweep_[j], major_radius_, minor_radius_);
    }

    template <class Emit>
    void walk(Emit&& emit) const {
        for (int i = 0; i < u_; ++i) {
            for (int j = 0; j < v_; ++j) {
                emit(i, j, i + 1, j + 1, i, j + 1);
                emit(i, j, i + 1, j, i + 1, j + 1);
            }
        }
    }

    void triangles(TriangleSink& sink) const {
        sink.expect(static_cast<std::size_t>(u_) * static_cast<std::size_t>(v_) * 2,
                    static_cast<std::size_t>(u_) * (static_cast<std::size_t>(v_) + 1) * 2);
        emit_triangles(*this, sink);
    }

    // Both angles close on their seams: the last of each is the first.
    // The corners tube angle by tube angle, each round the axis; large
    // grids a range of tube angles a thread.
    FilledMesh mesh() const {
        const auto u = static_cast<std::size_t>(u_), v = static_cast<std::size_t>(v_);
        const unsigned threads = std::min(generation_threads(u * v), static_cast<unsigned>(u_));
        // The positions at the tube angle after each range.
        std::vector<std::array<double, 3>> after(threads * v);
        return filled_grid(sized_mesh(u * v, u * v * 2, threads), threads, u, v * 2,
                           [&](Mesh& mesh, unsigned part, std::size_t begin, std::size_t end) {
                               return fill(mesh, begin, end, &after[part * v]);
                           });
    }

private:
    // The corners of tube angles [begin, end) and their triangles; after
    // receives the positions at the tube angle after end.
    GridPart fill(Mesh& mesh, std::size_t begin, std::size_t end,
                  std::array<double, 3>* after) const {
        const auto v = static_cast<std::size_t>(v_);
        GridRange range(mesh, begin * v * 2);
        for (std::size_t i = begin; i < end; ++i)
            for (int j = 0; j < v_; ++j)
                range.corner(i * v + static_cast<std::size_t>(j),
                             xyz(position(static_cast<int>(i), j)), normal(static_cast<int>(i), j));
        const int next = end == static_cast<std::size_t>(u_) ? 0 : static_cast<int>(end);
        for (int j = 0; j < v_; ++j) after[j] = xyz(position(next, j));
        for (std::size_t i = begin; i < end; ++i) {
            const std::size_t right = i + 1 == static_cast<std::size_t>(u_) ? 0 : i + 1;
            const std::array<double, 3>* lp = &mesh.positions[i * v];
            const std::array<double, 3>* rp = i + 1 < end ? &mesh.positions[right * v] : after;
            const std::size_t l = i * v, r = right * v;
            for (std::size_t j = 0; j < v; ++j) {
                const std::size_t k = j + 1 == v ? 0 : j + 1;
                range.triangle(l + j, r + k, l + k, lp[j], rp[k], lp[k]);
                range.triangle(l + j, r + j, r + k, lp[j], rp[j], rp[k]);
            }
        }
        return range.part();
    }

    static std::vector<TorusAngle> running_angles(int steps) {
        const double step = vecmath::two_pi / steps;
        std::vector<TorusAngle> angles;
        angles.reserve(static_cast<std::size_t>(steps) + 1);
        double angle = 0.0;
        angles.push_back(torus_angle(angle));
        for (int k = 0; k < steps; ++k) {
            angles.push_back(torus_angle(angle + step));
            angle = angle + step;
        }
        return angles;
    }

    Mat4 frame_;
    double major_radius_, minor_radius_;
    int u_, v_;
    std::vector<TorusAngle> tube_, sweep_;
};

}  // namespace

void torus_point(const Mat4* frame, double a, double b, double major_radius, double minor_radius,
                 Vec4* position, Vec4* normal) {
    *position = torus_position(*frame, torus_angle(a), torus_angle(b), major_radius, minor_radius);
    *normal = torus_normal(*frame, torus_angle(a), torus_angle(b), major_radius, minor_radius);
}

void torus_triangles(const Vec4& center, const Vec4& unit_normal, double major_radius,
                     double minor_radius, int mesh_u, int mesh_v, TriangleSink& sink) {
    const TorusGrid grid(center, unit_normal, major_radius, minor_radius, mesh_u, mesh_v);
    if (Mesh* whole = sink.whole_mesh())
        *whole = grid.mesh().mesh;
    else
        grid.triangles(sink);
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

GridMesh::GridMesh(std::size_t corners, std::size_t triangles) {
    if (corners >= most_mesh_corners)
        throw SceneError("Mesh of more corners than 32-bit indices number");
    mesh_.positions.reserve(corners);
    mesh_.normals.reserve(corners);
    mesh_.triangles.reserve(triangles);
}

// Without the triangles of no area, corners the grid made apart may stand
// at one position with one normal (the corners of a box-like shape); they
// are found by their bits, which only such shapes pay for.
Mesh merged_corners(const Mesh& grid) {
    MeshBuilder merged;
    merged.expect(grid.triangles.size(), grid.positions.size());
    const auto corner = [&](std::uint32_t k) {
        const auto& p = grid.positions[k];
        return Vec4{p[0], p[1], p[2], 1.0};
    };
    const auto normal = [&](std::uint32_t k) {
        const auto& n = grid.normals[k];
        return Vec4{n[0], n[1], n[2], 0.0};
    };
    for (const auto& t : grid.triangles) {
        const Vec4 positions[3] = {corner(t[0]), corner(t[1]), corner(t[2])};
        const Vec4 normals[3] = {normal(t[0]), normal(t[1]), normal(t[2])};
        merged.triangle(positions, normals);
    }
    return merged.take();
}

bool finite_corners(const Mesh& mesh) {
    for (std::size_t k = 0; k < mesh.positions.size(); ++k) {
        const auto& p = mesh.positions[k];
        const auto& n = mesh.normals[k];
        if (!(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) &&
              std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2])))
            return false;
    }
    return true;
}

Mesh sized_mesh(std::size_t corners, std::size_t triangles, unsigned threads) {
    if (corners >= most_mesh_corners)
        throw SceneError("Mesh of more corners than 32-bit indices number");
    Mesh mesh;
    const auto size = [&](std::uint64_t array) {
        if (array == 0)
            mesh.positions.resize(corners);
        else if (array == 1)
            mesh.normals.resize(corners);
        else
            mesh.triangles.resize(triangles);
    };
    // Arrays 0 to 2, as many threads as there are arrays at most.
    std::exception_ptr failed[3];
    const unsigned parts = threads < 3 ? threads : 3;
    split_over_threads(parts, 3, [&](unsigned part, std::uint64_t begin, std::uint64_t end) {
        try {
            for (std::uint64_t array = begin; array < end; ++array) size(array);
        } catch (...) {
            failed[part] = std::current_exception();
        }
    });
    for (const std::exception_ptr& failure : failed)
        if (failure) std::rethrow_exception(failure);
    return mesh;
}

FilledMesh closed_up(Mesh mesh, unsigned threads, std::size_t columns, std::size_t per_column,
                     const GridPart* parts) {
    std::size_t kept = 0;
    bool all_finite = true;
    for (unsigned c = 0; c < threads; ++c) {
        kept += parts[c].kept;
        all_finite = all_finite && parts[c].finite;
    }
    if (kept == columns * per_column) return {std::move(mesh), all_finite};
    // Each range's kept triangles moved down after the ones before.
    auto& triangles = mesh.triangles;
    std::size_t end = 0;
    for (unsigned c = 0; c < threads; ++c) {
        const auto from = triangles.begin() +
                          static_cast<std::ptrdiff_t>(part_begin(columns, threads, c) * per_column);
        std::copy(from, from + static_cast<std::ptrdiff_t>(parts[c].kept),
                  triangles.begin() + static_cast<std::ptrdiff_t>(end));
        end += parts[c].kept;
    }
    triangles.resize(end);
    Mesh merged = merged_corners(mesh);
    const bool merged_finite = finite_corners(merged);
    return {std::move(merged), merged_finite};
}

namespace {

constexpr int most_mesh_steps = 32767;

void check_resolution(const char* call, int u, int v) {
    if (u < 1 || u > most_mesh_steps || v < 1 || v > most_mesh_steps) {
        throw SceneError(std::string(call) + ": resolution " + std::to_string(u) + " by " +
                         std::to_string(v) + " is outside 1 to " + std::to_string(most_mesh_steps));
    }
}

// A shape whose arithmetic overflows is refused, as the writer refuses
// its text.
Mesh finite(const char* call, FilledMesh filled) {
    if (!filled.finite) throw SceneError(std::string(call) + ": " + mesh_overflow_fault);
    return std::move(filled.mesh);
}

}  // namespace

const char* const mesh_overflow_fault =
    "the mesh's arithmetic overflows at these sizes and exponents (a corner or normal would not "
    "be finite)";

Mesh cone_mesh(const Vec4& base, const Vec4& apex, int mesh_u, int mesh_v) {
    check_cone("cone_mesh", base, apex);
    check_resolution("cone_mesh", mesh_u, mesh_v);
    return finite("cone_mesh", ConeGrid(base, apex, mesh_u).mesh());
}

Mesh sphere_mesh(const Vec4& sphere, int mesh_u, int mesh_v) {
    check_sphere("sphere_mesh", sphere);
    check_resolution("sphere_mesh", mesh_u, mesh_v);
    MeshBuilder builder;
    if (!sphere_triangles(sphere, mesh_u, mesh_v, builder)) throw std::bad_alloc();
    return builder.take();
}

Mesh torus_mesh(const Vec4& center, const Vec4& normal, double major_radius, double minor_radius,
                int mesh_u, int mesh_v) {
    check_torus("torus_mesh", center, normal, major_radius, minor_radius);
    check_resolution("torus_mesh", mesh_u, mesh_v);
    Vec4 axis = normal;
    vec_normalize(&axis);
    return finite("torus_mesh",
                  TorusGrid(center, axis, major_radius, minor_radius, mesh_u, mesh_v).mesh());
}

Mesh superquadric_mesh(const Vec4& center, double radius_x, double radius_y, double radius_z,
                       double lat_exponent, double lon_exponent, int mesh_u, int mesh_v) {
    check_superquadric("superquadric_mesh", center, radius_x, radius_y, radius_z, lat_exponent,
                       lon_exponent);
    check_resolution("superquadric_mesh", mesh_u, mesh_v);
    return finite("superquadric_mesh",
                  superquadric_grid_mesh(center, radius_x, radius_y, radius_z, lat_exponent,
                                         lon_exponent, mesh_u, mesh_v));
}

}  // namespace scenelib
