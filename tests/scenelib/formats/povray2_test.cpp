// POV-Ray 2.0: the whole text of each statement, and the camera's
// vectors.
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
using scenetest::viewpoint_text;
using scenetest::xyz_text;

// The torus's mesh at resolution 2 by 2.
const char* const torus_povray2 =
    "object { smooth_triangle { <3, 2, 3.5>, <0, 0, 1>, <-1, 2, 2.5>, <-1.22465e-16, 1.49976e-32, "
    "-1>, <-1, 2, 3.5>, <0, 0, 1> } }\n"
    "object { smooth_triangle { <3, 2, 3.5>, <0, 0, 1>, <3, 2, 2.5>, <1.22465e-16, 0, -1>, <-1, 2, "
    "2.5>, <-1.22465e-16, 1.49976e-32, -1> } }\n"
    "object { smooth_triangle { <-1, 2, 3.5>, <0, 0, 1>, <3, 2, 2.5>, <1.22465e-16, -2.99952e-32, "
    "-1>, <3, 2, 3.5>, <0, 0, 1> } }\n"
    "object { smooth_triangle { <-1, 2, 3.5>, <0, 0, 1>, <-1, 2, 2.5>, <-1.22465e-16, 1.49976e-32, "
    "-1>, <3, 2, 2.5>, <1.22465e-16, -2.99952e-32, -1> } }\n"
    "object { smooth_triangle { <3, 2, 2.5>, <1.22465e-16, 0, -1>, <-1, 2, 3.5>, <2.44929e-16, "
    "-2.99952e-32, 1>, <-1, 2, 2.5>, <-1.22465e-16, 1.49976e-32, -1> } }\n"
    "object { smooth_triangle { <3, 2, 2.5>, <1.22465e-16, 0, -1>, <3, 2, 3.5>, <-2.44929e-16, 0, "
    "1>, <-1, 2, 3.5>, <2.44929e-16, -2.99952e-32, 1> } }\n"
    "object { smooth_triangle { <-1, 2, 2.5>, <-1.22465e-16, 1.49976e-32, -1>, <3, 2, 3.5>, "
    "<-2.44929e-16, 5.99904e-32, 1>, <3, 2, 2.5>, <1.22465e-16, -2.99952e-32, -1> } }\n"
    "object { smooth_triangle { <-1, 2, 2.5>, <-1.22465e-16, 1.49976e-32, -1>, <-1, 2, 3.5>, "
    "<2.44929e-16, -2.99952e-32, 1>, <3, 2, 3.5>, <-2.44929e-16, 5.99904e-32, 1> } }\n";
// The triangles of the unnamed mesh in the same order, each followed by its own texture clause.
// Adjacent literals are joined by the compiler, so the breaks inside a triangle are not part of
// the text; only the "\n" at the end of each triangle is. The values near 1e-16 are rounding
// residue of sines at multiples of pi and depend on the order of the mesh arithmetic.
const char* const torus_povray2_named =
    "object { smooth_triangle { <3, 2, 3.5>, <0, 0, 1>, <-1, 2, 2.5>, <-1.22465e-16, 1.49976e-32, "
    "-1>, <-1, 2, 3.5>, <0, 0, 1> } texture { ring } }\n"
    "object { smooth_triangle { <3, 2, 3.5>, <0, 0, 1>, <3, 2, 2.5>, <1.22465e-16, 0, -1>, <-1, 2, "
    "2.5>, <-1.22465e-16, 1.49976e-32, -1> } texture { ring } }\n"
    "object { smooth_triangle { <-1, 2, 3.5>, <0, 0, 1>, <3, 2, 2.5>, <1.22465e-16, -2.99952e-32, "
    "-1>, <3, 2, 3.5>, <0, 0, 1> } texture { ring } }\n"
    "object { smooth_triangle { <-1, 2, 3.5>, <0, 0, 1>, <-1, 2, 2.5>, <-1.22465e-16, 1.49976e-32, "
    "-1>, <3, 2, 2.5>, <1.22465e-16, -2.99952e-32, -1> } texture { ring } }\n"
    "object { smooth_triangle { <3, 2, 2.5>, <1.22465e-16, 0, -1>, <-1, 2, 3.5>, <2.44929e-16, "
    "-2.99952e-32, 1>, <-1, 2, 2.5>, <-1.22465e-16, 1.49976e-32, -1> } texture { ring } }\n"
    "object { smooth_triangle { <3, 2, 2.5>, <1.22465e-16, 0, -1>, <3, 2, 3.5>, <-2.44929e-16, 0, "
    "1>, <-1, 2, 3.5>, <2.44929e-16, -2.99952e-32, 1> } texture { ring } }\n"
    "object { smooth_triangle { <-1, 2, 2.5>, <-1.22465e-16, 1.49976e-32, -1>, <3, 2, 3.5>, "
    "<-2.44929e-16, 5.99904e-32, 1>, <3, 2, 2.5>, <1.22465e-16, -2.99952e-32, -1> } texture { ring "
    "} }\n"
    "object { smooth_triangle { <-1, 2, 2.5>, <-1.22465e-16, 1.49976e-32, -1>, <-1, 2, 3.5>, "
    "<2.44929e-16, -2.99952e-32, 1>, <3, 2, 3.5>, <-2.44929e-16, 5.99904e-32, 1> } texture { ring "
    "} }\n";

// The numbers match those of POV-Ray 1.0, but vector components and the items of a shape are
// separated by commas. The surface is split in two: colour and alpha go into pigment, the lighting
// terms into finish, and both blocks are present even for the bare surface. The alpha appears only
// with the transmission of 0.5. Background again writes nothing, and the torus is still a mesh,
// although the cone has become a native shape.
const std::vector<FormatCase> povray2_cases = {
    {viewpoint,
     "camera {\n"
     "  location <1, 5, 1.5>\n"
     "  direction <-0.188144, -0.940721, -0.282216>\n"
     "  right <0.81234, -0.162468, 0>\n"
     "  up <-0.0458511, -0.229255, 0.794752>\n"
     "  }\n"},
    {light_full, "object { light_source { <1.5, -2, 3> color red 1 green 1 blue 1 }}\n"},
    {light_half, "object { light_source { <1.5, -2, 3> color red 0.5 green 0.5 blue 0.5 }}\n"},
    {background, ""},
    {surface_full,
     "#declare txt042 = texture {\n"
     "   pigment {\n"
     "   color red 1 green 0.5 blue 0.25 alpha 1.0\n"
     "   }\n"
     "   finish {\n"
     "   ambient 0.1\n"
     "   diffuse 0.6\n"
     "   phong 0.4 phong_size 45.2776\n"
     "   reflection 0.3\n"
     "   refraction 0.5 ior 1.33\n"
     "   }\n"
     "   }\n"},
    {surface_bare,
     "#declare txt042 = texture {\n"
     "   pigment {\n"
     "   color red 1 green 0.5 blue 0.25\n"
     "   }\n"
     "   finish {\n"
     "   ambient 0.1\n"
     "   diffuse 0.6\n"
     "   }\n"
     "   }\n"},
    {polygon,
     "object { triangle { <0, 0, 0>, <1, 0, 0>, <1, 1, 0.5> } }\n"
     "object { triangle { <0, 0, 0>, <1, 1, 0.5>, <0, 1, 0.5> } }\n",
     "object { triangle { <0, 0, 0>, <1, 0, 0>, <1, 1, 0.5> } texture { floor } }\n"
     "object { triangle { <0, 0, 0>, <1, 1, 0.5>, <0, 1, 0.5> } texture { floor } }\n"},
    {patch,
     "object { smooth_triangle { <0, 0, 0>, <0, 0, 1>, <1, 0, 0>, <0.6, 0, 0.8>, "
     "<0, 1, 0.25>, <0, 0, 0> } }\n",
     "object { smooth_triangle { <0, 0, 0>, <0, 0, 1>, <1, 0, 0>, <0.6, 0, 0.8>, "
     "<0, 1, 0.25>, <0, 0, 0> } texture { skin } }\n"},
    // The apex and base as POV-Ray's own cone reads them, with open ends.
    {cone,
     "object {\n"
     "   cone { <1, 2, 4>, 1,\n"
     "          <1, -1, 0>, 0.5 open }\n"
     "   }\n",
     "object {\n"
     "   cone { <1, 2, 4>, 1,\n"
     "          <1, -1, 0>, 0.5 open }\n"
     "   texture { spire }   }\n"},
    {box, "object { box { <0, 0.5, -1>, <2, 3, 4> } }\n",
     "object { box { <0, 0.5, -1>, <2, 3, 4> } texture { crate } }\n"},
    {sphere, "object { sphere { <1, -2, 0.5>, 3 } }\n",
     "object { sphere { <1, -2, 0.5>, 3 } texture { ball } }\n"},
    {torus, torus_povray2, torus_povray2_named},
};

TEST(Povray2, EveryStatement) {
    scenetest::expect_format_cases(SceneFormat::povray2, povray2_cases);
}

TEST(Povray2, APatchOfOtherThanThreeCornersEndsTheRun) {
    // Two corners are too few, so together with the four tried for the other formats this covers
    // both sides of the required three.
    scenetest::expect_patch_count_ends_the_run(SceneFormat::povray2, 2,
                                               "Smooth triangles must have 3 vertices\n");
}

TEST(Povray2Viewpoint, TheCallersUpHoldsTheUpWritten) {
    Vec4 up;
    // The writer stores the scaled, perpendicular up in the camera, and the last argument hands it
    // back. Its length is 0.828427, or 2 * tan(22.5 degrees), and not the 1 of a unit vector.
    viewpoint_text(SceneFormat::povray2, scenetest::animation_camera, &up);
    EXPECT_EQ(xyz_text(up), "-0.0458511 -0.229255 0.794752");
    // w untouched.
    EXPECT_EQ(up.w, 0.0);
}

TEST(Povray2Viewpoint, UpNeedNotBeUnitNorPerpendicular) {
    // The text for the camera's own up is the reference that the other vectors must reproduce
    // exactly, signs of zero included.
    const std::string straight = viewpoint_text(SceneFormat::povray2, scenetest::camera_along_y);
    // The first two vary only the length. The last two also lean along the view direction (0, 1,
    // 0), and the cross product removes that part: (0, 4, 2) x (0, 1, 0) = (-2, 0, 0), which
    // normalizes to the same (-1, 0, 0). Each z is positive, since a negative one would turn right
    // around.
    for (const Vec4 up :
         {Vec4{0, 0, 7, 0}, Vec4{0, 0, 0.001, 0}, Vec4{0, 4, 2, 0}, Vec4{0, -3, 0.5, 0}}) {
        SCOPED_TRACE(xyz_text(up));
        // A fresh copy for each vector, so the up that the writer stores in one camera cannot
        // reach the next round.
        Camera c = scenetest::camera_along_y;
        c.up = up;
        EXPECT_EQ(viewpoint_text(SceneFormat::povray2, c), straight);
    }
}

TEST(Povray2Viewpoint, ZeroAngle) {
    Camera c = scenetest::camera_along_y;
    // With no field of view the scale 2 * tan(0) is zero. It applies to right and up only, so
    // direction keeps its unit length. The x of right is -1 * 0, which is negative zero and prints
    // as "-0".
    c.angle = 0;
    // Scaled by s = 0: zero vectors, signs kept.
    EXPECT_EQ(viewpoint_text(SceneFormat::povray2, c),
              "camera {\n  location <0, -5, 0>\n  direction <0, 1, 0>\n  right <-0, 0, 0>\n"
              "  up <0, -0, 0>\n  }\n");
}

}  // namespace
