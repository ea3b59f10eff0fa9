// Rayshade: the whole text of each statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/format_cases.h"

namespace {

using namespace scenetest::statements;
using scenelib::Camera;
using scenetest::FormatCase;
using scenetest::SceneFormat;
using scenetest::Vec4;
using scenetest::xyz_text;

const std::vector<FormatCase> rayshade_cases = {
    {viewpoint,
     "eyep 1 5 1.5\nlookp 0 0 0\nup 0 0 1\nfov 45 45\nscreen 64 64\nsample 1 nojitter\n"},
    // The aspect widens the horizontal field of view.
    {wide_viewpoint,
     "eyep 1 5 1.5\nlookp 0 0 0\nup 0 0 1\nfov 60 40\nscreen -3 0\nsample 1 nojitter\n"},
    // Rayshade writes the intensity as stored.
    {light_full, "light 0 point 1.5 -2 3\n"},
    {light_negative_zero, "light -0 point 1.5 -2 3\n"},
    {light_half, "light 0.5 point 1.5 -2 3\n"},
    {light_negative, "light -0.25 point 1.5 -2 3\n"},
    {background, "background 0.1 0.5 1\n"},
    {surface_full,
     "surface txt042\n"
     "   ambient 0.1 0.05 0.025\n"
     "   diffuse 0.6 0.3 0.15\n"
     "   specular 0.4 0.4 0.4\n"
     "   specpow 45.2776\n"
     "   reflect 0.3\n"
     "   transp 0.5 index 1.33\n"},
    {surface_bare,
     "surface txt042\n"
     "   ambient 0.1 0.05 0.025\n"
     "   diffuse 0.6 0.3 0.15\n"},
    {polygon, "polygon 0 0 0 1 0 0 1 1 0.5 0 1 0.5 \n",
     "polygon floor 0 0 0 1 0 0 1 1 0.5 0 1 0.5 \n"},
    // Named like every other Rayshade primitive, so that a mesh is not
    // rendered with the default surface.
    {patch, "triangle\n0 0 0 0 0 1 1 0 0 0.6 0 0.8 0 1 0.25 0 0 0 \n",
     "triangle skin\n0 0 0 0 0 1 1 0 0 0.6 0 0.8 0 1 0.25 0 0 0 \n"},
    // Base radius first, after a double blank.
    {cone, "cone  0.5 1 -1 0 1 1 2 4\n", "cone spire  0.5 1 -1 0 1 1 2 4\n"},
    {box, "box  0 0.5 -1 2 3 4\n", "box crate  0 0.5 -1 2 3 4\n"},
    // The radius first, after a double blank.
    {sphere, "sphere  3 1 -2 0.5\n", "sphere ball  3 1 -2 0.5\n"},
    // Major radius first, after a double blank.
    {torus, "torus  2 0.5 1 2 3 0 0 5\n", "torus ring  2 0.5 1 2 3 0 0 5\n"},
};

TEST(Rayshade, EveryStatement) {
    scenetest::expect_format_cases(SceneFormat::rayshade, rayshade_cases);
}

TEST(Rayshade, APatchOfOtherThanThreeCornersEndsTheRun) {
    scenetest::expect_patch_count_ends_the_run(SceneFormat::rayshade, 0,
                                               "Smooth triangles must have 3 vertices, not 0\n");
}

// Up along the line of sight, or of no length, is written as given.
TEST(Rayshade, TheViewpointWritesUpAsGiven) {
    for (const Vec4 up_in : {Vec4{0, 0, 3, 0}, Vec4{0, 0, 0, 0}}) {
        SCOPED_TRACE(xyz_text(up_in));
        const Camera c = {{0, 0, -5, 1}, {0, 0, 0, 1}, up_in, 45, 1, 0.01, 64, 64};
        EXPECT_EQ(scenetest::viewpoint_text(SceneFormat::rayshade, c),
                  "eyep 0 0 -5\nlookp 0 0 0\nup " + xyz_text(up_in) +
                      "\nfov 45 45\nscreen 64 64\nsample 1 nojitter\n");
    }
}

// The native torus does not check its axis, as the mesh does.
TEST(Rayshade, ATorusAboutNoAxisIsWrittenAsGiven) {
    const Vec4 center{1, 2, 3, 1};
    Vec4 normal{0, 0, 0, 0};
    EXPECT_EQ(scenetest::scene_text(SceneFormat::rayshade,
                                    [&] { scenelib::write_torus(&center, &normal, 2, 0.5, 0); }),
              "torus  2 0.5 1 2 3 0 0 0\n");
}

}  // namespace
