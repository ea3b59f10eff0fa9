#include "scenelib/formats/shared/triangle_store.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

namespace scenelib {

// Corners stored lately, by a hash of their bytes: a corner met again in
// the same run is shared instead of stored twice.  A miss only stores a
// corner twice.  Each slot keeps more of the hash beside the corner's place,
// so that a corner seen for the first time is known new without a look at
// the stored corner the slot names.
struct TriangleStore::RecentSlot {
    std::uint32_t at;  // 1 + the corner's place; 0 for none
    std::uint32_t check;
};

namespace {

constexpr unsigned recent_bits = 15;

// Word by word: the corner's floats were just stored one by one, and
// reading them back as wider words would wait for the stores.
std::uint64_t corner_hash(const StoredCorner& c) {
    std::uint32_t w[6];
    std::memcpy(w, &c, sizeof w);
    return ((w[0] * 0x9E3779B97F4A7C15u + w[1] * 0xC2B2AE3D27D4EB4Fu) +
            (w[2] * 0x165667B19E3779F9u + w[3] * 0x27D4EB2F165667C5u)) +
           (w[4] * 0x85EBCA77C2B2AE63u + w[5] * 0xFF51AFD7ED558CCDu);
}

// The same bytes, compared word by word for the same reason.
bool same_corner(const StoredCorner& a, const StoredCorner& b) {
    std::uint32_t x[6], y[6];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3]) | (x[4] ^ y[4]) |
            (x[5] ^ y[5])) == 0;
}

Vec4 direction(double x, double y, double z) { return Vec4{x, y, z, 0.0}; }

// n (finite) made unit, or false when it has no direction.
bool put_normal(float* to, const Vec4& n) {
    double x = n.x, y = n.y, z = n.z;
    // The library's own normals are unit already; the caller's need not be,
    // and are scaled by their largest component first, so that squaring
    // them neither overflows nor underflows.
    if (std::fabs(((x * x + y * y) + z * z) - 1.0) > 1e-12) {
        const double largest = std::fmax(std::fmax(std::fabs(x), std::fabs(y)), std::fabs(z));
        if (!(largest > 0.0)) return false;
        x /= largest;
        y /= largest;
        z /= largest;
        const double length = std::sqrt((x * x + y * y) + z * z);
        x /= length;
        y /= length;
        z /= length;
    }
    to[0] = static_cast<float>(x);
    to[1] = static_cast<float>(y);
    to[2] = static_cast<float>(z);
    return true;
}

// Twice the area, as a vector along the face normal, of the triangle of
// the stored positions a, b, c (their differences are exact in double).
Vec4 facing(const float* a, const float* b, const float* c) {
    const Vec4 ab{double{b[0]} - a[0], double{b[1]} - a[1], double{b[2]} - a[2], 0.0};
    const Vec4 ac{double{c[0]} - a[0], double{c[1]} - a[1], double{c[2]} - a[2], 0.0};
    return vecmath::vec_cross(ab, ac);
}

bool no_area(const Vec4& f) { return f.x == 0.0 && f.y == 0.0 && f.z == 0.0; }

// c in a right-handed file's frame (+ 0.0f keeps no -0).
void mirror(StoredCorner& c) {
    c.position[2] = -c.position[2] + 0.0f;
    c.normal[2] = -c.normal[2] + 0.0f;
}

}  // namespace

TriangleStore::TriangleStore(Frame frame) : mirrored_(frame == Frame::mirrored) {}
TriangleStore::~TriangleStore() = default;

bool TriangleStore::ready_for_fans() {
    if (!recent_) recent_.reset(new (std::nothrow) RecentSlot[std::size_t{1} << recent_bits]());
    return recent_ != nullptr;
}

void TriangleStore::close_run() {
    if (!parts_.empty() && parts_.back().index_count == 0) {
        corners_.shrink_to(parts_.back().first_corner);
        parts_.pop_back();
    }
    run_open_ = false;
}

StoredPart& TriangleStore::open_part(std::uint32_t material, bool run) {
    if (run && run_open_ && parts_.back().material == material) return parts_.back();
    close_run();
    parts_.push_back(StoredPart{material,
                                corners_.size(),
                                0,
                                indices_.size(),
                                0,
                                {INFINITY, INFINITY, INFINITY},
                                {-INFINITY, -INFINITY, -INFINITY}});
    run_open_ = run;
    return parts_.back();
}

void TriangleStore::store_corner(StoredPart& p, const StoredCorner& c) {
    corners_.push_back(c);
    ++p.corner_count;
    for (int k = 0; k < 3; ++k) {
        if (c.position[k] < p.min[k]) p.min[k] = c.position[k];
        if (c.position[k] > p.max[k]) p.max[k] = c.position[k];
    }
}

// The corner's index in the part: a recent equal corner of the same
// part, or the corner stored now.
std::uint32_t TriangleStore::shared_corner(StoredPart& p, const StoredCorner& c) {
    const std::uint64_t hash = corner_hash(c);
    RecentSlot& slot = recent_[hash >> (64 - recent_bits)];
    const auto check = static_cast<std::uint32_t>(hash);
    std::uint64_t kept = slot.at;
    if (!(slot.check == check && kept > p.first_corner && kept <= corners_.size() &&
          same_corner(corners_[kept - 1], c))) {
        kept = corners_.size() + 1;
        store_corner(p, c);
        slot = RecentSlot{static_cast<std::uint32_t>(kept), check};
    }
    return static_cast<std::uint32_t>(kept - 1 - p.first_corner);
}

// One triangle of a run: its corners a, b, c in the caller's order (or
// mirrored), with their normals (a normal without direction takes the
// triangle's own).
void TriangleStore::add_triangle(StoredPart& p, const Vec4& va, const Vec4& vb, const Vec4& vc,
                                 const Vec4& na, const Vec4& nb, const Vec4& nc) {
    StoredCorner a, b, c;
    put_floats(a.position, va);
    put_floats(b.position, vb);
    put_floats(c.position, vc);
    const Vec4 f = facing(a.position, b.position, c.position);
    if (no_area(f)) return;
    StoredCorner* const corners[3] = {&a, &b, &c};
    const Vec4* const given[3] = {&na, &nb, &nc};
    bool own_ready = false;
    Vec4 own = f;
    for (int k = 0; k < 3; ++k) {
        if (put_normal(corners[k]->normal, *given[k])) continue;
        if (!own_ready) {
            vecmath::vec_normalize(&own);
            own_ready = true;
        }
        // The area of floats apart squares to a normal double, so own has a
        // direction; the stand-in only keeps the normal defined.
        if (!put_normal(corners[k]->normal, own))
            put_normal(corners[k]->normal, direction(0, 0, 1));
    }
    if (mirrored_) {
        mirror(a);
        mirror(b);
        mirror(c);
    }
    const std::uint32_t ia = shared_corner(p, a);
    const std::uint32_t ib = shared_corner(p, b);
    const std::uint32_t ic = shared_corner(p, c);
    indices_.push_back(ia);
    indices_.push_back(mirrored_ ? ic : ib);
    indices_.push_back(mirrored_ ? ib : ic);
    p.index_count += 3;
}

void TriangleStore::add_fan(std::uint32_t material, int n, const Vec4* vertices,
                            const Vec4* normals) {
    StoredPart& p = open_part(material, true);
    for (int k = 1; k + 1 < n; ++k)
        add_triangle(p, vertices[0], vertices[k], vertices[k + 1], normals[0], normals[k],
                     normals[k + 1]);
}

namespace {

// The sum of each corner's triangles' faces, for the corners whose normal
// has no direction.
std::vector<Vec4> face_sums(const Mesh& m) {
    std::vector<Vec4> sums(m.positions.size(), Vec4{0.0, 0.0, 0.0, 0.0});
    for (const auto& t : m.triangles) {
        float a[3], b[3], c[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = static_cast<float>(m.positions[t[0]][k]);
            b[k] = static_cast<float>(m.positions[t[1]][k]);
            c[k] = static_cast<float>(m.positions[t[2]][k]);
        }
        const Vec4 f = facing(a, b, c);
        for (const std::uint32_t k : t) sums[k] = vecmath::vec_sum(sums[k], f);
    }
    return sums;
}

// Within the range of a float, where converting to one is defined.
bool finite_float(double value) {
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

}  // namespace

TriangleStore::MeshFault TriangleStore::prepare_mesh(const Mesh& m) {
    const std::uint64_t count = m.positions.size();
    const std::uint64_t base = corners_.size();
    struct Range {
        Extremes extremes{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
        MeshFault fault;
        bool directionless = false;
    };
    const unsigned chunks = mesh_threads(count);
    Range ranges[most_threads];
    // Each corner is read, checked and stored once; the extremes are those
    // of the floats stored.
    split_over_threads(chunks, count, [&](unsigned chunk, std::uint64_t begin, std::uint64_t end) {
        Range& r = ranges[chunk];
        for (std::uint64_t k = begin; k < end; ++k) {
            const auto& position = m.positions[k];
            const auto& n = m.normals[k];
            if (!finite_float(position[0]) || !finite_float(position[1]) ||
                !finite_float(position[2])) {
                r.fault = MeshFault{true, k, false};
                return;
            }
            if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2])) {
                r.fault = MeshFault{true, k, true};
                return;
            }
            StoredCorner& c = corners_[base + k];
            for (int i = 0; i < 3; ++i) c.position[i] = static_cast<float>(position[i]);
            if (!(((n[0] * n[0] + n[1] * n[1]) + n[2] * n[2]) > 0.0)) r.directionless = true;
            if (!put_normal(c.normal, direction(n[0], n[1], n[2]))) {
                // Given its triangles' faces below.
                c.normal[0] = c.normal[1] = 0.0f;
                c.normal[2] = 1.0f;
            }
            if (mirrored_) mirror(c);
            for (int i = 0; i < 3; ++i) {
                if (c.position[i] < r.extremes.min[i]) r.extremes.min[i] = c.position[i];
                if (c.position[i] > r.extremes.max[i]) r.extremes.max[i] = c.position[i];
            }
        }
    });
    // In the order of the corners: the first fault is the one a single
    // pass meets.
    Extremes& e = prepared_;
    e = ranges[0].extremes;
    bool directionless = false;
    for (unsigned c = 0; c < chunks; ++c) {
        if (ranges[c].fault.found) return ranges[c].fault;
        directionless = directionless || ranges[c].directionless;
        for (int i = 0; i < 3; ++i) {
            if (ranges[c].extremes.min[i] < e.min[i]) e.min[i] = ranges[c].extremes.min[i];
            if (ranges[c].extremes.max[i] > e.max[i]) e.max[i] = ranges[c].extremes.max[i];
        }
    }
    if (directionless) {
        const std::vector<Vec4> sums = face_sums(m);
        for (std::uint64_t k = 0; k < count; ++k) {
            const auto& n = m.normals[k];
            StoredCorner& c = corners_[base + k];
            // Only in triangles of no area, which are left out, does a
            // normal stay without direction.
            if (!put_normal(c.normal, direction(n[0], n[1], n[2])) &&
                !put_normal(c.normal, sums[k])) {
                c.normal[0] = c.normal[1] = 0.0f;
                c.normal[2] = 1.0f;
            }
            if (mirrored_) c.normal[2] = -c.normal[2] + 0.0f;
        }
    }
    return MeshFault{};
}

void TriangleStore::add_mesh(std::uint32_t material, const Mesh& m) {
    // A part left without triangles holds no corners either, so closing
    // the run leaves the prepared corners where they are.
    StoredPart& p = open_part(material, false);
    p.corner_count = m.positions.size();
    corners_.grow_to(p.first_corner + p.corner_count);
    for (int i = 0; i < 3; ++i) {
        p.min[i] = prepared_.min[i];
        p.max[i] = prepared_.max[i];
    }
    const std::uint64_t count = m.triangles.size();
    const std::uint64_t first = indices_.size();
    const unsigned chunks = mesh_threads(count);
    std::uint64_t kept[most_threads] = {};
    // Each part of the triangles is stored from its own place, 3 begin on:
    // where none is left out the parts meet, and nothing moves.
    split_over_threads(chunks, count, [&](unsigned chunk, std::uint64_t begin, std::uint64_t end) {
        std::uint64_t at = first + 3 * begin;
        for (std::uint64_t k = begin; k < end; ++k) {
            const auto& t = m.triangles[k];
            const StoredCorner& a = corners_[p.first_corner + t[0]];
            const StoredCorner& b = corners_[p.first_corner + t[1]];
            const StoredCorner& c = corners_[p.first_corner + t[2]];
            if (no_area(facing(a.position, b.position, c.position))) continue;
            indices_[at] = t[0];
            indices_[at + 1] = mirrored_ ? t[2] : t[1];
            indices_[at + 2] = mirrored_ ? t[1] : t[2];
            at += 3;
        }
        kept[chunk] = at - (first + 3 * begin);
    });
    std::uint64_t end = first + kept[0];
    for (unsigned c = 1; c < chunks; ++c) {
        const std::uint64_t from = first + 3 * part_begin(count, chunks, c);
        if (from != end)
            for (std::uint64_t i = 0; i < kept[c]; ++i) indices_[end + i] = indices_[from + i];
        end += kept[c];
    }
    indices_.grow_to(end);
    p.index_count = end - first;
    close_run();
}

}  // namespace scenelib
