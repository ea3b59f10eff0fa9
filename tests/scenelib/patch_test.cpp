#include <gtest/gtest.h>

#include <vector>

#include "support/scene_capture.h"

using scenelib::SceneFormat;
using scenelib::Vec4;
using scenetest::scene_text;

namespace {

const Vec4 corners[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0.25, 1}, {-1, 0.5, 0, 1}};
const Vec4 normals[4] = {{0, 0, 1, 0}, {0.6, 0, 0.8, 0}, {0, 0, 0, 0}, {0, -1, 0, 0}};

std::string patch_text(SceneFormat format, int count, const char* name = nullptr,
                       const Vec4* vertices = corners) {
    return scene_text(
        format, [&] { scenelib::write_patch(static_cast<std::int16_t>(count), vertices, normals); },
        name);
}

struct FormatCase {
    SceneFormat format;
    const char* plain;
    const char* named;  // with the surface name "skin"
};

const FormatCase triangle_cases[] = {
    {SceneFormat::none, "", ""},
    {SceneFormat::nff, "pp 3\n0 0 0 0 0 1\n1 0 0 0.6 0 0.8\n0 1 0.25 0 0 0\n",
     "pp 3\n0 0 0 0 0 1\n1 0 0 0.6 0 0.8\n0 1 0.25 0 0 0\n"},
    {SceneFormat::povray1,
     "object { smooth_triangle { <0 0 0> <0 0 1> <1 0 0> <0.6 0 0.8> <0 1 0.25> <0 0 0> } }\n",
     "object { smooth_triangle { <0 0 0> <0 0 1> <1 0 0> <0.6 0 0.8> <0 1 0.25> <0 0 0> } "
     "texture { skin } }\n"},
    {SceneFormat::polyray,
     "object { patch <0, 0, 0>, <0, 0, 1>, <1, 0, 0>, <0.6, 0, 0.8>, <0, 1, 0.25>, <0, 0, 0> }\n",
     "object { patch <0, 0, 0>, <0, 0, 1>, <1, 0, 0>, <0.6, 0, 0.8>, <0, 1, 0.25>, <0, 0, 0> "
     "skin }\n"},
    {SceneFormat::vivid,
     "patch = { vertex = 0 0 0; normal = 0 0 1; vertex = 1 0 0; normal = 0.6 0 0.8; "
     "vertex = 0 1 0.25; normal = 0 0 0; }\n",
     "patch = { vertex = 0 0 0; normal = 0 0 1; vertex = 1 0 0; normal = 0.6 0 0.8; "
     "vertex = 0 1 0.25; normal = 0 0 0; }\n"},
    {SceneFormat::qrt, "TRIANGLE ( loc = (0, 0, 0), vect1 = (1, 0, 0), vect2 = (0, 1, 0.25)  );\n",
     "TRIANGLE ( loc = (0, 0, 0), vect1 = (1, 0, 0), vect2 = (0, 1, 0.25)  );\n"},
    // Named like every other Rayshade primitive, so that a mesh is not
    // rendered with the default surface.
    {SceneFormat::rayshade, "triangle\n0 0 0 0 0 1 1 0 0 0.6 0 0.8 0 1 0.25 0 0 0 \n",
     "triangle skin\n0 0 0 0 0 1 1 0 0 0.6 0 0.8 0 1 0.25 0 0 0 \n"},
    {SceneFormat::povray2,
     "object { smooth_triangle { <0, 0, 0>, <0, 0, 1>, <1, 0, 0>, <0.6, 0, 0.8>, "
     "<0, 1, 0.25>, <0, 0, 0> } }\n",
     "object { smooth_triangle { <0, 0, 0>, <0, 0, 1>, <1, 0, 0>, <0.6, 0, 0.8>, "
     "<0, 1, 0.25>, <0, 0, 0> } texture { skin } }\n"},
};

TEST(WritePatch, TriangleInEveryFormat) {
    for (const FormatCase& c : triangle_cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        EXPECT_EQ(patch_text(c.format, 3), c.plain);
        EXPECT_EQ(patch_text(c.format, 3, "skin"), c.named);
    }
}

TEST(WritePatch, FormatsWithoutATriangleCountTakeAnyCount) {
    EXPECT_EQ(patch_text(SceneFormat::nff, 4),
              "pp 4\n0 0 0 0 0 1\n1 0 0 0.6 0 0.8\n0 1 0.25 0 0 0\n-1 0.5 0 0 -1 0\n");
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

struct CountCase {
    SceneFormat format;
    int count;
    const char* message;
};

const CountCase count_cases[] = {
    {SceneFormat::povray1, 4, "Smooth triangles must have 3 vertices\n"},
    {SceneFormat::povray2, 2, "Smooth triangles must have 3 vertices\n"},
    {SceneFormat::polyray, 4, "Patches must have 3 vertices, input was 4\n"},
    {SceneFormat::vivid, -2, "Patches must have 3 vertices, input was -2\n"},
    {SceneFormat::rayshade, 0, "Smooth triangles must have 3 vertices, not 0\n"},
};

TEST(WritePatch, WrongCountEndsTheRunWithTheFormatsMessage) {
    for (const CountCase& c : count_cases) {
        SCOPED_TRACE(c.message);
        const scenetest::ChildResult result = scenetest::run_in_child([&] {
            scenelib::set_output_format(c.format);
            scenelib::set_surface_name("skin");
            scenelib::write_patch(static_cast<std::int16_t>(c.count), corners, normals);
        });
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
        // Nothing of the patch itself, only the message: in the scene and
        // for whoever runs the program.
        EXPECT_EQ(result.stream_text, c.message);
        EXPECT_EQ(result.stderr_text, c.message);
    }
}

TEST(WritePatch, MessageOnStandardErrorIsWrittenOnce) {
    const scenetest::ChildResult result = scenetest::run_in_child([] {
        scenelib::set_output_stream(stderr);
        scenelib::set_output_format(SceneFormat::polyray);
        scenelib::write_patch(4, corners, normals);
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.stderr_text, "Patches must have 3 vertices, input was 4\n");
}

}  // namespace
