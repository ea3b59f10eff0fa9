// Helpers for tests that read meshes back from their scene text.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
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

// A number as "%g" writes it in the C locale.
inline std::string as_g(double value) {
    char digits[64];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6).ptr;
    return std::string(digits, end);
}

inline double dot(const scenelib::Vec4& a, const scenelib::Vec4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline scenelib::Vec4 times(const scenelib::Vec4& v, const scenelib::Mat4& m) {
    scenelib::Vec4 out;
    scenelib::vec_transform(&out, &v, &m);
    return out;
}

}  // namespace scenetest
