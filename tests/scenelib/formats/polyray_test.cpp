// Polyray: the whole text of each statement.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/format_cases.h"

namespace {

using namespace scenetest::statements;
using scenelib::Camera;
using scenelib::Light;
using scenetest::FormatCase;
using scenetest::scene_text;
using scenetest::SceneFormat;
using scenetest::Vec4;
using scenetest::Writer;
using scenetest::writer_text;

// An entry pairs a statement with the text expected for it, and a primitive has a second text for
// a run with a surface name, which Polyray puts just before the closing brace. A light's single
// intensity fills all three colour channels: 0.5 gives <0.5, 0.5, 0.5>, and -0.25 passes through
// unclamped, yet negative zero gives the same full white as light_full. The bare surface shows
// that the specular, microfacet, reflection and transmission lines are optional, while ambient and
// diffuse stay.
const std::vector<FormatCase> polyray_cases = {
    {viewpoint,
     "viewpoint {\n"
     "   from <1, 5, 1.5>\n"
     "   at <0, 0, 0>\n"
     "   up <0, 0, 1>\n"
     "   angle 45\n"
     "   aspect 1\n"
     "   hither 0.01\n"
     "   resolution 64, 64\n"
     "   }\n"},
    {light_full, "light <1, 1, 1>, <1.5, -2, 3>\n"},
    {light_negative_zero, "light <1, 1, 1>, <1.5, -2, 3>\n"},
    {light_half, "light <0.5, 0.5, 0.5>, <1.5, -2, 3>\n"},
    {light_negative, "light <-0.25, -0.25, -0.25>, <1.5, -2, 3>\n"},
    {background, "background <0.1, 0.5, 1>\n"},
    {surface_full,
     "define txt042\n"
     "texture {\n"
     "   surface {\n"
     "      ambient <1, 0.5, 0.25>, 0.1\n"
     "      diffuse <1, 0.5, 0.25>, 0.6\n"
     "      specular white, 0.4\n"
     "      microfacet Phong 5\n"
     "      reflection white, 0.3\n"
     "      transmission white, 0.5, 1.33\n"
     "      }\n"
     "   }\n"},
    {surface_bare,
     "define txt042\n"
     "texture {\n"
     "   surface {\n"
     "      ambient <1, 0.5, 0.25>, 0.1\n"
     "      diffuse <1, 0.5, 0.25>, 0.6\n"
     "      }\n"
     "   }\n"},
    {polygon, "object { polygon 4, <0, 0, 0>,  <1, 0, 0>,  <1, 1, 0.5>,  <0, 1, 0.5> }\n",
     "object { polygon 4, <0, 0, 0>,  <1, 0, 0>,  <1, 1, 0.5>,  <0, 1, 0.5> floor }\n"},
    {patch,
     "object { patch <0, 0, 0>, <0, 0, 1>, <1, 0, 0>, <0.6, 0, 0.8>, <0, 1, 0.25>, <0, 0, 0> }\n",
     "object { patch <0, 0, 0>, <0, 0, 1>, <1, 0, 0>, <0.6, 0, 0.8>, <0, 1, 0.25>, <0, 0, 0> "
     "skin }\n"},
    {cone, "object { cone <1, -1, 0>, 0.5, <1, 2, 4>, 1 }\n",
     "object { cone <1, -1, 0>, 0.5, <1, 2, 4>, 1 spire }\n"},
    {box, "object { box <0, 0.5, -1>, <2, 3, 4> }\n",
     "object { box <0, 0.5, -1>, <2, 3, 4> crate }\n"},
    {sphere, "object { sphere <1, -2, 0.5>, 3 }\n", "object { sphere <1, -2, 0.5>, 3 ball }\n"},
    {torus, "object { torus 2, 0.5, <1, 2, 3>, <0, 0, 5> }\n",
     "object { torus 2, 0.5, <1, 2, 3>, <0, 0, 5> ring }\n"},
};

TEST(Polyray, EveryStatement) {
    scenetest::expect_format_cases(SceneFormat::polyray, polyray_cases);
}

TEST(Polyray, APatchOfOtherThanThreeCornersEndsTheRun) {
    // Four corners are one too many for a patch, and the message must repeat the count that was
    // passed.
    scenetest::expect_patch_count_ends_the_run(SceneFormat::polyray, 4,
                                               "Patches must have 3 vertices, input was 4\n");
}

TEST(Polyray, TheAnimationsLight) {
    // The fourth member is the intensity. The colour is written ahead of the position, and "%g"
    // keeps six significant digits, so 1 / sqrt(3) becomes 0.57735.
    const Light light = {4, 3, 2, 1.0 / std::sqrt(3.0)};
    EXPECT_EQ(scene_text(SceneFormat::polyray, [&] { scenelib::write_light(&light); }),
              "light <0.57735, 0.57735, 0.57735>, <4, 3, 2>\n");
}

TEST(Polyray, TheEyeOnItsTargetIsWrittenAsGiven) {
    // Eye and target coincide, so a view direction would have no length. Polyray is given the two
    // points themselves, and the statement stays finite without a special case. The 9 in up's w
    // does not reach the text.
    const Camera on_target = {{1, 2, 3, 1}, {1, 2, 3, 1}, {0, 0, 1, 9}, 45, 1, 0.01, 64, 64};
    EXPECT_EQ(scenetest::viewpoint_text(SceneFormat::polyray, on_target),
              "viewpoint {\n   from <1, 2, 3>\n   at <1, 2, 3>\n   up <0, 0, 1>\n   angle 45\n"
              "   aspect 1\n   hither 0.01\n   resolution 64, 64\n   }\n");
}

// Polyray takes the highlight angle itself, not the Phong exponent.
TEST(Polyray, TheSurfaceTakesTheHighlightAngle) {
    EXPECT_EQ(writer_text(SceneFormat::polyray,
                          [](Writer& w) {
                              // After the colour come ambient, diffuse, reflection, specular,
                              // highlight angle, transmission and index. The angle 60 must come
                              // out as 60, and the zero reflection and transmission write no line.
                              w.surface({1, 0.5, 0.25, 9}, 0.1, 0.6, 0, 0.5, 60, 0, 1);
                          }),
              "define txt042\ntexture {\n   surface {\n      ambient <1, 0.5, 0.25>, 0.1\n"
              "      diffuse <1, 0.5, 0.25>, 0.6\n      specular white, 0.5\n"
              "      microfacet Phong 60\n      }\n   }\n");
}

// The records are taken by value, so write_cone gets pointers to copies and callers may pass
// constants or temporaries. A null name gives the text without a surface.
std::string cone_text(Vec4 base, Vec4 apex, const char* name = nullptr) {
    return scene_text(
        SceneFormat::polyray, [&] { scenelib::write_cone(&base, &apex, 0); }, name);
}

TEST(Polyray, ACylinderOnlyForExactlyEqualRadii) {
    // The w of an end is its radius.
    const Vec4 b{0, 0, 0, 0.25};
    EXPECT_EQ(cone_text(b, Vec4{0, 0, 2, 0.25}, "spire"),
              "object { cylinder <0, 0, 0>, <0, 0, 2>, 0.25 spire }\n");
    // The apex radius is the next double above 0.25. Both radii print as 0.25, but the statement
    // is still a cone, so a tolerance in the comparison would fail here.
    EXPECT_EQ(cone_text(b, Vec4{0, 0, 2, std::nextafter(0.25, 1.0)}),
              "object { cone <0, 0, 0>, 0.25, <0, 0, 2>, 0.25 }\n");
}

// The native torus does not check its axis, as the mesh does.
TEST(Polyray, ATorusAboutNoAxisIsWrittenAsGiven) {
    const Vec4 center{1, 2, 3, 1};
    // A zero axis would turn to NaN if it were normalized. Polyray gets it unscaled, just as the
    // table's axis <0, 0, 5> keeps its length of 5.
    Vec4 normal{0, 0, 0, 0};
    EXPECT_EQ(scene_text(SceneFormat::polyray,
                         [&] { scenelib::write_torus(&center, &normal, 2, 0.5, 0); }),
              "object { torus 2, 0.5, <1, 2, 3>, <0, 0, 0> }\n");
}

}  // namespace
