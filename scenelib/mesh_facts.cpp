// What a caller asks first of a mesh: whether a writer takes it, whether
// it is closed, its area and the volume it encloses.
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scenelib/internal/threads.h"
#include "scenelib/scene_writer.h"

namespace scenelib {

namespace {

std::string corner_fault(const char* what, std::size_t k, const char* fault) {
    return std::string("mesh: ") + what + " " + std::to_string(k) + " " + fault;
}

using Position = std::array<double, 3>;

struct PositionBits {
    std::size_t operator()(const Position& p) const {
        std::uint64_t h = 0x9e3779b97f4a7c15u;
        for (const double value : p) {
            std::uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            h ^= bits;
            h *= 0xbf58476d1ce4e5b9u;
            h ^= h >> 31;
        }
        return static_cast<std::size_t>(h);
    }
};

// Equal bit for bit: 0 and -0 are two positions, as a reader that compares
// the stored numbers sees them.
struct SameBits {
    bool operator()(const Position& a, const Position& b) const {
        return std::memcmp(a.data(), b.data(), sizeof(Position)) == 0;
    }
};

// Each corner's position as a number shared by all corners there.
std::vector<std::uint32_t> position_ids(const Mesh& mesh) {
    std::unordered_map<Position, std::uint32_t, PositionBits, SameBits> ids;
    ids.reserve(mesh.positions.size());
    std::vector<std::uint32_t> id(mesh.positions.size());
    for (std::size_t k = 0; k < mesh.positions.size(); ++k)
        id[k] =
            ids.emplace(mesh.positions[k], static_cast<std::uint32_t>(ids.size())).first->second;
    return id;
}

Position difference(const Position& a, const Position& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Position cross(const Position& a, const Position& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The first corner and the first triangle, in order, that bad_corner and
// bad_triangle find at fault, or the counts for none: a large mesh is
// looked through in parts on several threads, each part of the corners and
// of the triangles stopping at its first fault.
struct Faults {
    std::size_t corner, triangle;
};

template <class BadCorner, class BadTriangle>
Faults first_faults(const Mesh& mesh, const BadCorner& bad_corner,
                    const BadTriangle& bad_triangle) {
    const std::size_t corners = mesh.positions.size(), triangles = mesh.triangles.size();
    const unsigned chunks = mesh_threads(corners > triangles ? corners : triangles);
    Faults found[most_threads];
    const auto first = [chunks](std::size_t count, unsigned chunk, const auto& bad) {
        std::size_t k = static_cast<std::size_t>(part_begin(count, chunks, chunk));
        const auto end = static_cast<std::size_t>(part_begin(count, chunks, chunk + 1));
        while (k < end && !bad(k)) ++k;
        return k < end ? k : count;
    };
    // One part of each a thread.
    split_over_threads(chunks, chunks, [&](unsigned, std::uint64_t chunk, std::uint64_t) {
        const auto c = static_cast<unsigned>(chunk);
        found[c] = {first(corners, c, bad_corner), first(triangles, c, bad_triangle)};
    });
    Faults faults{corners, triangles};
    for (unsigned c = chunks; c-- > 0;) {
        if (found[c].corner < corners) faults.corner = found[c].corner;
        if (found[c].triangle < triangles) faults.triangle = found[c].triangle;
    }
    return faults;
}

// Whether triangle t has a corner of no position.
bool bad_indices(const Mesh& mesh, std::size_t t) {
    const std::size_t corners = mesh.positions.size();
    const auto& triangle = mesh.triangles[t];
    return triangle[0] >= corners || triangle[1] >= corners || triangle[2] >= corners;
}

[[noreturn]] void fail_indices(const Mesh& mesh, std::size_t t) {
    const std::size_t corners = mesh.positions.size();
    std::uint32_t index = 0;
    for (const std::uint32_t k : mesh.triangles[t]) {
        if (k >= corners) {
            index = k;
            break;
        }
    }
    throw SceneError("mesh: triangle " + std::to_string(t) + " has corner " +
                     std::to_string(index) + " of " + std::to_string(corners) + " corners");
}

void check_indices(const Mesh& mesh) {
    const Faults faults = first_faults(
        mesh, [](std::size_t) { return false; },
        [&](std::size_t t) { return bad_indices(mesh, t); });
    if (faults.triangle < mesh.triangles.size()) fail_indices(mesh, faults.triangle);
}

}  // namespace

void check_mesh(const Mesh& mesh) {
    const std::size_t corners = mesh.positions.size();
    if (mesh.normals.size() != corners) {
        throw SceneError("mesh: " + std::to_string(corners) + " positions with " +
                         std::to_string(mesh.normals.size()) + " normals");
    }
    const auto finite_position = [&](std::size_t k) {
        const auto& p = mesh.positions[k];
        return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
    };
    const auto unit_normal = [&](std::size_t k) {
        const auto& n = mesh.normals[k];
        const double length = std::sqrt((n[0] * n[0] + n[1] * n[1]) + n[2] * n[2]);
        return std::fabs(length - 1.0) <= 1e-6;
    };
    const Faults faults = first_faults(
        mesh, [&](std::size_t c) { return !(finite_position(c) && unit_normal(c)); },
        [&](std::size_t t) { return bad_indices(mesh, t); });
    const std::size_t k = faults.corner;
    if (k < corners) {
        if (!finite_position(k)) throw SceneError(corner_fault("position", k, "is not finite"));
        throw SceneError(corner_fault("normal", k, "is not of unit length"));
    }
    if (faults.triangle < mesh.triangles.size()) fail_indices(mesh, faults.triangle);
}

bool is_closed(const Mesh& mesh) {
    check_indices(mesh);
    if (mesh.triangles.empty()) return false;
    const std::vector<std::uint32_t> id = position_ids(mesh);
    // Each directed edge once: its reverse then has to be there once too.
    std::unordered_map<std::uint64_t, std::uint32_t> edges;
    edges.reserve(mesh.triangles.size() * 3);
    const auto key = [](std::uint32_t from, std::uint32_t to) {
        return (static_cast<std::uint64_t>(from) << 32) | to;
    };
    for (const auto& t : mesh.triangles) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t from = id[t[k]], to = id[t[(k + 1) % 3]];
            if (from == to || ++edges[key(from, to)] > 1) return false;
        }
    }
    for (const auto& edge : edges) {
        const auto reverse = edges.find(key(static_cast<std::uint32_t>(edge.first),
                                            static_cast<std::uint32_t>(edge.first >> 32)));
        if (reverse == edges.end()) return false;
    }
    return true;
}

double surface_area(const Mesh& mesh) {
    check_indices(mesh);
    double area = 0.0;
    for (const auto& t : mesh.triangles) {
        const Position& a = mesh.positions[t[0]];
        const Position n =
            cross(difference(mesh.positions[t[1]], a), difference(mesh.positions[t[2]], a));
        area += std::sqrt((n[0] * n[0] + n[1] * n[1]) + n[2] * n[2]) / 2.0;
    }
    return area;
}

double enclosed_volume(const Mesh& mesh) {
    if (!is_closed(mesh))
        throw SceneError("enclosed_volume: the mesh is not closed, so it encloses no volume");
    // Tetrahedra from one of the mesh's own corners, so that a mesh far
    // from the origin loses no digits to its distance.
    const Position& o = mesh.positions[mesh.triangles.front()[0]];
    double volume = 0.0;
    for (const auto& t : mesh.triangles) {
        const Position a = difference(mesh.positions[t[0]], o);
        const Position n =
            cross(difference(mesh.positions[t[1]], o), difference(mesh.positions[t[2]], o));
        volume += (a[0] * n[0] + a[1] * n[1]) + a[2] * n[2];
    }
    return volume / 6.0;
}

}  // namespace scenelib
