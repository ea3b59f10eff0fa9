#include "scenelib/formats/shared/mesh_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace scenelib {

namespace {

thread_local std::uint64_t file_limit = mesh_file_most;

bool finite_float(double value) {
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

double dot(const double (&a)[3], const double (&b)[3]) {
    return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2];
}

// The mirror of a caller's point as stored floats.
Float3 mirrored(double x, double y, double z) {
    return Float3{{static_cast<float>(x), static_cast<float>(y), -static_cast<float>(z)}};
}

// A direction made unit, or zeros where it has none; hypot neither
// overflows nor underflows on the caller's very long or very short ones.
Float3 unit(double x, double y, double z) {
    if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(z))) return Float3{{0, 0, 0}};
    const double length = std::hypot(x, y, z);
    if (!(length > 0.0)) return Float3{{0, 0, 0}};
    // The library's own normals are unit already, and keep their digits.
    if (std::fabs(length - 1.0) > 1e-15) {
        x /= length;
        y /= length;
        z /= length;
    }
    return Float3{{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}};
}

Float3 mirrored_unit(double x, double y, double z) { return unit(x, y, -z); }

bool has_direction(const Float3& n) { return n.v[0] != 0.0f || n.v[1] != 0.0f || n.v[2] != 0.0f; }

// Twice the area, along the face normal, of the stored triangle a, b, c
// (the differences of floats are exact in double).
void facing(const Float3& a, const Float3& b, const Float3& c, double (&f)[3]) {
    const double u[3] = {double{b.v[0]} - a.v[0], double{b.v[1]} - a.v[1], double{b.v[2]} - a.v[2]};
    const double w[3] = {double{c.v[0]} - a.v[0], double{c.v[1]} - a.v[1], double{c.v[2]} - a.v[2]};
    f[0] = u[1] * w[2] - u[2] * w[1];
    f[1] = u[2] * w[0] - u[0] * w[2];
    f[2] = u[0] * w[1] - u[1] * w[0];
}

std::uint32_t bits(float value) {
    std::uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

bool same(const Float3& a, const Float3& b) {
    return bits(a.v[0]) == bits(b.v[0]) && bits(a.v[1]) == bits(b.v[1]) &&
           bits(a.v[2]) == bits(b.v[2]);
}

std::uint64_t mix(std::uint64_t h, const Float3& f) {
    for (const float value : f.v) {
        h ^= bits(value);
        h *= 0xbf58476d1ce4e5b9u;
        h ^= h >> 31;
    }
    return h;
}

constexpr std::size_t smallest_table = 16;

}  // namespace

std::uint64_t mesh_file_limit() { return file_limit; }

void set_mesh_file_limit(std::uint64_t limit) {
    file_limit = limit == 0 || limit > mesh_file_most ? mesh_file_most : limit;
}

void put_f32(char* to, float value) { put_u32(to, bits(value)); }

unsigned char colour_byte(double value) {
    const double v = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
    return static_cast<unsigned char>(std::lround(v * 255.0));
}

void FileFrame::apply(const float (&v)[3], double (&to)[3]) const {
    for (int i = 0; i < 3; ++i) to[i] = (R[i][0] * v[0] + R[i][1] * v[1]) + R[i][2] * v[2];
}

MeshScene::MeshScene(const char* format, int up_axis, bool normals)
    : format_(format), up_axis_(up_axis), keep_normals_(normals), limit_(mesh_file_limit()) {}

void MeshScene::out_of_memory(Output& out) const {
    out.fail_on_stderr("Failed to allocate the mesh file's data\n");
}

void MeshScene::viewpoint(Output&, Camera& c) {
    Vec4 up = c.up;
    if (vec_normalize(&up) > 0.0 && std::isfinite(up.x) && std::isfinite(up.y) &&
        std::isfinite(up.z))
        up_ = up;
}

FileFrame MeshScene::file_frame() const {
    // The whole change, mirror first, as a row-vector matrix; the corners
    // are stored mirrored, so the turn alone is left: the same matrix with
    // the mirror's row negated back, transposed for file = R stored.
    Mat4 change;
    vecmath::mat_right_handed(&change, up_axis_ == 0 ? nullptr : &up_, up_axis_);
    FileFrame frame{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            frame.R[i][j] = (j == 2 ? -change.m[j][i] : change.m[j][i]) + 0.0;
    return frame;
}

void MeshScene::surface(Output& out, const Surface& s) {
    try {
        materials_.push_back(MeshMaterial{s.name != nullptr ? s.name : "",
                                          {s.color.x, s.color.y, s.color.z},
                                          s.ambient,
                                          s.diffuse,
                                          s.reflection,
                                          s.specular,
                                          s.phong_exponent,
                                          s.transmission,
                                          s.ior});
    } catch (const std::bad_alloc&) {
        out_of_memory(out);
    }
}

// The last material defined with the current surface name; a name no
// surface call defined (one the caller set) gets a plain material of its
// own, and no name the plain one, each added at its first use.
std::uint32_t MeshScene::material(Output& out) {
    const char* name = out.surface_name();
    try {
        if (name == nullptr) {
            if (plain_material_ < 0) {
                materials_.push_back(MeshMaterial{"", {1, 1, 1}, 0, 1, 0, 0, 1, 0, 1});
                plain_material_ = static_cast<long>(materials_.size() - 1);
            }
            return static_cast<std::uint32_t>(plain_material_);
        }
        for (std::size_t k = materials_.size(); k-- > 0;)
            if (materials_[k].name == name) return static_cast<std::uint32_t>(k);
        materials_.push_back(MeshMaterial{name, {1, 1, 1}, 0, 1, 0, 0, 1, 0, 1});
        return static_cast<std::uint32_t>(materials_.size() - 1);
    } catch (const std::bad_alloc&) {
        out_of_memory(out);
    }
}

void MeshScene::begin_group(Output&) {
    if (group_depth_++ == 0) {
        close_object();
        group_corners_.clear();
        group_sizes_.clear();
    }
}

void MeshScene::open_object(Output& out, std::uint64_t corners, std::uint64_t triangles, bool table,
                            std::uint64_t stored) {
    if (stored < corners) stored = corners;
    const bool joins = object_open_ && group_depth_ > 0;
    const std::uint64_t in_object = joins ? objects_.back().corner_count : 0;
    check_room(out, Totals{objects_.size() + (joins ? 0 : 1), positions_.size() + corners,
                           triangle_count() + triangles});
    const std::uint32_t m = joins ? objects_.back().material : material(out);
    std::size_t size = table_.size() < smallest_table ? smallest_table : table_.size();
    // At most three quarters full.
    while (table && size * 3 < 4 * (in_object + stored)) size *= 2;
    try {
        if (!positions_.reserve(stored) || (keep_normals_ && !normals_.reserve(stored)) ||
            !indices_.reserve(3 * triangles))
            out_of_memory(out);
        if (!joins) objects_.reserve(objects_.size() + 1);
        if (table && size > table_.size()) {
            std::vector<std::uint32_t> larger(size, 0);
            table_.swap(larger);
            if (joins) {
                const MeshObject& o = objects_.back();
                for (std::uint64_t k = 0; k < o.corner_count; ++k) {
                    std::uint64_t h = mix(0x9e3779b97f4a7c15u, positions_[o.first_corner + k]);
                    if (keep_normals_) h = mix(h, normals_[o.first_corner + k]);
                    std::size_t slot = h & (size - 1);
                    while (table_[slot] != 0) slot = (slot + 1) & (size - 1);
                    table_[slot] = static_cast<std::uint32_t>(k + 1);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        out_of_memory(out);
    }
    if (!joins) {
        objects_.push_back(MeshObject{m, positions_.size(), 0, indices_.size(), 0});
        object_open_ = true;
    }
}

void MeshScene::close_object() {
    if (!object_open_) return;
    object_open_ = false;
    if (objects_.back().index_count == 0) {
        positions_.shrink_to(objects_.back().first_corner);
        normals_.shrink_to(keep_normals_ ? objects_.back().first_corner : 0);
        objects_.pop_back();
    }
    // A large table goes back to the heap; a small one is kept for the
    // next object.
    if (table_.size() > 4096) {
        std::vector<std::uint32_t>().swap(table_);
    } else {
        std::fill(table_.begin(), table_.end(), 0u);
    }
}

// The index in the open object of a corner equal to c, stored now if none
// is; the table has room (open_object).
std::uint32_t MeshScene::corner(const Corner& c) {
    MeshObject& o = objects_.back();
    std::uint64_t h = mix(0x9e3779b97f4a7c15u, c.position);
    if (keep_normals_) h = mix(h, c.normal);
    const std::size_t mask = table_.size() - 1;
    std::size_t slot = h & mask;
    for (; table_[slot] != 0; slot = (slot + 1) & mask) {
        const std::uint64_t k = o.first_corner + table_[slot] - 1;
        if (same(positions_[k], c.position) && (!keep_normals_ || same(normals_[k], c.normal)))
            return table_[slot] - 1;
    }
    positions_.push_back(c.position);
    if (keep_normals_) normals_.push_back(c.normal);
    table_[slot] = static_cast<std::uint32_t>(++o.corner_count);
    return table_[slot] - 1;
}

template <class Index>
void MeshScene::add_triangle(const Corner& a, const Corner& b, const Corner& c, Index index) {
    double f[3];
    facing(a.position, b.position, c.position, f);
    if (f[0] == 0.0 && f[1] == 0.0 && f[2] == 0.0) return;
    // A normal without direction stands for the face of the caller's
    // order, which the mirror has turned: -f here.
    const Corner* corners[3] = {&a, &b, &c};
    double sum[3] = {0.0, 0.0, 0.0};
    Corner own[3];
    for (int k = 0; k < 3; ++k) {
        if (!has_direction(corners[k]->normal)) {
            own[k] = Corner{corners[k]->position, unit(-f[0], -f[1], -f[2])};
            corners[k] = &own[k];
        }
        for (int i = 0; i < 3; ++i) sum[i] += corners[k]->normal.v[i];
    }
    const bool reversed = dot(f, sum) < 0.0;
    const std::uint32_t ia = index(0, *corners[0]);
    const std::uint32_t ib = reversed ? index(2, *corners[2]) : index(1, *corners[1]);
    const std::uint32_t ic = reversed ? index(1, *corners[1]) : index(2, *corners[2]);
    indices_.push_back(ia);
    indices_.push_back(ib);
    indices_.push_back(ic);
    objects_.back().index_count += 3;
}

void MeshScene::add_fan(Output& out, int n, const Vec4* vertices, const Vec4* normals) {
    for (int k = 0; k < n; ++k)
        if (!finite_float(vertices[k].x) || !finite_float(vertices[k].y) ||
            !finite_float(vertices[k].z))
            out.fail("%s: a corner is not finite as a 32-bit float\n", format_);
    const auto corner_of = [&](int k) {
        return Corner{mirrored(vertices[k].x, vertices[k].y, vertices[k].z),
                      mirrored_unit(normals[k].x, normals[k].y, normals[k].z)};
    };
    bool directions = true;
    for (int k = 0; k < n; ++k) directions = directions && has_direction(corner_of(k).normal);
    const auto triangles = static_cast<std::uint64_t>(n - 2);
    open_object(out, static_cast<std::uint64_t>(n), triangles, true,
                keep_normals_ && !directions ? 3 * triangles : 0);
    const Corner first = corner_of(0);
    const auto shared = [this](int, const Corner& c) { return corner(c); };
    for (int k = 1; k + 1 < n; ++k) add_triangle(first, corner_of(k), corner_of(k + 1), shared);
    if (group_depth_ == 0) close_object();
}

namespace {

// Newell's normal of the whole outline (finite, or zero).
Vec4 newell_normal(const Vec4* v, int n) {
    Vec4 normal{0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i) {
        const Vec4& p = v[i];
        const Vec4& q = v[i + 1 < n ? i + 1 : 0];
        normal.x += (p.y - q.y) * (p.z + q.z);
        normal.y += (p.z - q.z) * (p.x + q.x);
        normal.z += (p.x - q.x) * (p.y + q.y);
    }
    if (!(std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z)))
        return Vec4{0.0, 0.0, 0.0, 0.0};
    return normal;
}

Vec4 centre(const Vec4* v, std::size_t n) {
    Vec4 sum{0.0, 0.0, 0.0, 1.0};
    for (std::size_t k = 0; k < n; ++k) sum = vec_sum(sum, v[k]);
    return vec_scaled(1.0 / static_cast<double>(n), sum);
}

}  // namespace

// Flat: every corner gets the polygon's normal, or each triangle of the
// fan its own where the outline encloses no area.
void MeshScene::add_polygon(Output& out, const Vec4* v, int n) {
    try {
        normals_scratch_.assign(static_cast<std::size_t>(n), newell_normal(v, n));
    } catch (const std::bad_alloc&) {
        out_of_memory(out);
    }
    add_fan(out, n, v, normals_scratch_.data());
}

// Within a group (a box's faces) the polygons wait for its end, where each
// is turned to face away from the middle of them all: the faces come in
// the order the text formats write them, not all outward.
void MeshScene::polygon(Output& out, const Corners& corners) {
    try {
        if (group_depth_ == 0) group_corners_.clear();
        for (const Vec4& c : corners) group_corners_.push_back(c);
        if (group_depth_ > 0) {
            group_sizes_.push_back(corners.size());
            return;
        }
    } catch (const std::bad_alloc&) {
        out_of_memory(out);
    }
    add_polygon(out, group_corners_.data(), corners.size());
}

void MeshScene::end_group(Output& out) {
    if (group_depth_ == 1 && !group_sizes_.empty()) {
        const Vec4 middle = centre(group_corners_.data(), group_corners_.size());
        std::size_t first = 0;
        for (const int n : group_sizes_) {
            Vec4* v = group_corners_.data() + first;
            const Vec4 outward = vec_difference(centre(v, static_cast<std::size_t>(n)), middle);
            const Vec4 normal = newell_normal(v, n);
            if ((normal.x * outward.x + normal.y * outward.y) + normal.z * outward.z < 0.0)
                std::reverse(v, v + n);
            add_polygon(out, v, n);
            first += static_cast<std::size_t>(n);
        }
    }
    group_corners_.clear();
    group_sizes_.clear();
    if (group_depth_ > 0 && --group_depth_ == 0) close_object();
}

void MeshScene::patch(Output& out, int n, const Vec4* vertices, const Vec4* normals) {
    if (n < 3) return;
    add_fan(out, n, vertices, normals);
}

void MeshScene::mesh(Output& out, const Mesh& m) {
    bool directions = true;
    for (std::size_t k = 0; k < m.positions.size(); ++k) {
        const auto& p = m.positions[k];
        if (!finite_float(p[0]) || !finite_float(p[1]) || !finite_float(p[2]))
            out.fail("%s: a corner of the mesh is not finite as a 32-bit float\n", format_);
        const auto& n = m.normals[k];
        directions = directions && ((n[0] * n[0] + n[1] * n[1]) + n[2] * n[2]) > 0.0;
    }
    if (m.triangles.empty()) return;
    const auto corner_of = [&](std::uint32_t k) {
        const auto& p = m.positions[k];
        const auto& n = m.normals[k];
        return Corner{mirrored(p[0], p[1], p[2]), mirrored_unit(n[0], n[1], n[2])};
    };
    // A mesh's corners differ already in position or normal: where corners
    // keep their normals, and each has a direction, they are stored as they
    // come, without the table (a corner only in triangles of no area stays,
    // unused; a later polygon of a group does not share them).  Elsewhere
    // the table joins the corners of one position.
    if (keep_normals_ && directions) {
        open_object(out, m.positions.size(), m.triangles.size(), false);
        MeshObject& o = objects_.back();
        const auto first = static_cast<std::uint32_t>(o.corner_count);
        for (std::size_t k = 0; k < m.positions.size(); ++k) {
            const Corner c = corner_of(static_cast<std::uint32_t>(k));
            positions_.push_back(c.position);
            normals_.push_back(c.normal);
        }
        o.corner_count += m.positions.size();
        for (const auto& t : m.triangles) {
            const auto given = [&t, first](int k, const Corner&) { return first + t[k]; };
            add_triangle(corner_of(t[0]), corner_of(t[1]), corner_of(t[2]), given);
        }
    } else {
        open_object(out, m.positions.size(), m.triangles.size(), true,
                    keep_normals_ && !directions ? 3 * std::uint64_t{m.triangles.size()} : 0);
        const auto shared = [this](int, const Corner& c) { return corner(c); };
        for (const auto& t : m.triangles)
            add_triangle(corner_of(t[0]), corner_of(t[1]), corner_of(t[2]), shared);
    }
    if (group_depth_ == 0) close_object();
}

}  // namespace scenelib
