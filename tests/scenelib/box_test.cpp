/*
 * Pins the exact text scenelib::write_box gives for corners at the edge of its input: exchanged,
 * flat, shrunk to a point or not finite, and for format codes outside the known range. Most tests
 * go through box_text, which hands one write_box call to scene_text and compares the returned
 * string. Formats that spell out faces (nff, qrt) are set against those with a box of their own
 * (povray2, polyray, rayshade), since only the former drop faces without area.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "support/scene_capture.h"

using scenelib::SceneFormat;
using scenelib::Vec4;
using scenetest::scene_text;

namespace {

// The fourth component, 7, shows up in no expected text: a box uses only x, y and z.
const Vec4 P{0, 0.5, -1, 7};
const Vec4 Q{2, 3, 4, 7};

std::string box_text(SceneFormat format, const Vec4& p, const Vec4& q, const char* name = nullptr) {
    return scene_text(
        format, [&] { scenelib::write_box(&p, &q); }, name);
}

TEST(WriteBox, OutOfRangeCodesWriteNothing) {
    for (int code : {scenetest::first_unknown_code(), -1}) {
        // A new capture for each code keeps text of one pass out of the next.
        scenetest::SceneCapture capture;
        scenelib::set_output_format(static_cast<std::int16_t>(code));
        scenelib::write_box(&P, &Q);
        EXPECT_EQ(capture.text(), "") << code;
    }
}

TEST(WriteBox, CornersAreUsedAsPassed) {
    // Exchanged corners: the same six planes, in another face order and
    // with the corners of each face in another order.
    EXPECT_EQ(box_text(SceneFormat::nff, Q, P),
              "p 4\n2 3 4\n2 0.5 4\n2 0.5 -1\n2 3 -1\n"
              "p 4\n0 3 -1\n0 0.5 -1\n0 0.5 4\n0 3 4\n"
              "p 4\n2 3 4\n2 0.5 4\n0 0.5 4\n0 3 4\n"
              "p 4\n0 3 -1\n0 0.5 -1\n2 0.5 -1\n2 3 -1\n"
              "p 4\n2 3 4\n2 3 -1\n0 3 -1\n0 3 4\n"
              "p 4\n0 0.5 4\n0 0.5 -1\n2 0.5 -1\n2 0.5 4\n");
    // Corners sorted into minimum and maximum would give <0, 0.5, -1> first.
    EXPECT_EQ(box_text(SceneFormat::povray2, Q, P), "object { box { <2, 3, 4>, <0, 0.5, -1> } }\n");
}

// Both corners have x = 1, so the four faces that span x shrink to lines and are dropped. The two
// faces across x remain, with opposite corner order.
TEST(WriteBox, AFlatBoxKeepsOnlyTheTwoFacesAlongItsPlane) {
    const Vec4 p{1, 0, 0, 1}, q{1, 2, 3, 1};
    EXPECT_EQ(box_text(SceneFormat::nff, p, q),
              "p 4\n1 0 0\n1 2 0\n1 2 3\n1 0 3\n"
              "p 4\n1 0 3\n1 2 3\n1 2 0\n1 0 0\n");
    // Each face becomes two triangles from one corner, sharing the diagonal: (1, 0, 0) plus (0, 2,
    // 3) is the far corner (1, 2, 3).
    EXPECT_EQ(box_text(SceneFormat::qrt, p, q),
              "BEGIN_BBOX\n"
              "TRIANGLE ( loc = (1, 0, 0), vect1 = (0, 2, 0), vect2 = (0, 2, 3)  );\n"
              "TRIANGLE ( loc = (1, 0, 0), vect1 = (0, 2, 3), vect2 = (0, 0, 3)  );\n"
              "TRIANGLE ( loc = (1, 0, 3), vect1 = (0, 2, 0), vect2 = (0, 2, -3)  );\n"
              "TRIANGLE ( loc = (1, 0, 3), vect1 = (0, 2, -3), vect2 = (0, 0, -3)  );\n"
              "END_BBOX\n");
    EXPECT_EQ(box_text(SceneFormat::polyray, p, q), "object { box <1, 0, 0>, <1, 2, 3> }\n");
}

TEST(WriteBox, APointBoxLeavesAnEmptyQrtGroup) {
    const Vec4 p{1, 1, 1, 1};
    EXPECT_EQ(box_text(SceneFormat::qrt, p, p), "BEGIN_BBOX\nEND_BBOX\n");
    EXPECT_EQ(box_text(SceneFormat::nff, p, p), "");
}

TEST(WriteBox, NonFiniteCornersAreWrittenAsTheyAre) {
    const Vec4 p{std::numeric_limits<double>::quiet_NaN(), 0, 0, 1};
    const Vec4 q{std::numeric_limits<double>::infinity(), 1, 1, 1};
    EXPECT_EQ(box_text(SceneFormat::rayshade, p, q), "box  nan 0 0 inf 1 1\n");
    // NaN and infinite differences are never below 1e-8, so no face loses
    // a corner.
    const std::string nff = box_text(SceneFormat::nff, p, q);
    // Each face starts with one p, and neither nan nor inf has that letter, so this counts faces.
    EXPECT_EQ(std::count(nff.begin(), nff.end(), 'p'), 6);
}

}  // namespace
