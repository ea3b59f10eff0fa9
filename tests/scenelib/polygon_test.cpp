/*
 * Checks write_polygon, above all its pass that drops a corner lying almost on the next one, with
 * the last corner compared to the first. polygon_text captures the text of one polygon; a table
 * fixes the threshold and the edge cases, and generated polygons are compared with
 * shrinking_list_pass. Fewer than three remaining corners write nothing, and formats made of
 * triangles get a fan from the first corner.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "support/scene_capture.h"

using scenelib::SceneFormat;
using scenelib::Vec4;
using scenetest::scene_text;

namespace {

std::string polygon_text(SceneFormat format, const std::vector<Vec4>& vertices,
                         const char* name = nullptr) {
    return scene_text(
        format,
        [&] {
            scenelib::write_polygon(static_cast<std::int16_t>(vertices.size()), vertices.data());
        },
        name);
}

const std::vector<Vec4> square = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0.5, 1}, {0, 1, 0.5, 1}};

TEST(WritePolygon, OutOfRangeCodesWriteNothing) {
    // These codes lie just past both ends of the known range and at the two limits of int16_t.
    for (int code : {scenetest::first_unknown_code(), -1, 0x7fff, -32768}) {
        scenetest::SceneCapture capture;
        scenelib::set_output_format(static_cast<std::int16_t>(code));
        scenelib::write_polygon(4, square.data());
        EXPECT_EQ(capture.text(), "") << code;
    }
}

TEST(WritePolygon, TheCallersArrayIsNotChanged) {
    // The first two corners coincide, so the pass has something to drop while the array must stay
    // intact; memcmp covers w too.
    std::vector<Vec4> vertices = {{0, 0, 0, 9}, {0, 0, 0, 9}, {1, 0, 0, 9}, {1, 1, 0, 9}};
    const std::vector<Vec4> before = vertices;
    polygon_text(SceneFormat::nff, vertices);
    EXPECT_EQ(std::memcmp(vertices.data(), before.data(), sizeof(Vec4) * 4), 0);
}

struct DuplicateCase {
    const char* what;
    std::vector<Vec4> vertices;
    const char* nff;
};

const Vec4 K{0, 0, 0, 1}, L{1, 0, 0, 1}, M{0, 1, 0, 1};

const DuplicateCase duplicate_cases[] = {
    {"closing edge repeats the first corner", {K, L, M, K}, "p 3\n0 0 0\n1 0 0\n0 1 0\n"},
    {"a difference just below 1e-8 drops the first of the pair",
     {K, {0.99e-8, 0, 0, 1}, L, M},
     "p 3\n9.9e-09 0 0\n1 0 0\n0 1 0\n"},
    {"a difference of exactly 1e-8 keeps both",
     {K, {1e-8, 0, 0, 1}, L, M},
     "p 4\n0 0 0\n1e-08 0 0\n1 0 0\n0 1 0\n"},
    {"one pass only: P, P, P, Q keeps one repeat", {K, K, K, L}, "p 3\n0 0 0\n0 0 0\n1 0 0\n"},
    {"all at one point", {K, K, K, K}, ""},
    {"two distinct corners", {K, L}, ""},
    {"one corner", {K}, ""},
    {"no corner", {}, ""},
    {"a NaN difference removes nothing",
     {{std::nan(""), 0, 0, 1}, L, M},
     "p 3\nnan 0 0\n1 0 0\n0 1 0\n"},
};

TEST(WritePolygon, DuplicatePass) {
    for (const DuplicateCase& c : duplicate_cases) {
        EXPECT_EQ(polygon_text(SceneFormat::nff, c.vertices), c.nff) << c.what;
    }
}

// The duplicate pass as a list that shrinks in place, step by step: the
// writer's linear pass must keep exactly the same corners.
std::vector<Vec4> shrinking_list_pass(std::vector<Vec4> list) {
    std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The remainder makes the last corner's neighbour the first one, so a repeated closing
        // corner is found; a single corner is compared with itself and goes.
        const Vec4 &a = list[i], &b = list[(i + 1) % n];
        Vec4 d{a.x - b.x, a.y - b.y, a.z - b.z, 0};
        // The index moves on even after an erase, so the corner that slid into slot i is not
        // tested again. For K, K, K, L: i = 0 erases one K, i = 1 compares K with L, i = 2
        // compares L with K, and K, K, L remain. A NaN length fails the comparison and keeps its
        // corner.
        if (scenelib::vec_normalize(&d) < 1e-8) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            --n;
        }
    }
    return list;
}

TEST(WritePolygon, DuplicatePassAgreesWithTheShrinkingList) {
    // Corners drawn from three places, so that runs of repeats of every
    // length and at the closing edge are common.
    const Vec4 places[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    // A fixed start makes each round repeatable, so the round number in a failure is enough to
    // find its corners again.
    std::uint32_t state = 1;
    for (int round = 0; round < 3000; ++round) {
        std::vector<Vec4> corners(1 + round % 9);
        for (Vec4& c : corners) {
            // The unsigned product wraps at 32 bits, and the upper bits are used because the low
            // bits of such a generator repeat after short periods.
            state = state * 1664525u + 1013904223u;
            c = places[(state >> 16) % 3];
        }
        const std::vector<Vec4> kept = shrinking_list_pass(corners);
        std::string expected;
        if (kept.size() >= 3) {
            expected = "p " + std::to_string(kept.size()) + "\n";
            for (const Vec4& c : kept)
                expected += std::to_string(int(c.x)) + " " + std::to_string(int(c.y)) + " 0\n";
        }
        ASSERT_EQ(polygon_text(SceneFormat::nff, corners), expected) << "round " << round;
    }
}

TEST(WritePolygon, NegativeCountWritesNothing) {
    // polygon_text takes its count from a vector's size, so a negative count has to be passed
    // directly.
    scenetest::SceneCapture capture;
    scenelib::set_output_format(SceneFormat::nff);
    scenelib::write_polygon(-3, square.data());
    EXPECT_EQ(capture.text(), "");
}

TEST(WritePolygon, RepeatedCornersAcrossTheFanInQrt) {
    // P, P, P, Q in QRT: one triangle with two equal corners is written.
    EXPECT_EQ(polygon_text(SceneFormat::qrt, {K, K, K, L}),
              "TRIANGLE ( loc = (0, 0, 0), vect1 = (0, 0, 0), vect2 = (1, 0, 0)  );\n");
}

TEST(WritePolygon, ManyCornersFanFromTheFirst) {
    std::vector<Vec4> ring;
    // The points lie on a parabola and are all distinct, so none is dropped: 300 corners give 298
    // triangles, the last through 298 * 298 = 88804 and 299 * 299 = 89401.
    for (int i = 0; i < 300; ++i) ring.push_back({double(i), double(i * i), 0, 1});
    const std::string text = polygon_text(SceneFormat::povray1, ring);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 298);
    const std::string last = "object { triangle { <0 0 0> <298 88804 0> <299 89401 0> } }\n";
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

}  // namespace
