// POV-Ray 1.0: the whole text of each statement, the camera's vectors,
// and the cone built from a clipped quadric, whose ends the writer may
// exchange.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/format_cases.h"

namespace {

using namespace scenetest::statements;
using scenelib::Camera;
using scenetest::FormatCase;
using scenetest::scene_text;
using scenetest::SceneFormat;
using scenetest::Vec4;
using scenetest::viewpoint_text;
using scenetest::xyz_text;

// The clipped double cone: kept between z = 0.5 and z = 1, moved down by
// 0.5, stretched by 5 / 0.5, pitched onto (0, 0.6, 0.8) and moved to the
// base.  The axis has no x component, so the yaw is 0.
const char* const povray1_cone =
    "object {quadric{<1 1 -1><0 0 0><0 0 0>0}\n"
    "   clipped_by {\n"
    "      intersection {\n"
    "         plane { <0 0 -1> -0.5 }\n"
    "         plane { <0 0  1> 1 }\n"
    "         } }\n"
    "   translate <0 0 -0.5>\n"
    "   scale <1 1 10>\n"
    "   rotate <-36.8699 0 0>\n"
    "   translate <1 -1 0>\n";

// The torus's mesh at resolution 2 by 2.
const char* const torus_povray1 =
    "object { smooth_triangle { <3 2 3.5> <0 0 1> <-1 2 2.5> <-1.22465e-16 1.49976e-32 -1> <-1 2 "
    "3.5> <0 0 1> } }\n"
    "object { smooth_triangle { <3 2 3.5> <0 0 1> <3 2 2.5> <1.22465e-16 0 -1> <-1 2 2.5> "
    "<-1.22465e-16 1.49976e-32 -1> } }\n"
    "object { smooth_triangle { <-1 2 3.5> <0 0 1> <3 2 2.5> <1.22465e-16 -2.99952e-32 -1> <3 2 "
    "3.5> <0 0 1> } }\n"
    "object { smooth_triangle { <-1 2 3.5> <0 0 1> <-1 2 2.5> <-1.22465e-16 1.49976e-32 -1> <3 2 "
    "2.5> <1.22465e-16 -2.99952e-32 -1> } }\n"
    "object { smooth_triangle { <3 2 2.5> <1.22465e-16 0 -1> <-1 2 3.5> <2.44929e-16 -2.99952e-32 "
    "1> <-1 2 2.5> <-1.22465e-16 1.49976e-32 -1> } }\n"
    "object { smooth_triangle { <3 2 2.5> <1.22465e-16 0 -1> <3 2 3.5> <-2.44929e-16 0 1> <-1 2 "
    "3.5> <2.44929e-16 -2.99952e-32 1> } }\n"
    "object { smooth_triangle { <-1 2 2.5> <-1.22465e-16 1.49976e-32 -1> <3 2 3.5> <-2.44929e-16 "
    "5.99904e-32 1> <3 2 2.5> <1.22465e-16 -2.99952e-32 -1> } }\n"
    "object { smooth_triangle { <-1 2 2.5> <-1.22465e-16 1.49976e-32 -1> <-1 2 3.5> <2.44929e-16 "
    "-2.99952e-32 1> <3 2 3.5> <-2.44929e-16 5.99904e-32 1> } }\n";
// The same eight triangles, each with its own texture clause, because the mesh has no enclosing
// object to carry one. Two steps each way give four quads of two triangles; the corners lie at x =
// 1 + 2 or 1 - 2 and z = 3 + 0.5 or 3 - 0.5. Entries such as 1.22465e-16 are what sin(pi) leaves
// in double precision, so reordering the mesh arithmetic can change this text without moving the
// surface visibly.
const char* const torus_povray1_named =
    "object { smooth_triangle { <3 2 3.5> <0 0 1> <-1 2 2.5> <-1.22465e-16 1.49976e-32 -1> <-1 2 "
    "3.5> <0 0 1> } texture { ring } }\n"
    "object { smooth_triangle { <3 2 3.5> <0 0 1> <3 2 2.5> <1.22465e-16 0 -1> <-1 2 2.5> "
    "<-1.22465e-16 1.49976e-32 -1> } texture { ring } }\n"
    "object { smooth_triangle { <-1 2 3.5> <0 0 1> <3 2 2.5> <1.22465e-16 -2.99952e-32 -1> <3 2 "
    "3.5> <0 0 1> } texture { ring } }\n"
    "object { smooth_triangle { <-1 2 3.5> <0 0 1> <-1 2 2.5> <-1.22465e-16 1.49976e-32 -1> <3 2 "
    "2.5> <1.22465e-16 -2.99952e-32 -1> } texture { ring } }\n"
    "object { smooth_triangle { <3 2 2.5> <1.22465e-16 0 -1> <-1 2 3.5> <2.44929e-16 -2.99952e-32 "
    "1> <-1 2 2.5> <-1.22465e-16 1.49976e-32 -1> } texture { ring } }\n"
    "object { smooth_triangle { <3 2 2.5> <1.22465e-16 0 -1> <3 2 3.5> <-2.44929e-16 0 1> <-1 2 "
    "3.5> <2.44929e-16 -2.99952e-32 1> } texture { ring } }\n"
    "object { smooth_triangle { <-1 2 2.5> <-1.22465e-16 1.49976e-32 -1> <3 2 3.5> <-2.44929e-16 "
    "5.99904e-32 1> <3 2 2.5> <1.22465e-16 -2.99952e-32 -1> } texture { ring } }\n"
    "object { smooth_triangle { <-1 2 2.5> <-1.22465e-16 1.49976e-32 -1> <-1 2 3.5> <2.44929e-16 "
    "-2.99952e-32 1> <3 2 3.5> <-2.44929e-16 5.99904e-32 1> } texture { ring } }\n";

// The camera has no angle of its own: the field of view is in the length of its vectors. For an
// angle of 45, right and up are 2 * tan(22.5 degrees) = 0.828427 long at aspect 1, while direction
// is the unit vector from the eye, (-1, -5, -1.5) / 5.31507. An empty text means that the
// background writes nothing. A polygon is a fan about its first corner, so four corners give
// triangles 0 1 2 and 0 2 3. The phong_size 45.2776 equals ln(0.5) / ln(cos(10 degrees)), ten
// being twice the highlight angle of 5.
const std::vector<FormatCase> povray1_cases = {
    {viewpoint,
     "camera {\n"
     "  location <1 5 1.5>\n"
     "  direction <-0.188144 -0.940721 -0.282216>\n"
     "  right <0.81234 -0.162468 0>\n"
     "  up <-0.0458511 -0.229255 0.794752>\n"
     "  }\n"},
    {light_full, "object { light_source { <1.5 -2 3> color red 1 green 1 blue 1 }}\n"},
    {light_negative_zero, "object { light_source { <1.5 -2 3> color red 1 green 1 blue 1 }}\n"},
    {light_half, "object { light_source { <1.5 -2 3> color red 0.5 green 0.5 blue 0.5 }}\n"},
    {background, ""},
    {surface_full,
     "#declare txt042 = texture {\n"
     "   color red 1 green 0.5 blue 0.25 alpha 1.0\n"
     "   ambient 0.1\n"
     "   diffuse 0.6\n"
     "   phong 0.4 phong_size 45.2776\n"
     "   reflection 0.3\n"
     "   refraction 0.5 ior 1.33\n"
     "   }\n"},
    {surface_bare,
     "#declare txt042 = texture {\n"
     "   color red 1 green 0.5 blue 0.25\n"
     "   ambient 0.1\n"
     "   diffuse 0.6\n"
     "   }\n"},
    {polygon,
     "object { triangle { <0 0 0> <1 0 0> <1 1 0.5> } }\n"
     "object { triangle { <0 0 0> <1 1 0.5> <0 1 0.5> } }\n",
     "object { triangle { <0 0 0> <1 0 0> <1 1 0.5> } texture { floor } }\n"
     "object { triangle { <0 0 0> <1 1 0.5> <0 1 0.5> } texture { floor } }\n"},
    {patch,
     "object { smooth_triangle { <0 0 0> <0 0 1> <1 0 0> <0.6 0 0.8> <0 1 0.25> <0 0 0> } }\n",
     "object { smooth_triangle { <0 0 0> <0 0 1> <1 0 0> <0.6 0 0.8> <0 1 0.25> <0 0 0> } "
     "texture { skin } }\n"},
    {cone, std::string(povray1_cone) + "   }\n",
     std::string(povray1_cone) + "   texture { spire }   }\n"},
    {box, "object { box { <0 0.5 -1> <2 3 4> } }\n",
     "object { box { <0 0.5 -1> <2 3 4> } texture { crate } }\n"},
    {sphere, "object { sphere { <1 -2 0.5> 3 } }\n",
     "object { sphere { <1 -2 0.5> 3 } texture { ball } }\n"},
    {torus, torus_povray1, torus_povray1_named},
};

TEST(Povray1, EveryStatement) {
    scenetest::expect_format_cases(SceneFormat::povray1, povray1_cases);
}

TEST(Povray1, APatchOfOtherThanThreeCornersEndsTheRun) {
    // Unlike Polyray's message, this one does not contain the count.
    scenetest::expect_patch_count_ends_the_run(SceneFormat::povray1, 4,
                                               "Smooth triangles must have 3 vertices\n");
}

// --- The camera ------------------------------------------------------------

TEST(Povray1Viewpoint, TheCallersUpHoldsTheUpWritten) {
    Vec4 up;
    // The last argument brings back the camera's up as the writer left it. It is no longer the
    // vector passed in but the one perpendicular to the view and scaled by the field of view, so
    // code that reuses a camera after writing it sees the changed value.
    viewpoint_text(SceneFormat::povray1, scenetest::animation_camera, &up);
    EXPECT_EQ(xyz_text(up), "-0.0458511 -0.229255 0.794752");
    // w untouched.
    EXPECT_EQ(up.w, 0.0);
}

// Along an axis the factors can be read straight off: up is 2 long and right is 2.5, so the aspect
// of 1.25 stretches only right, and direction stays a unit vector.
TEST(Povray1Viewpoint, VectorsCarryFieldOfViewAndAspect) {
    // r = up x d = (-1, 0, 0) and up = d x r, whose y is 0 * -1 - 0 * 0,
    // a negative zero that "%g" writes as such.
    EXPECT_EQ(viewpoint_text(SceneFormat::povray1, scenetest::camera_along_y),
              "camera {\n  location <0 -5 0>\n  direction <0 1 0>\n  right <-2.5 0 0>\n"
              "  up <0 -0 2>\n  }\n");
}

TEST(Povray1Viewpoint, UpNeedNotBeUnit) {
    Camera long_up = scenetest::animation_camera;
    // Only the direction of up matters, since the cross product with the line of sight is
    // normalized before the field of view scales it. A length of 250 must therefore leave no trace
    // in the text.
    long_up.up = Vec4{0, 0, 250, 0};
    EXPECT_EQ(viewpoint_text(SceneFormat::povray1, long_up),
              viewpoint_text(SceneFormat::povray1, scenetest::animation_camera));
}

TEST(Povray1Viewpoint, DegenerateCamerasGiveZeroVectors) {
    const char* zero_camera =
        "camera {\n  location <1 2 3>\n  direction <0 0 0>\n  right <0 0 0>\n  up <0 0 0>\n  }\n";
    // The eye on the point looked at.
    const Camera on_target = {{1, 2, 3, 1}, {1, 2, 3, 1}, {0, 0, 1, 9}, 45, 1, 0.01, 64, 64};
    // Receives the up vector from each call below, so it shows that the zeros are stored in the
    // camera as well as written.
    Vec4 up;
    EXPECT_EQ(viewpoint_text(SceneFormat::povray1, on_target, &up), zero_camera);
    EXPECT_EQ(xyz_text(up), "0 0 0");
    // Only x, y and z are overwritten; the 9 given as w comes through.
    EXPECT_EQ(up.w, 9.0);

    // Up along the line of sight, or of no length: only d survives.
    const char* no_roll =
        "camera {\n  location <0 0 -5>\n  direction <0 0 1>\n  right <0 0 0>\n  up <0 0 0>\n  }\n";
    // The first up is parallel to the view direction (0, 0, 1) and the second is zero, so up x d
    // is zero for both. Normalizing must leave such a vector at zero, or NaN would appear in right
    // and up.
    for (const Vec4 up_in : {Vec4{0, 0, 3, 0}, Vec4{0, 0, 0, 0}}) {
        SCOPED_TRACE(xyz_text(up_in));
        const Camera c = {{0, 0, -5, 1}, {0, 0, 0, 1}, up_in, 45, 1, 0.01, 64, 64};
        EXPECT_EQ(viewpoint_text(SceneFormat::povray1, c, &up), no_roll);
        EXPECT_EQ(xyz_text(up), "0 0 0");
    }
}

// --- The surface -------------------------------------------------------------

TEST(Povray1Surface, NegativeTransmissionRefractsAndNegativeZerosLeaveLinesOut) {
    // A negative transmission is no transparency for the colour but still
    // refracts; negative zeros leave the optional lines out.
    EXPECT_EQ(
        scenetest::writer_text(SceneFormat::povray1,
                               [](scenetest::Writer& w) {
                                   // The arguments after diffuse are reflection, specular,
                                   // highlight angle, transmission and index. Negative zero
                                   // compares equal to zero, so a plain test against zero drops
                                   // the reflection and phong lines, whereas -0.5 is nonzero and
                                   // keeps its refraction line.
                                   w.surface({1, 0.5, 0.25, 9}, 0.1, 0.6, -0.0, -0.0, 0, -0.5, 1);
                               }),
        "#declare txt042 = texture {\n   color red 1 green 0.5 blue 0.25\n   ambient 0.1\n"
        "   diffuse 0.6\n   refraction -0.5 ior 1\n   }\n");
}

// --- The cone ----------------------------------------------------------------

std::string cone_text(Vec4 base, Vec4 apex, const char* name = nullptr) {
    // The writer works on this function's own copies, so an exchange of the ends is invisible to
    // the caller. Tests that look at the exchange use povray1_cone_text instead.
    return scene_text(
        SceneFormat::povray1, [&] { scenelib::write_cone(&base, &apex, 0); }, name);
}

// The text of a cone from the caller's own records, which the writer may
// exchange.
std::string povray1_cone_text(Vec4* base, Vec4* apex) {
    // The capture has to exist before anything is written and must still be alive when its text is
    // read.
    scenetest::SceneCapture capture;
    scenelib::set_output_format(SceneFormat::povray1);
    // Clears the surface name, so that no texture clause can appear from a name set earlier.
    scenelib::set_surface_name(nullptr);
    scenelib::write_cone(base, apex, 0);
    return capture.text();
}

TEST(WriteConePovray1, ANarrowerApexExchangesTheCallersRecords) {
    Vec4 b{0, 0, 0, 2};
    Vec4 a{0, 0, 3, 1};
    // The call must come before the checks on b and a, which read what it left in them. On the
    // double cone x^2 + y^2 = z^2 the radius equals z, so radii 1 and 2 become the clipping planes
    // z = 1 and z = 2. That slice is 1 high and the axis is 3 long, hence the z scale of 3 / (2 -
    // 1) = 3.
    const std::string text = povray1_cone_text(&b, &a);
    // Built from the exchanged pair: the base at (0, 0, 3) with radius 1,
    // the axis down -z, so the yaw is 180 degrees; the pitch asin(0) * -180
    // is written "-0".
    EXPECT_EQ(text,
              "object {quadric{<1 1 -1><0 0 0><0 0 0>0}\n"
              "   clipped_by {\n"
              "      intersection {\n"
              "         plane { <0 0 -1> -1 }\n"
              "         plane { <0 0  1> 2 }\n"
              "         } }\n"
              "   translate <0 0 -1>\n"
              "   scale <1 1 3>\n"
              "   rotate <-0 180 0>\n"
              "   translate <0 0 3>\n"
              "   }\n");
    // Position and radius change places together: b now holds the narrow end at z = 3 and a the
    // wide end at z = 0.
    EXPECT_EQ(b.z, 3);
    EXPECT_EQ(b.w, 1);
    EXPECT_EQ(a.z, 0);
    EXPECT_EQ(a.w, 2);
}

TEST(WriteConePovray1, AWiderApexIsNotExchanged) {
    // The base is already the narrower end, so the slice and scale match the exchanged case, but
    // the axis runs up +z: the yaw is 0 and the cone starts at the origin.
    Vec4 b{0, 0, 0, 1};
    Vec4 a{0, 0, 3, 2};
    const std::string text = povray1_cone_text(&b, &a);
    EXPECT_EQ(text,
              "object {quadric{<1 1 -1><0 0 0><0 0 0>0}\n"
              "   clipped_by {\n"
              "      intersection {\n"
              "         plane { <0 0 -1> -1 }\n"
              "         plane { <0 0  1> 2 }\n"
              "         } }\n"
              "   translate <0 0 -1>\n"
              "   scale <1 1 3>\n"
              "   rotate <-0 0 0>\n"
              "   translate <0 0 0>\n"
              "   }\n");
    EXPECT_EQ(b.w, 1);
    EXPECT_EQ(a.w, 2);
}

TEST(WriteConePovray1, AShortAxisIsSkippedButTheExchangeStays) {
    Vec4 b{5, 5, 5, 2};
    Vec4 a{5, 5, 5 + 1e-6, 1};
    // The axis is only about 1e-6 long, too short to give a direction, so nothing is written. The
    // radii still change places, which shows that the exchange happens before the length is
    // tested. Moving the test ahead of it would change what callers see.
    EXPECT_EQ(povray1_cone_text(&b, &a), "");
    EXPECT_EQ(b.w, 1);
    EXPECT_EQ(a.w, 2);
}

// One cylinder with its expected text. The w of each end is its radius, and what labels the case
// when the comparison fails.
struct CylinderCase {
    const char* what;
    Vec4 base, apex;
    const char* text;
};

// The unit cylinder x^2 + y^2 = 1 is kept between z = 0 and z = 1, then
// scaled to the base radius and the axis length, turned and moved.
const CylinderCase cylinder_cases[] = {
    {"along +y: pitch -90 and the yaw 0, not the NaN of 0 / 0",
     {-1.5, -2.5, 0, 0.4},
     {-1.5, 0.5, 0, 0.4},
     "object {quadric{<1 1 0><0 0 0><0 0 0>-1}\n"
     "   clipped_by {\n"
     "      intersection {\n"
     "         plane { <0 0 -1> 0 }\n"
     "         plane { <0 0  1> 1 }\n"
     "         } }\n"
     "   scale <0.4 0.4 3>\n"
     "   rotate <-90 0 0>\n"
     "   translate <-1.5 -2.5 0>\n"
     "   texture { spire }   }\n"},
    {"along -y: pitch 90",
     {0, 0, 0, 1},
     {0, -2, 0, 1},
     "object {quadric{<1 1 0><0 0 0><0 0 0>-1}\n"
     "   clipped_by {\n"
     "      intersection {\n"
     "         plane { <0 0 -1> 0 }\n"
     "         plane { <0 0  1> 1 }\n"
     "         } }\n"
     "   scale <1 1 2>\n"
     "   rotate <90 0 0>\n"
     "   translate <0 0 0>\n"
     "   texture { spire }   }\n"},
    {"radii within 1e-6 are a cylinder of the base radius, and -x yaws negative",
     {3, -1, 0, 0.5},
     {1, -1, 0, 0.5000005},
     "object {quadric{<1 1 0><0 0 0><0 0 0>-1}\n"
     "   clipped_by {\n"
     "      intersection {\n"
     "         plane { <0 0 -1> 0 }\n"
     "         plane { <0 0  1> 1 }\n"
     "         } }\n"
     "   scale <0.5 0.5 2>\n"
     "   rotate <-0 -90 0>\n"
     "   translate <3 -1 0>\n"
     "   texture { spire }   }\n"},
};

TEST(WriteConePovray1, Cylinders) {
    for (const CylinderCase& c : cylinder_cases) {
        // The name given here is the reason every expected text ends in a spire texture. In the
        // last case the radii differ by 5e-7, below the limit of 1e-6, so the quadric is <1 1 0>
        // with constant -1 and not the cone's <1 1 -1> with 0. The pitch is -asin(y / length): a
        // run of +3 over a length of 3 gives -90.
        EXPECT_EQ(cone_text(c.base, c.apex, "spire"), c.text) << c.what;
    }
}

TEST(WriteConePovray1, AnInfiniteApexRadiusIsWrittenAsItIs) {
    const double inf = std::numeric_limits<double>::infinity();
    // The apex counts as wider, so the ends are not exchanged. The z scale is 1 / (inf - 1) = 0,
    // which flattens the shape, and "%g" writes the clipping plane as inf. No range check steps
    // in.
    EXPECT_EQ(cone_text(Vec4{0, 0, 0, 1}, Vec4{0, 0, 1, inf}, "spire"),
              "object {quadric{<1 1 -1><0 0 0><0 0 0>0}\n"
              "   clipped_by {\n"
              "      intersection {\n"
              "         plane { <0 0 -1> -1 }\n"
              "         plane { <0 0  1> inf }\n"
              "         } }\n"
              "   translate <0 0 -1>\n"
              "   scale <1 1 0>\n"
              "   rotate <-0 0 0>\n"
              "   translate <0 0 0>\n"
              "   texture { spire }   }\n");
}

}  // namespace
