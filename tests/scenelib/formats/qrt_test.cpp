// QRT: the whole text of each statement.  QRT has spheres only: every
// other primitive is triangles, grouped for a box and a cone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/format_cases.h"

namespace {

using namespace scenetest::statements;
using scenelib::Camera;
using scenetest::FormatCase;
using scenetest::SceneFormat;

// The cone's band at resolution 2: four steps of a quarter turn about the
// axis.
const char* const qrt_band =
    "BEGIN_BBOX\n"
    "TRIANGLE ( loc = (1.5, -1, 0), vect1 = (-0.5, 3.8, 3.4), vect2 = (0.5, 3, 4)  );\n"
    "TRIANGLE ( loc = (1.5, -1, 0), vect1 = (-0.5, 0.4, -0.3), vect2 = (-0.5, 3.8, 3.4)  );\n"
    "TRIANGLE ( loc = (1, -0.6, -0.3), vect1 = (-1, 2.6, 4.3), vect2 = (0, 3.4, 3.7)  );\n"
    "TRIANGLE ( loc = (1, -0.6, -0.3), vect1 = (-0.5, -0.4, 0.3), vect2 = (-1, 2.6, 4.3)  );\n"
    "TRIANGLE ( loc = (0.5, -1, -3.67394e-17), vect1 = (0.5, 2.2, 4.6), vect2 = (-0.5, 3, 4)  );\n"
    "TRIANGLE ( loc = (0.5, -1, -3.67394e-17), vect1 = (0.5, -0.4, 0.3), vect2 = (0.5, 2.2, 4.6)  "
    ");\n"
    "TRIANGLE ( loc = (1, -1.4, 0.3), vect1 = (1, 3.4, 3.7), vect2 = (-1.11022e-16, 2.6, 4.3)  );\n"
    "TRIANGLE ( loc = (1, -1.4, 0.3), vect1 = (0.5, 0.4, -0.3), vect2 = (1, 3.4, 3.7)  );\n"
    "END_BBOX\n";

// The box from (0, 0.5, -1) to (2, 3, 4) as twelve triangles, two for each face. The vectors vect1
// and vect2 are edges measured from loc, not corners: (0, 0.5, -1) plus (0, 2.5, 5) is the corner
// (0, 3, 4). Both triangles of a face share loc and a diagonal, so the vect2 of the first comes
// back as the vect1 of the second. The bounding group encloses all twelve.
const char* const qrt_group =
    "BEGIN_BBOX\n"
    "TRIANGLE ( loc = (0, 0.5, -1), vect1 = (0, 2.5, 0), vect2 = (0, 2.5, 5)  );\n"
    "TRIANGLE ( loc = (0, 0.5, -1), vect1 = (0, 2.5, 5), vect2 = (0, 0, 5)  );\n"
    "TRIANGLE ( loc = (2, 0.5, 4), vect1 = (0, 2.5, 0), vect2 = (0, 2.5, -5)  );\n"
    "TRIANGLE ( loc = (2, 0.5, 4), vect1 = (0, 2.5, -5), vect2 = (0, 0, -5)  );\n"
    "TRIANGLE ( loc = (0, 0.5, -1), vect1 = (0, 2.5, 0), vect2 = (2, 2.5, 0)  );\n"
    "TRIANGLE ( loc = (0, 0.5, -1), vect1 = (2, 2.5, 0), vect2 = (2, 0, 0)  );\n"
    "TRIANGLE ( loc = (2, 0.5, 4), vect1 = (0, 2.5, 0), vect2 = (-2, 2.5, 0)  );\n"
    "TRIANGLE ( loc = (2, 0.5, 4), vect1 = (-2, 2.5, 0), vect2 = (-2, 0, 0)  );\n"
    "TRIANGLE ( loc = (0, 0.5, -1), vect1 = (0, 0, 5), vect2 = (2, 0, 5)  );\n"
    "TRIANGLE ( loc = (0, 0.5, -1), vect1 = (2, 0, 5), vect2 = (2, 0, 0)  );\n"
    "TRIANGLE ( loc = (2, 3, -1), vect1 = (0, 0, 5), vect2 = (-2, 0, 5)  );\n"
    "TRIANGLE ( loc = (2, 3, -1), vect1 = (-2, 0, 5), vect2 = (-2, 0, 0)  );\n"
    "END_BBOX\n";

// The torus's mesh at resolution 2 by 2.
const char* const torus_qrt =
    "TRIANGLE ( loc = (3, 2, 3.5), vect1 = (-4, 4.44089e-16, -1), vect2 = (-4, 4.44089e-16, 0)  "
    ");\n"
    "TRIANGLE ( loc = (3, 2, 3.5), vect1 = (0, 0, -1), vect2 = (-4, 4.44089e-16, -1)  );\n"
    "TRIANGLE ( loc = (-1, 2, 3.5), vect1 = (4, -8.88178e-16, -1), vect2 = (4, -8.88178e-16, 0)  "
    ");\n"
    "TRIANGLE ( loc = (-1, 2, 3.5), vect1 = (0, 0, -1), vect2 = (4, -8.88178e-16, -1)  );\n"
    "TRIANGLE ( loc = (3, 2, 2.5), vect1 = (-4, 4.44089e-16, 1), vect2 = (-4, 4.44089e-16, 0)  );\n"
    "TRIANGLE ( loc = (3, 2, 2.5), vect1 = (0, 0, 1), vect2 = (-4, 4.44089e-16, 1)  );\n"
    "TRIANGLE ( loc = (-1, 2, 2.5), vect1 = (4, -8.88178e-16, 1), vect2 = (4, -8.88178e-16, 0)  "
    ");\n"
    "TRIANGLE ( loc = (-1, 2, 2.5), vect1 = (2.22045e-16, 0, 1), vect2 = (4, -8.88178e-16, 1)  "
    ");\n";

// No primitive has a second text, as none of these statements carries a surface name. The focal
// length is 35 / tan(half the angle): 35 / tan(22.5 degrees) = 84.4975. The aspect is written as 6
// / 7 of the camera's, so 1 becomes 0.857143, and the wide view shows a resolution of -3 by 0
// passing unchanged. A surface has its weights multiplied into the colour, as in 0.1 * (1, 0.5,
// 0.25) = (0.1, 0.05, 0.025), except for reflect, which stays a single number. Zero weights are
// written out, not skipped as in the other formats.
const std::vector<FormatCase> qrt_cases = {
    {viewpoint,
     "OBSERVER = (\n"
     "   loc = (1,5,1.5),\n"
     "   lookat = (0,0,0),\n"
     "   up = (0,0,1) )\n"
     "FOC_LENGTH = 84.4975\n"
     "DEFAULT (\n"
     "   aspect = 0.857143,\n"
     "   x_res = 64, y_res = 64 )\n"
     "FILE_NAME = qrt.tga\n"},
    {wide_viewpoint,
     "OBSERVER = (\n   loc = (1,5,1.5),\n   lookat = (0,0,0),\n   up = (0,0,1) )\n"
     "FOC_LENGTH = 96.1617\nDEFAULT (\n   aspect = 1.28571,\n"
     "   x_res = -3, y_res = 0 )\nFILE_NAME = qrt.tga\n"},
    {light_full, "LAMP ( loc = (1.5,-2,3), dist = 0, radius = 1, amb = (1,1,1) )\n"},
    {light_half, "LAMP ( loc = (1.5,-2,3), dist = 0, radius = 1, amb = (0.5,0.5,0.5) )\n"},
    {light_minus_two, "LAMP ( loc = (1.5,-2,3), dist = 0, radius = 1, amb = (-2,-2,-2) )\n"},
    {background, "SKY ( horiz = (0.1,0.5,1), zenith = (0.1,0.5,1), dither = 0 )\n"},
    {surface_full,
     "DEFAULT (\n"
     "   amb = (0.1,0.05,0.025),\n"
     "   diff = (0.6,0.3,0.15),\n"
     "   reflect = 0.4, sreflect = 45.2776,\n"
     "   mirror = (0.3,0.15,0.075),\n"
     "   trans = (0.5,0.25,0.125), index = 1.33,\n"
     "   dither = 0 )\n"},
    {surface_bare,
     "DEFAULT (\n"
     "   amb = (0.1,0.05,0.025),\n"
     "   diff = (0.6,0.3,0.15),\n"
     "   reflect = 0, sreflect = 100000,\n"
     "   mirror = (0,0,0),\n"
     "   trans = (0,0,0), index = 1,\n"
     "   dither = 0 )\n"},
    {polygon,
     "TRIANGLE ( loc = (0, 0, 0), vect1 = (1, 0, 0), vect2 = (1, 1, 0.5)  );\n"
     "TRIANGLE ( loc = (0, 0, 0), vect1 = (1, 1, 0.5), vect2 = (0, 1, 0.5)  );\n"},
    {patch, "TRIANGLE ( loc = (0, 0, 0), vect1 = (1, 0, 0), vect2 = (0, 1, 0.25)  );\n"},
    {cone, qrt_band},
    {box, qrt_group},
    {sphere, "sphere ( loc = (1, -2, 0.5), radius = 3 )\n"},
    {torus, torus_qrt},
};

// The patch entry also shows that corner normals are dropped: its triangle has only a corner and
// two edges.
TEST(Qrt, EveryStatement) { scenetest::expect_format_cases(SceneFormat::qrt, qrt_cases); }

TEST(Qrt, AZeroAngleGivesAnInfiniteFocalLength) {
    Camera c = scenetest::camera_along_y;
    // A zero angle makes the divisor exactly zero, and floating-point division then gives infinity
    // without ending the run. Nothing else in the statement depends on the angle: the aspect is
    // still 1.25 * 6 / 7 = 1.07143, and the resolution is unchanged.
    c.angle = 0;
    // The focal length divides by tan(0); "%g" writes the infinity.
    EXPECT_EQ(scenetest::viewpoint_text(SceneFormat::qrt, c),
              "OBSERVER = (\n   loc = (0,-5,0),\n   lookat = (0,0,0),\n   up = (0,0,1) )\n"
              "FOC_LENGTH = inf\nDEFAULT (\n   aspect = 1.07143,\n"
              "   x_res = 32, y_res = 24 )\nFILE_NAME = qrt.tga\n");
}

}  // namespace
