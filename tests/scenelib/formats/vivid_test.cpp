// Vivid: the whole text of each statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/format_cases.h"

namespace {

using namespace scenetest::statements;
using scenetest::FormatCase;
using scenetest::SceneFormat;
using scenetest::Writer;

// The six faces as the polygon writer puts them: x = P.x, x = Q.x, z = P.z,
// z = Q.z, y = P.y, y = Q.y.
const char* const vivid_faces =
    "polygon = { points = 4; vertex = 0 0.5 -1; vertex = 0 3 -1; vertex = 0 3 4; vertex = 0 0.5 "
    "4; }\n"
    "polygon = { points = 4; vertex = 2 0.5 4; vertex = 2 3 4; vertex = 2 3 -1; vertex = 2 0.5 "
    "-1; }\n"
    "polygon = { points = 4; vertex = 0 0.5 -1; vertex = 0 3 -1; vertex = 2 3 -1; vertex = 2 0.5 "
    "-1; }\n"
    "polygon = { points = 4; vertex = 2 0.5 4; vertex = 2 3 4; vertex = 0 3 4; vertex = 0 0.5 "
    "4; }\n"
    "polygon = { points = 4; vertex = 0 0.5 -1; vertex = 0 0.5 4; vertex = 2 0.5 4; vertex = 2 "
    "0.5 -1; }\n"
    "polygon = { points = 4; vertex = 2 3 -1; vertex = 2 3 4; vertex = 0 3 4; vertex = 0 3 -1; "
    "}\n";

// The torus's mesh at resolution 2 by 2.
const char* const torus_vivid =
    "patch = { vertex = 3 2 3.5; normal = 0 0 1; vertex = -1 2 2.5; normal = -1.22465e-16 "
    "1.49976e-32 -1; vertex = -1 2 3.5; normal = 0 0 1; }\n"
    "patch = { vertex = 3 2 3.5; normal = 0 0 1; vertex = 3 2 2.5; normal = 1.22465e-16 0 -1; "
    "vertex = -1 2 2.5; normal = -1.22465e-16 1.49976e-32 -1; }\n"
    "patch = { vertex = -1 2 3.5; normal = 0 0 1; vertex = 3 2 2.5; normal = 1.22465e-16 "
    "-2.99952e-32 -1; vertex = 3 2 3.5; normal = 0 0 1; }\n"
    "patch = { vertex = -1 2 3.5; normal = 0 0 1; vertex = -1 2 2.5; normal = -1.22465e-16 "
    "1.49976e-32 -1; vertex = 3 2 2.5; normal = 1.22465e-16 -2.99952e-32 -1; }\n"
    "patch = { vertex = 3 2 2.5; normal = 1.22465e-16 0 -1; vertex = -1 2 3.5; normal = "
    "2.44929e-16 -2.99952e-32 1; vertex = -1 2 2.5; normal = -1.22465e-16 1.49976e-32 -1; }\n"
    "patch = { vertex = 3 2 2.5; normal = 1.22465e-16 0 -1; vertex = 3 2 3.5; normal = "
    "-2.44929e-16 0 1; vertex = -1 2 3.5; normal = 2.44929e-16 -2.99952e-32 1; }\n"
    "patch = { vertex = -1 2 2.5; normal = -1.22465e-16 1.49976e-32 -1; vertex = 3 2 3.5; normal = "
    "-2.44929e-16 5.99904e-32 1; vertex = 3 2 2.5; normal = 1.22465e-16 -2.99952e-32 -1; }\n"
    "patch = { vertex = -1 2 2.5; normal = -1.22465e-16 1.49976e-32 -1; vertex = -1 2 3.5; normal "
    "= 2.44929e-16 -2.99952e-32 1; vertex = 3 2 3.5; normal = -2.44929e-16 5.99904e-32 1; }\n";

// Texts are compared whole, so blanks and line breaks count, such as the one before apex in the
// cone. No shape here carries a surface name, so no entry has the second text that Rayshade and
// X3D shapes need. A light's intensity becomes three equal colour parts: 0.5 gives 0.5 0.5 0.5,
// while light_full, stored as 0, gives 1 1 1. In surface_full the shine line holds the highlight
// exponent and then the highlight strength, 0.4; the specular line is the mirror reflection, 0.3.
// The box has to come out as six polygons and the torus as triangles.
const std::vector<FormatCase> vivid_cases = {
    {viewpoint,
     "studio = {\n"
     "   from = 1 5 1.5;\n"
     "   at = 0 0 0;\n"
     "   up = 0 0 1;\n"
     "   angle = 45;\n"
     "   aspect = 1;\n"
     "   resolution = 64 64;\n"
     "   }\n"},
    {light_full, "light = {type=point; position = 1.5 -2 3; color = 1 1 1;}\n"},
    {light_half, "light = {type=point; position = 1.5 -2 3; color = 0.5 0.5 0.5;}\n"},
    {background, "studio = { background = 0.1 0.5 1; }\n"},
    {surface_full,
     "surface = {\n"
     "   ambient = 0.1 0.05 0.025;\n"
     "   diffuse = 0.6 0.3 0.15;\n"
     "   shine = 45.2776 0.4 0.4 0.4;\n"
     "   specular = 0.3 0.3 0.3;\n"
     "   transparent = 0.5 0.25 0.125;\n"
     "   ior = 1.33;\n"
     "   }\n"},
    {surface_bare,
     "surface = {\n"
     "   ambient = 0.1 0.05 0.025;\n"
     "   diffuse = 0.6 0.3 0.15;\n"
     "   }\n"},
    {polygon,
     "polygon = { points = 4; vertex = 0 0 0; vertex = 1 0 0; vertex = 1 1 0.5; vertex = 0 1 0.5; "
     "}\n"},
    {patch,
     "patch = { vertex = 0 0 0; normal = 0 0 1; vertex = 1 0 0; normal = 0.6 0 0.8; "
     "vertex = 0 1 0.25; normal = 0 0 0; }\n"},
    {cone, "cone = { base = 1 -1 0; base_radius = 0.5;\n apex = 1 2 4; apex_radius = 1;\n   }\n"},
    {box, vivid_faces},
    {sphere, "sphere = { center = 1 -2 0.5; radius = 3; }\n"},
    {torus, torus_vivid},
};

// The torus entry holds only at a mesh resolution of 2 by 2, where the mesh has 2 * 2 * 2 = 8
// patches; at any other product of the two steps the number of patches differs and the comparison
// fails.
TEST(Vivid, EveryStatement) { scenetest::expect_format_cases(SceneFormat::vivid, vivid_cases); }

TEST(Vivid, APatchOfOtherThanThreeCornersEndsTheRun) {
    // The message quotes the count unchanged, sign included, so the -2 passed here and the -2 in
    // the expected text must change together.
    scenetest::expect_patch_count_ends_the_run(SceneFormat::vivid, -2,
                                               "Patches must have 3 vertices, input was -2\n");
}

// Negative zero compares equal to zero, so a coefficient of -0.0 has to count as absent. A writer
// that looked at the sign bit or the printed text instead would add lines holding -0.
TEST(Vivid, NegativeZerosLeaveTheOptionalLinesOut) {
    EXPECT_EQ(
        scenetest::writer_text(SceneFormat::vivid,
                               [](Writer& w) {
                                   // The arguments after the colour are ambient, diffuse, mirror
                                   // reflection, highlight strength, highlight angle, transmission
                                   // and index of refraction. Ambient is the colour times 0.1, so
                                   // 1, 0.5, 0.25 gives 0.1 0.05 0.025, and diffuse is the colour
                                   // times 0.6. The colour's fourth component, 9, must not show in
                                   // the text.
                                   w.surface({1, 0.5, 0.25, 9}, 0.1, 0.6, -0.0, -0.0, 0, -0.0, 1);
                               }),
        "surface = {\n   ambient = 0.1 0.05 0.025;\n   diffuse = 0.6 0.3 0.15;\n   }\n");
}

}  // namespace
