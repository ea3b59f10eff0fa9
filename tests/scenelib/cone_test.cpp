#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/mesh_text.h"
#include "support/scene_capture.h"

using scenelib::SceneFormat;
using scenelib::Vec4;
using scenetest::count_of;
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
using vecmath::vec_cross;
using vecmath::vec_difference;
using vecmath::vec_scaled;

namespace {

std::string cone_text(SceneFormat format, Vec4 base, Vec4 apex, int approximate,
                      const char* name = nullptr) {
    return scene_text(
        format, [&] { scenelib::write_cone(&base, &apex, static_cast<std::int16_t>(approximate)); },
        name);
}

// A truncated cone widening from the base (radius 0.5) to the apex
// (radius 1) along the axis (0, 3, 4), of length 5.
const Vec4 base{1, -1, 0, 0.5};
const Vec4 apex{1, 2, 4, 1};

TEST(WriteCone, UnknownCodesWriteNothing) {
    for (int code : {scenetest::first_unknown_code(), -1}) {
        for (int approximate : {0, 1}) {
            scenetest::SceneCapture capture;
            scenelib::set_output_format(static_cast<std::int16_t>(code));
            Vec4 b = base, a = apex;
            scenelib::write_cone(&b, &a, static_cast<std::int16_t>(approximate));
            EXPECT_EQ(capture.text(), "") << code;
        }
    }
}

TEST(WriteCone, ApproximationReplacesTheStatementWith4uPatches) {
    for (int u : {1, 4, 7}) {
        scenelib::set_mesh_resolution(static_cast<std::int16_t>(u), 1);
        const std::string text = cone_text(SceneFormat::polyray, base, apex, 1, "spire");
        EXPECT_EQ(count_of(text, "object { patch "), std::size_t(4 * u));
        EXPECT_EQ(count_of(text, " spire }\n"), std::size_t(4 * u));
        EXPECT_EQ(count_of(text, "cone"), 0u);
    }
    scenelib::set_mesh_resolution(3, 3);
    EXPECT_EQ(cone_text(SceneFormat::none, base, apex, 1), "");
    EXPECT_EQ(cone_text(SceneFormat::none, base, apex, 0), "");
}

TEST(WriteCone, FirstPatchesOfTheBandAlongZ) {
    // Along z the cross product with z vanishes and the radial direction
    // comes from x instead: (0, d.z, -d.y) = (0, 2, -0), made unit.  The
    // first patch is (B, A', A) with the radial normal at B and A.
    scenelib::set_mesh_resolution(2, 1);
    const std::string text = cone_text(SceneFormat::nff, Vec4{0, 0, 0, 1}, Vec4{0, 0, 2, 0.5}, 1);
    const std::string first_two =
        "pp 3\n"
        "0 1 0 0 1 -0\n"
        "-0.5 3.06162e-17 2 -1 6.12323e-17 0\n"
        "0 0.5 2 0 1 -0\n"
        "pp 3\n"
        "0 1 0 0 1 -0\n"
        "-1 6.12323e-17 0 -1 6.12323e-17 0\n"
        "-0.5 3.06162e-17 2 -1 6.12323e-17 0\n";
    EXPECT_EQ(text.substr(0, first_two.size()), first_two);
    EXPECT_EQ(count_of(text, "pp 3\n"), 8u);
}

TEST(WriteCone, PointedConeKeepsItsPinchedTrianglesOnlyWhereNormalsAreWritten) {
    scenelib::set_mesh_resolution(2, 1);
    const Vec4 tip{0, 0, 0, 0};
    const Vec4 top{0, 0, 2, 1};
    // The second triangle of each step has both base corners at the tip.
    const std::string nff = cone_text(SceneFormat::nff, tip, top, 1);
    EXPECT_EQ(count_of(nff, "pp 3\n"), 8u);
    EXPECT_EQ(nff.substr(nff.find("pp 3\n", 1)),
              "pp 3\n"
              "0 0 0 0 1 -0\n"
              "0 0 0 -1 6.12323e-17 0\n"
              "-1 6.12323e-17 2 -1 6.12323e-17 0\n"
              "pp 3\n"
              "0 0 0 -1 6.12323e-17 0\n"
              "-1.22465e-16 -1 2 -1.22465e-16 -1 0\n"
              "-1 6.12323e-17 2 -1 6.12323e-17 0\n"
              "pp 3\n"
              "0 0 0 -1 6.12323e-17 0\n"
              "0 0 0 -1.22465e-16 -1 0\n"
              "-1.22465e-16 -1 2 -1.22465e-16 -1 0\n"
              "pp 3\n"
              "0 0 0 -1.22465e-16 -1 0\n"
              "1 -1.83697e-16 2 1 -1.83697e-16 0\n"
              "-1.22465e-16 -1 2 -1.22465e-16 -1 0\n"
              "pp 3\n"
              "0 0 0 -1.22465e-16 -1 0\n"
              "0 0 0 1 -1.83697e-16 0\n"
              "1 -1.83697e-16 2 1 -1.83697e-16 0\n"
              "pp 3\n"
              "0 0 0 1 -1.83697e-16 0\n"
              "2.44929e-16 1 2 2.44929e-16 1 0\n"
              "1 -1.83697e-16 2 1 -1.83697e-16 0\n"
              "pp 3\n"
              "0 0 0 1 -1.83697e-16 0\n"
              "0 0 0 2.44929e-16 1 0\n"
              "2.44929e-16 1 2 2.44929e-16 1 0\n");
    const std::string qrt = cone_text(SceneFormat::qrt, tip, top, 1);
    EXPECT_EQ(count_of(qrt, "TRIANGLE"), 4u);
    EXPECT_EQ(count_of(qrt, "loc = (0, 0, 0)"), 4u);
}

TEST(WriteCone, BaseAndApexAtOnePointStillWriteTheBand) {
    // Every corner at the point and every normal zero: the radial
    // direction falls back to (0, d.z, -d.y) = (0, 0, -0), which a turn
    // about the zero axis leaves zero.
    scenelib::set_mesh_resolution(1, 1);
    const Vec4 p{1, 2, 3, 0.5};
    EXPECT_EQ(
        cone_text(SceneFormat::polyray, p, p, 1),
        "object { patch <1, 2, 3>, <0, 0, -0>, <1, 2, 3>, <0, 0, 0>, <1, 2, 3>, <0, 0, -0> }\n"
        "object { patch <1, 2, 3>, <0, 0, -0>, <1, 2, 3>, <0, 0, 0>, <1, 2, 3>, <0, 0, 0> }\n"
        "object { patch <1, 2, 3>, <0, 0, 0>, <1, 2, 3>, <0, 0, 0>, <1, 2, 3>, <0, 0, 0> }\n"
        "object { patch <1, 2, 3>, <0, 0, 0>, <1, 2, 3>, <0, 0, 0>, <1, 2, 3>, <0, 0, 0> }\n");
    EXPECT_EQ(cone_text(SceneFormat::qrt, p, p, 0), "BEGIN_BBOX\nEND_BBOX\n");
}

TEST(WriteCone, NonFiniteInputNeitherCrashesNorLoops) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Vec4 odd[][2] = {
        {{nan, 0, 0, 1}, {0, 0, 1, 1}},
        {{0, 0, 0, 1}, {0, inf, 1, 2}},
        {{0, 0, 0, nan}, {0, 0, 1, 1}},
        {{0, 0, 0, 1}, {0, 0, 1, inf}},
    };
    scenelib::set_mesh_resolution(2, 2);
    for (const auto& pair : odd) {
        for (SceneFormat format : {SceneFormat::povray1, SceneFormat::qrt, SceneFormat::nff}) {
            const std::string text = cone_text(format, pair[0], pair[1], 0);
            EXPECT_LT(text.size(), 4096u);
        }
        EXPECT_EQ(count_of(cone_text(SceneFormat::polyray, pair[0], pair[1], 1), "patch"), 8u);
    }
    // POV-Ray 1.0's text of an infinite radius is in formats/povray1_test.cpp.
}

// --- The band as geometry, read back from its text -----------------------

struct BandCase {
    const char* what;
    Vec4 base, apex;
};

const BandCase band_cases[] = {
    {"tilted, narrowing", {0.5, -1, 2, 0.75}, {-1, 1.5, 3, 0.25}},
    {"a cylinder along z: the radial direction from x", {0, 0, 0, 1}, {0, 0, 3, 1}},
    {"along -y, narrowing", {1, 2, 3, 2}, {1, -2, 3, 0.5}},
    {"tilted, pointed at the base", {0.5, 0, -1, 0}, {-1, 2, 1, 1.5}},
};

// The band's frame: the unit axis from the base to the apex and its length.
struct Axis {
    Vec4 direction;
    double length;
};
Axis axis_of(const BandCase& c) {
    Axis axis{vec_difference(c.apex, c.base), 0};
    axis.length = scenelib::vec_normalize(&axis.direction);
    return axis;
}

// The part of p - base that is off the axis.
Vec4 off_axis(const BandCase& c, const Axis& axis, const Vec4& p) {
    const Vec4 from_base = vec_difference(p, c.base);
    return vec_difference(from_base, vec_scaled(dot(from_base, axis.direction), axis.direction));
}

std::vector<PrintedTriangle> printed_band(const BandCase& c) {
    scenelib::set_mesh_resolution(5, 2);
    return scenetest::text_and_mesh(nff_triangles(cone_text(SceneFormat::nff, c.base, c.apex, 1)),
                                    scenelib::cone_mesh(c.base, c.apex, 5, 2));
}

TEST(WriteConeMesh, EveryCornerLiesOnTheConeBetweenItsEnds) {
    for (const BandCase& c : band_cases) {
        SCOPED_TRACE(c.what);
        const Axis axis = axis_of(c);
        // The distance from the axis grows linearly along it; this measure
        // of the distance from the surface changes by at most `slope` times
        // a move of the point.
        const double widening = (c.apex.w - c.base.w) / axis.length;
        const double slope = std::sqrt(1 + widening * widening);
        for_each_corner(printed_band(c), [&](const Vec4& p, const Vec4&) {
            const double tolerance = slope * printed_relative_error * length(p) + 1e-12;
            const double along = dot(vec_difference(p, c.base), axis.direction);
            EXPECT_NEAR(length(off_axis(c, axis, p)), c.base.w + widening * along, tolerance);
            EXPECT_GE(along, -tolerance);
            EXPECT_LE(along, axis.length + tolerance);
        });
    }
}

// The normals are the radial directions, perpendicular to the axis and not
// tilted toward the apex, so they are perpendicular to the surface's
// tangent around the axis, and to the one along it only on a cylinder.  A
// pointed cone has no normal at its tip; the one written there is the
// radial direction of its edge, and only its length is held.
TEST(WriteConeMesh, EveryCornerNormalIsUnitRadialAndOutward) {
    for (const BandCase& c : band_cases) {
        SCOPED_TRACE(c.what);
        const Axis axis = axis_of(c);
        for_each_corner(printed_band(c), [&](const Vec4& p, const Vec4& n) {
            const Vec4 radial = off_axis(c, axis, p);
            expect_unit(n);
            expect_perpendicular(n, axis.direction);
            if (length(radial) < 1e-9) return;
            expect_perpendicular(n, vec_cross(axis.direction, radial));
            EXPECT_GT(dot(n, radial), 0.0);
        });
    }
}

TEST(WriteConeMesh, TrianglesRunCounterclockwiseSeenFromOutside) {
    for (const BandCase& c : band_cases) {
        SCOPED_TRACE(c.what);
        expect_triangles_face_their_normals(printed_band(c));
    }
}

}  // namespace
