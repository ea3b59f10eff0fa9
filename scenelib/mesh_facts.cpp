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

// The first of count items, in order, that bad(k) finds at fault, or
// count for none: a large mesh's parts are looked through on several
// threads, each stopping at its first fault.
template <class Bad>
std::size_t first_fault(std::size_t count, const Bad& bad) {
    const unsigned chunks = mesh_threads(count);
    std::size_t found[most_threads];
    split_over_threads(chunks, count, [&](unsigned chunk, std::uint64_t begin, std::uint64_t end) {
        std::size_t k = static_cast<std::size_t>(begin);
        while (k < end && !bad(k)) ++k;
        found[chunk] = k < end ? k : count;
    });
    for (unsigned c = 0; c < chunks; ++c)
        if (found[c] < count) return found[c];
    return count;
}

void check_indices(const Mesh& mesh) {
    const std::size_t corners = mesh.positions.size();
    const auto& triangles = mesh.triangles;
    const std::size_t t = first_fault(triangles.size(), [&](std::size_t k) {
        return (triangles[k][0] >= corners) | (triangles[k][1] >= corners) |
               (triangles[k][2] >= corners);
    });
    if (t == triangles.size()) return;
    for (const std::uint32_t index : triangles[t]) {
        if (index >= corners) {
            throw SceneError("mesh: triangle " + std::to_string(t) + " has corner " +
                             std::to_string(index) + " of " + std::to_string(corners) + " corners");
        }
    }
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
    const std::size_t k = first_fault(
        corners, [&](std::size_t c) { return !(finite_position(c) && unit_normal(c)); });
    if (k < corners) {
        if (!finite_position(k)) throw SceneError(corner_fault("position", k, "is not finite"));
        throw SceneError(corner_fault("normal", k, "is not of unit length"));
    }
    check_indices(mesh);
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
