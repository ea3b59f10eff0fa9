/*
 * Checks the text write_patch gives for corners that each carry a normal. patch_text passes the
 * format, count and optional name through scene_text and returns what was written. The last test
 * works in a child process, because a count the format refuses ends the process.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/scene_capture.h"

using scenelib::SceneFormat;
using scenelib::Vec4;
using scenetest::scene_text;

namespace {

const Vec4 corners[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0.25, 1}, {-1, 0.5, 0, 1}};
// The zero normal must come out in nff as 0 0 0, not be refused or replaced.
const Vec4 normals[4] = {{0, 0, 1, 0}, {0.6, 0, 0.8, 0}, {0, 0, 0, 0}, {0, -1, 0, 0}};

std::string patch_text(SceneFormat format, int count, const char* name = nullptr,
                       const Vec4* vertices = corners) {
    return scene_text(
        format, [&] { scenelib::write_patch(static_cast<std::int16_t>(count), vertices, normals); },
        name);
}

TEST(WritePatch, FormatsWithoutATriangleCountTakeAnyCount) {
    EXPECT_EQ(patch_text(SceneFormat::nff, 4),
              "pp 4\n0 0 0 0 0 1\n1 0 0 0.6 0 0.8\n0 1 0.25 0 0 0\n-1 0.5 0 0 -1 0\n");
    // Four corners give 4 - 2 = 2 triangles, both starting at corner 0, and the normals do not
    // appear.
    EXPECT_EQ(patch_text(SceneFormat::qrt, 4),
              "TRIANGLE ( loc = (0, 0, 0), vect1 = (1, 0, 0), vect2 = (0, 1, 0.25)  );\n"
              "TRIANGLE ( loc = (0, 0, 0), vect1 = (0, 1, 0.25), vect2 = (-1, 0.5, 0)  );\n");
    EXPECT_EQ(patch_text(SceneFormat::none, 4), "");
    EXPECT_EQ(patch_text(static_cast<SceneFormat>(scenetest::first_unknown_code()), 4), "");
}

TEST(WritePatch, RepeatedCornersAreKeptWhereNormalsAreWritten) {
    const Vec4 pinched[3] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}};
    EXPECT_EQ(patch_text(SceneFormat::polyray, 3, nullptr, pinched),
              "object { patch <0, 0, 0>, <0, 0, 1>, <0, 0, 0>, <0.6, 0, 0.8>, <1, 0, 0>, "
              "<0, 0, 0> }\n");
    // QRT hands the corners to the polygon writer, which drops the repeat.
    EXPECT_EQ(patch_text(SceneFormat::qrt, 3, nullptr, pinched), "");
}

TEST(WritePatch, MessageOnStandardErrorIsWrittenOnce) {
    const scenetest::ChildResult result = scenetest::run_in_child([] {
        // With the scene stream on stderr as well, a message sent to both places would show up
        // twice.
        scenelib::set_output_stream(stderr);
        scenelib::set_output_format(SceneFormat::polyray);
        scenelib::write_patch(4, corners, normals);
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.stderr_text, "Patches must have 3 vertices, input was 4\n");
}

}  // namespace
