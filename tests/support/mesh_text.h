// Helpers for tests that read meshes back from their scene text.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "scenelib/scenelib.h"

namespace scenetest {

// AddressSanitizer reserves address space of its own and ends the process
// itself when memory runs out, so tests that starve the writers of memory
// cannot run under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif
#else
constexpr bool address_sanitizer = false;
#endif

// How often piece occurs in text, without overlaps.
inline std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

// One corner of a patch as the NFF text gives it: six numbers as written.
struct TextCorner {
    std::string numbers[6];
};

// The corners of NFF text made only of "pp 3" patches.
inline std::vector<TextCorner> nff_corners(const std::string& text) {
    std::istringstream in(text);
    std::vector<TextCorner> corners;
    std::string word;
    while (in >> word) {
        EXPECT_EQ(word, "pp");
        int count = 0;
        in >> count;
        EXPECT_EQ(count, 3);
        for (int k = 0; k < 3; ++k) {
            TextCorner corner;
            for (std::string& n : corner.numbers) in >> n;
            corners.push_back(corner);
        }
    }
    return corners;
}

inline double dot(const scenelib::Vec4& a, const scenelib::Vec4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// --- Meshes read back as numbers --------------------------------------------

inline double length(const scenelib::Vec4& v) { return std::sqrt(dot(v, v)); }
inline scenelib::Vec4 unit(const scenelib::Vec4& v) {
    return vecmath::vec_scaled(1 / length(v), v);
}

// "%g" keeps six significant digits and rounds to nearest: a printed number
// is within half a unit of its sixth digit, this fraction of the value, of
// the double it was printed from.  A printed point is then within this
// fraction of its distance from the origin of where it was computed.
constexpr double printed_relative_error = 5e-6;

// One triangle as a mesh printed it: corners and their normals, read back.
struct PrintedTriangle {
    scenelib::Vec4 corner[3];
    scenelib::Vec4 normal[3];
};

// A number as "%g" wrote it, read back in the C locale.
inline double number_of(const std::string& text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(result.ec == std::errc() && result.ptr == text.data() + text.size()) << text;
    return value;
}

// The triangles of NFF text made only of "pp 3" patches.
inline std::vector<PrintedTriangle> nff_triangles(const std::string& text) {
    const std::vector<TextCorner> corners = nff_corners(text);
    std::vector<PrintedTriangle> triangles(corners.size() / 3);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const std::string* n = corners[i].numbers;
        PrintedTriangle& t = triangles[i / 3];
        t.corner[i % 3] = scenelib::Vec4{number_of(n[0]), number_of(n[1]), number_of(n[2]), 1};
        t.normal[i % 3] = scenelib::Vec4{number_of(n[3]), number_of(n[4]), number_of(n[5]), 0};
    }
    return triangles;
}

// Whether two lists hold the same triangles, bit for bit.
inline bool same_triangles(const std::vector<PrintedTriangle>& a,
                           const std::vector<PrintedTriangle>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (std::memcmp(&a[i].corner[k], &b[i].corner[k], sizeof(scenelib::Vec4)) != 0 ||
                std::memcmp(&a[i].normal[k], &b[i].normal[k], sizeof(scenelib::Vec4)) != 0)
                return false;
    return true;
}

// The triangles of a Mesh with its exact doubles.
inline std::vector<PrintedTriangle> mesh_triangles(const scenelib::Mesh& mesh) {
    std::vector<PrintedTriangle> triangles;
    for (const auto& t : mesh.triangles) {
        PrintedTriangle printed;
        for (int k = 0; k < 3; ++k) {
            const auto& p = mesh.positions.at(t[k]);
            const auto& n = mesh.normals.at(t[k]);
            printed.corner[k] = scenelib::Vec4{p[0], p[1], p[2], 1};
            printed.normal[k] = scenelib::Vec4{n[0], n[1], n[2], 0};
        }
        triangles.push_back(printed);
    }
    return triangles;
}

// The triangles with every number as "%g" prints it, read back: what a
// text format makes of a Mesh's exact doubles.
inline std::vector<PrintedTriangle> as_printed(std::vector<PrintedTriangle> triangles) {
    const auto round = [](double& value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        value = number_of(text);
    };
    for (PrintedTriangle& t : triangles) {
        for (int k = 0; k < 3; ++k) {
            for (double* v : {&t.corner[k].x, &t.corner[k].y, &t.corner[k].z, &t.normal[k].x,
                              &t.normal[k].y, &t.normal[k].z})
                round(*v);
        }
    }
    return triangles;
}

// The triangles as the NFF text prints them, then as the Mesh of the same
// call holds them: a property of the surface holds for both.  The Mesh
// leaves out the text's triangles of no area, and splits the sphere's along
// its faces' edges where mesh_u and mesh_v differ, so the counts may differ.
inline std::vector<PrintedTriangle> text_and_mesh(std::vector<PrintedTriangle> printed,
                                                  const scenelib::Mesh& mesh) {
    const std::vector<PrintedTriangle> exact = mesh_triangles(mesh);
    EXPECT_FALSE(exact.empty());
    printed.insert(printed.end(), exact.begin(), exact.end());
    return printed;
}

// Calls check(corner, normal) for every corner of the triangles, naming
// the corner in any failure.
inline void for_each_corner(
    const std::vector<PrintedTriangle>& triangles,
    const std::function<void(const scenelib::Vec4& corner, const scenelib::Vec4& normal)>& check) {
    for (const PrintedTriangle& t : triangles) {
        for (int k = 0; k < 3; ++k) {
            const scenelib::Vec4& p = t.corner[k];
            SCOPED_TRACE(testing::Message() << "corner " << p.x << " " << p.y << " " << p.z);
            check(p, t.normal[k]);
        }
    }
}

// A printed normal has six digits in each component, so its length is 1
// to within what they allow.
inline void expect_unit(const scenelib::Vec4& normal) {
    EXPECT_NEAR(length(normal), 1.0, printed_relative_error + 1e-12)
        << normal.x << " " << normal.y << " " << normal.z;
}

// The derivative of a curve of points at t, by central differences: the
// tangent of a point function along one of its parameters.
inline scenelib::Vec4 derivative(const std::function<scenelib::Vec4(double)>& point, double t) {
    const double h = 1e-6;
    return vecmath::vec_scaled(1 / (2 * h), vecmath::vec_difference(point(t + h), point(t - h)));
}

// How far a printed normal may lean toward a tangent and still count as
// perpendicular to it: the normal's six digits, and the angles the tests
// recover from six-digit corners, each move the product by a few 1e-6.
constexpr double perpendicular_tolerance = 1e-4;

// The normal is perpendicular to the tangent, unless the tangent vanishes
// (a parameter that does not move the point there, as at a pole) and so
// gives no direction.
inline void expect_perpendicular(const scenelib::Vec4& normal, const scenelib::Vec4& tangent) {
    if (length(tangent) < 1e-6) return;
    EXPECT_NEAR(dot(normal, unit(tangent)), 0.0, perpendicular_tolerance)
        << "normal " << normal.x << " " << normal.y << " " << normal.z << ", tangent " << tangent.x
        << " " << tangent.y << " " << tangent.z;
}

// The normal (c1 - c0) x (c2 - c0) of a printed triangle, counterclockwise
// seen from where it points, and how far the printed digits of the corners
// may have moved it.
struct TriangleNormal {
    scenelib::Vec4 direction;
    double error;
};
inline TriangleNormal geometric_normal(const PrintedTriangle& t) {
    const scenelib::Vec4 e1 = vecmath::vec_difference(t.corner[1], t.corner[0]);
    const scenelib::Vec4 e2 = vecmath::vec_difference(t.corner[2], t.corner[0]);
    double moved[3];
    for (int k = 0; k < 3; ++k) moved[k] = printed_relative_error * length(t.corner[k]);
    const double d1 = moved[0] + moved[1], d2 = moved[0] + moved[2];
    return {vecmath::vec_cross(e1, e2), d1 * length(e2) + length(e1) * d2 + d1 * d2};
}

// Every triangle whose geometric normal the digits determine (it is longer
// than its error) runs counterclockwise seen from outside: that normal has a
// positive product with each corner's normal, except at the corners that
// exempt names.
inline void expect_triangles_face_their_normals(
    const std::vector<PrintedTriangle>& triangles,
    const std::function<bool(const scenelib::Vec4& corner)>& exempt = nullptr) {
    std::size_t determined = 0;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const PrintedTriangle& t = triangles[i];
        const TriangleNormal g = geometric_normal(t);
        if (length(g.direction) <= g.error) continue;
        ++determined;
        for (int k = 0; k < 3; ++k) {
            if (exempt && exempt(t.corner[k])) continue;
            EXPECT_GT(dot(g.direction, t.normal[k]), 0.0)
                << "triangle " << i << ", corner " << k << " at " << t.corner[k].x << " "
                << t.corner[k].y << " " << t.corner[k].z;
        }
    }
    // The check has something to hold.
    EXPECT_GT(determined, 0u);
}

}  // namespace scenetest
