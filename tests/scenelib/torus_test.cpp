/*
 * Checks write_torus, torus_point and torus_mesh in two ways. The first tests compare the written
 * text, the caller's normal and the exit of a child process with fixed expectations, including
 * zero and NaN axes. The later ones read the NFF triangles back through printed_ring and test them
 * as geometry against the centre line of the tube and the tangents of torus_point. The mesh
 * resolution is set apart from the write call, so a test that counts or compares triangles sets it
 * before writing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "scenelib/internal/shapes.h"
#include "support/mesh_text.h"
#include "support/scene_capture.h"

using scenelib::Mat4;
using scenelib::SceneFormat;
using scenelib::Vec4;
using scenetest::count_of;
using scenetest::derivative;
using scenetest::dot;
using scenetest::expect_perpendicular;
using scenetest::expect_triangles_face_their_normals;
using scenetest::expect_unit;
using scenetest::for_each_corner;
using scenetest::length;
using scenetest::nff_triangles;
using scenetest::printed_relative_error;
using scenetest::PrintedTriangle;
using scenetest::scene_text;
using vecmath::vec_difference;
using vecmath::vec_scaled;
using vecmath::vec_sum;
using vecmath::vec_transformed;

namespace {

constexpr double pi = 3.141592653589793;

// The caller's normal goes through by pointer, so whatever write_torus does to it can still be
// seen after the text is returned.
std::string torus_text(SceneFormat format, const Vec4& center, Vec4* normal, double major,
                       double minor, int approximate, const char* name = nullptr) {
    return scene_text(
        format,
        [&] {
            scenelib::write_torus(&center, normal, major, minor,
                                  static_cast<std::int16_t>(approximate));
        },
        name);
}

TEST(WriteTorus, TheMeshMakesTheCallersNormalUnitAndTheStatementsDoNot) {
    scenelib::set_mesh_resolution(2, 2);
    const Vec4 center{1, 2, 3, 1};
    struct Case {
        SceneFormat format;
        int approximate;
        Vec4 after;
    };
    // With approximate 0, nff and none still scale the normal, since they take the mesh path
    // anyway; polyray and an unknown code do so only when approximate is 1.
    const Case cases[] = {
        {SceneFormat::nff, 0, {0, 0, 1, 7}},
        {SceneFormat::none, 0, {0, 0, 1, 7}},
        {SceneFormat::polyray, 1, {0, 0, 1, 7}},
        {SceneFormat::polyray, 0, {0, 0, 5, 7}},
        {SceneFormat::rayshade, 0, {0, 0, 5, 7}},
        {static_cast<SceneFormat>(scenetest::first_unknown_code()), 0, {0, 0, 5, 7}},
        {static_cast<SceneFormat>(scenetest::first_unknown_code()), 1, {0, 0, 1, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.format) << ", " << c.approximate);
        // Length 5 tells a scaled normal (z becomes 5 / 5 = 1) from an untouched one, and w = 7
        // shows that scaling leaves the fourth component alone.
        Vec4 normal{0, 0, 5, 7};
        // The text is dropped; the call is made for its effect on normal.
        torus_text(c.format, center, &normal, 2, 0.5, c.approximate);
        EXPECT_EQ(normal.x, c.after.x);
        EXPECT_EQ(normal.y, c.after.y);
        EXPECT_EQ(normal.z, c.after.z);
        EXPECT_EQ(normal.w, c.after.w);
    }
}

TEST(WriteTorus, ApproximationReplacesTheStatementWith2UvPatches) {
    const Vec4 center{0, 0, 0, 1};
    for (int u : {1, 4, 5}) {
        scenelib::set_mesh_resolution(static_cast<std::int16_t>(u), 3);
        Vec4 normal{0, 1, 0, 0};
        const std::string text =
            torus_text(SceneFormat::polyray, center, &normal, 2, 0.5, 1, "ring");
        // Each of the u by 3 cells gives two triangles: 6, 24 and 30 patches for u = 1, 4 and 5.
        EXPECT_EQ(count_of(text, "object { patch "), std::size_t(2 * u * 3));
        EXPECT_EQ(count_of(text, " ring }\n"), std::size_t(2 * u * 3));
        // This count works only because the surface name, ring, does not itself contain the word
        // torus.
        EXPECT_EQ(count_of(text, "torus"), 0u);
    }
}

TEST(WriteTorus, FirstPatchesAboutTheZAxis) {
    // The frame is the identity: the first cell runs from the top of the
    // tube at sweep angle 0 to the outer equator at a quarter sweep.
    scenelib::set_mesh_resolution(4, 4);
    Vec4 normal{0, 0, 1, 0};
    const std::string text = torus_text(SceneFormat::nff, Vec4{0, 0, 0, 1}, &normal, 2, 0.5, 1);
    // The tiny numbers are what cos(pi/2) leaves in doubles, 6.12323e-17, times a radius: 2.5
    // gives 1.53081e-16, 2 gives 1.22465e-16 and 0.5 gives 3.06162e-17. Evaluating the angles in
    // another way could change this text.
    const std::string first_two =
        "pp 3\n"
        "2 0 0.5 0 0 1\n"
        "1.53081e-16 2.5 3.06162e-17 6.12323e-17 1 6.12323e-17\n"
        "1.22465e-16 2 0.5 0 0 1\n"
        "pp 3\n"
        "2 0 0.5 0 0 1\n"
        "2.5 0 3.06162e-17 1 0 6.12323e-17\n"
        "1.53081e-16 2.5 3.06162e-17 6.12323e-17 1 6.12323e-17\n";
    EXPECT_EQ(text.substr(0, first_two.size()), first_two);
    // 4 by 4 cells of two triangles each make 32.
    EXPECT_EQ(count_of(text, "pp 3\n"), 32u);
}

TEST(TorusPoint, OnTheAxisTheNormalIsZero) {
    // Radii 1 and 1: at the inner equator the point lies on the axis.
    Mat4 identity;
    scenelib::mat_identity(&identity);
    Vec4 position, normal;
    // The distance from the axis is major + minor * sin(a) = 1 + 1 * (-1) = 0, exactly. The height
    // is cos(3 pi / 2), which rounds to a tiny nonzero value, so z alone gets a tolerance.
    scenelib::torus_point(&identity, 3 * pi / 2, 0.4, 1, 1, &position, &normal);
    EXPECT_EQ(position.x, 0.0);
    EXPECT_EQ(position.y, 0.0);
    EXPECT_NEAR(position.z, 0.0, 1e-15);
    EXPECT_EQ(position.w, 1.0);
    EXPECT_EQ(normal.x, 0.0);
    EXPECT_EQ(normal.y, 0.0);
    EXPECT_EQ(normal.z, 0.0);
}

TEST(WriteTorus, ZeroAxisEndsTheRunWhereTheMeshIsUsed) {
    struct Case {
        SceneFormat format;
        int approximate;
    };
    for (const Case& c :
         {Case{SceneFormat::nff, 0}, Case{SceneFormat::none, 0}, Case{SceneFormat::polyray, 1},
          Case{static_cast<SceneFormat>(scenetest::first_unknown_code()), 1},
          Case{SceneFormat::povray2, 0}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.format) << ", " << c.approximate);
        // Each case runs in a child because a bad axis ends the whole process, which would take
        // the test program with it.
        const scenetest::ChildResult result = scenetest::run_in_child([c] {
            scenelib::set_output_format(c.format);
            scenelib::set_surface_name("ring");
            // Short but not exactly zero: the axis is refused for being below a small length, not
            // only for being 0.
            Vec4 normal{0, 0, 0.5e-8, 0};
            const Vec4 center{1, 2, 3, 1};
            scenelib::write_torus(&center, &normal, 2, 0.5,
                                  static_cast<std::int16_t>(c.approximate));
        });
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.stderr_text, "Bad torus normal\n");
        // The axis is refused before any output, so no partial torus is left on the stream.
        EXPECT_EQ(result.stream_text, "");
    }
}

// The native statements write a zero axis as given (their files show it);
// an unknown code writes nothing and goes on.
TEST(WriteTorus, ZeroAxisWithAnUnknownCode) {
    const Vec4 center{1, 2, 3, 1};
    Vec4 normal{0, 0, 0, 0};
    const scenetest::ChildResult result = scenetest::run_in_child([&] {
        scenelib::set_output_format(static_cast<std::int16_t>(-1));
        scenelib::write_torus(&center, &normal, 2, 0.5, 0);
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.stream_text, "");
    EXPECT_EQ(result.stderr_text, "");
}

// A comparison with NaN is false, so the check for a too short axis does not stop it.
TEST(WriteTorus, NanAxisPassesTheTestAndIsWrittenAsItIs) {
    scenelib::set_mesh_resolution(1, 1);
    Vec4 normal{std::numeric_limits<double>::quiet_NaN(), 0, 1, 0};
    const std::string text = torus_text(SceneFormat::nff, Vec4{0, 0, 0, 1}, &normal, 2, 0.5, 0);
    EXPECT_EQ(count_of(text, "pp 3\n"), 2u);
    // One cell gives 2 triangles of 3 corners, each with 3 position and 3 normal numbers: 2 * 3 *
    // 6 = 36, so no finite number is printed.
    EXPECT_EQ(count_of(text, "nan"), 36u);
}

// --- The mesh as geometry, read back from its text -----------------------

struct RingCase {
    Vec4 center, axis;
    double major, minor;
};

// The axes need not be unit. Each major radius exceeds its minor one, so no corner reaches the
// axis, where the normal would be zero and nearest_on_centre_line would divide by zero.
const RingCase ring_cases[] = {
    {{0.5, -1, 2, 1}, {1, 2, 2, 0}, 2, 0.5},
    // Down -z the frame is a half turn about x: the same surface.
    {{0, 0, 0, 1}, {0, 0, -1, 0}, 3, 1},
    {{1, -2, 0.5, 1}, {-1, 0.5, 3, 0}, 1.5, 1},
};

// The 6 by 5 set here must match the 6, 5 given to torus_mesh, since the text and the mesh are
// meant to be the same triangles.
std::vector<PrintedTriangle> printed_ring(const RingCase& c) {
    scenelib::set_mesh_resolution(6, 5);
    // A copy, because writing the mesh normalises the axis it is given and ring_cases is shared
    // and const.
    Vec4 normal = c.axis;
    return scenetest::text_and_mesh(
        nff_triangles(torus_text(SceneFormat::nff, c.center, &normal, c.major, c.minor, 1)),
        scenelib::torus_mesh(c.center, c.axis, c.major, c.minor, 6, 5));
}

Vec4 unit_axis(const RingCase& c) {
    Vec4 axis = c.axis;
    scenelib::vec_normalize(&axis);
    return axis;
}

// The point of the tube's centre line nearest p: at the major radius from
// the centre, in the plane of the ring.
Vec4 nearest_on_centre_line(const RingCase& c, const Vec4& p) {
    // Takes away the part of d along the axis and stretches the rest to the major radius. With the
    // centre at the origin, axis z and major 2, p = (2.5, 0, 0.3) leaves (2.5, 0, 0), which times
    // 2 / 2.5 gives (2, 0, 0).
    const Vec4 axis = unit_axis(c);
    const Vec4 d = vec_difference(p, c.center);
    const Vec4 in_plane = vec_difference(d, vec_scaled(dot(d, axis), axis));
    return vec_sum(c.center, vec_scaled(c.major / length(in_plane), in_plane));
}

TEST(WriteTorusMesh, EveryCornerLiesOnTheTorus) {
    for (const RingCase& c : ring_cases) {
        SCOPED_TRACE(testing::Message() << c.major << ", " << c.minor);
        for_each_corner(printed_ring(c), [&](const Vec4& p, const Vec4&) {
            // The distance from the centre line, less the minor radius,
            // changes by at most as much as the point moves.
            EXPECT_NEAR(length(vec_difference(p, nearest_on_centre_line(c, p))), c.minor,
                        printed_relative_error * length(p) + 1e-12);
        });
    }
}

TEST(WriteTorusMesh, EveryCornerNormalIsUnitOutwardAndPerpendicularToTheSurface) {
    for (const RingCase& c : ring_cases) {
        SCOPED_TRACE(testing::Message() << c.major << ", " << c.minor);
        const Vec4 axis = unit_axis(c);
        Mat4 to_local, frame;
        scenelib::mat_direction_frame(&to_local, &frame, &c.center, &axis);
        // The surface as a function of its two angles, without the rounding of printed text, so
        // that it can be differentiated numerically.
        const auto point_at = [&](double a, double b) {
            Vec4 p, n;
            scenelib::torus_point(&frame, a, b, c.major, c.minor, &p, &n);
            return p;
        };
        for_each_corner(printed_ring(c), [&](const Vec4& p, const Vec4& n) {
            expect_unit(n);
            // The step from the centre line to the corner points straight out of the tube, so a
            // positive product rules out a normal that is perpendicular but turned inward.
            EXPECT_GT(dot(n, vec_difference(p, nearest_on_centre_line(c, p))), 0.0);
            // The tube angle a and the sweep angle b of the point, in the
            // torus's own frame.
            const Vec4 q = vec_transformed(p, to_local);
            // Undoes torus_point: the distance from the axis is major + minor * sin(a) and the
            // height is minor * cos(a). For radii 2 and 0.5, q = (2.5, 0, 0) gives b = 0 and a =
            // atan2(0.5, 0) = pi / 2, the outer equator.
            const double b = std::atan2(q.y, q.x);
            const double a = std::atan2(std::hypot(q.x, q.y) - c.major, q.z);
            // Varying one angle at a time gives the tangents round the tube and along the sweep; a
            // normal perpendicular to both is perpendicular to the surface.
            expect_perpendicular(n, derivative([&](double s) { return point_at(s, b); }, a));
            expect_perpendicular(n, derivative([&](double s) { return point_at(a, s); }, b));
        });
    }
}

// Compares the corner order with the normals only; that the normals point outward is established
// by the test above, and the two together give the claim in the name.
TEST(WriteTorusMesh, TrianglesRunCounterclockwiseSeenFromOutside) {
    for (const RingCase& c : ring_cases) {
        SCOPED_TRACE(testing::Message() << c.major << ", " << c.minor);
        expect_triangles_face_their_normals(printed_ring(c));
    }
}

}  // namespace
