/*
 * Checks write_sphere both as a single sphere statement and, with the approximate flag, as a mesh
 * made by pushing the six faces of a cube onto the sphere. The first tests compare exact text; the
 * later ones read the nff text back as triangles and check positions, normals, winding and shared
 * corners. The mesh resolution is module-wide, so tests that build a mesh set it first. Running
 * out of memory ends the process, so that case runs in a child.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/mesh_text.h"
#include "support/scene_capture.h"

using scenelib::SceneFormat;
using scenelib::Vec4;
using scenetest::address_sanitizer;
using scenetest::count_of;
using scenetest::dot;
using scenetest::expect_triangles_face_their_normals;
using scenetest::expect_unit;
using scenetest::for_each_corner;
using scenetest::length;
using scenetest::nff_corners;
using scenetest::nff_triangles;
using scenetest::perpendicular_tolerance;
using scenetest::printed_relative_error;
using scenetest::PrintedTriangle;
using scenetest::scene_text;
using scenetest::TextCorner;
using scenetest::unit;
using vecmath::vec_cross;
using vecmath::vec_difference;

namespace {

// A sphere travels in one Vec4: the centre in x, y and z, the radius in w.
const Vec4 ball{1, -2, 0.5, 3};

std::string sphere_text(SceneFormat format, const Vec4& sphere, int approximate,
                        const char* name = nullptr) {
    return scene_text(
        format, [&] { scenelib::write_sphere(&sphere, static_cast<std::int16_t>(approximate)); },
        name);
}

TEST(WriteSphere, FormatNoneAndUnknownCodesWriteNothing) {
    scenelib::set_mesh_resolution(2, 2);
    for (int code : {0, scenetest::first_unknown_code(), -1}) {
        for (int approximate : {0, 1}) {
            scenetest::SceneCapture capture;
            scenelib::set_output_format(static_cast<std::int16_t>(code));
            scenelib::write_sphere(&ball, static_cast<std::int16_t>(approximate));
            EXPECT_EQ(capture.text(), "") << code << ", " << approximate;
        }
    }
}

TEST(WriteSphere, ApproximationReplacesTheStatementWith12UvPatches) {
    struct Case {
        int u, v;
    };
    // Six faces of u by v cells with two triangles each make 12uv: 192, 12 and 180 here. The
    // unequal pair shows that both numbers are used.
    for (const Case& c : {Case{4, 4}, Case{1, 1}, Case{3, 5}}) {
        scenelib::set_mesh_resolution(static_cast<std::int16_t>(c.u),
                                      static_cast<std::int16_t>(c.v));
        const std::string text = sphere_text(SceneFormat::polyray, ball, 1, "ball");
        EXPECT_EQ(count_of(text, "object { patch "), std::size_t(12 * c.u * c.v));
        EXPECT_EQ(count_of(text, " ball }\n"), std::size_t(12 * c.u * c.v));
        EXPECT_EQ(count_of(text, "sphere"), 0u);
    }
}

TEST(WriteSphere, FirstPatchesOfTheUnitSphere) {
    // The grid starts on the face -x: corner (0, 0) of the first cell is
    // the cube corner (-1, 1, -1) pushed onto the sphere.  Each corner is
    // its own normal.
    scenelib::set_mesh_resolution(4, 4);
    const Vec4 unit{0, 0, 0, 1};
    const std::string text = sphere_text(SceneFormat::nff, unit, 1);
    // The grid steps by equal angles, not equal lengths: four cells span 90 degrees, so the next
    // row lies 22.5 degrees from the middle, and 0.281085 / 0.678598 = 0.4142 is the tangent of
    // that. The two triangles of the cell share the diagonal between the first and third corners.
    const std::string first_two =
        "pp 3\n"
        "-0.57735 0.57735 -0.57735 -0.57735 0.57735 -0.57735\n"
        "-0.678598 0.281085 -0.678598 -0.678598 0.281085 -0.678598\n"
        "-0.862856 0.357407 -0.357407 -0.862856 0.357407 -0.357407\n"
        "pp 3\n"
        "-0.862856 0.357407 -0.357407 -0.862856 0.357407 -0.357407\n"
        "-0.678598 0.678598 -0.281085 -0.678598 0.678598 -0.281085\n"
        "-0.57735 0.57735 -0.57735 -0.57735 0.57735 -0.57735\n";
    EXPECT_EQ(text.substr(0, first_two.size()), first_two);
    EXPECT_EQ(count_of(text, "pp 3\n"), 192u);
}

TEST(WriteSphere, MovedAndScaledMeshInPovray2) {
    scenelib::set_mesh_resolution(1, 1);
    const std::string text = sphere_text(SceneFormat::povray2, Vec4{10, 0, 0, 2}, 1, "ball");
    // Positions are scaled and moved, 10 - 2 * 0.57735 = 8.8453, while the normals stay those of
    // the unit sphere.
    const std::string first =
        "object { smooth_triangle { <8.8453, 1.1547, -1.1547>, <-0.57735, 0.57735, -0.57735>, "
        "<8.8453, -1.1547, -1.1547>, <-0.57735, -0.57735, -0.57735>, "
        "<8.8453, -1.1547, 1.1547>, <-0.57735, -0.57735, 0.57735> } texture { ball } }\n";
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), first);
    EXPECT_EQ(count_of(text, "\n"), 12u);
}

TEST(WriteSphere, RadiusZeroKeepsUnitNormalsAndVanishesInQrt) {
    scenelib::set_mesh_resolution(1, 1);
    const Vec4 point{1, 2, 3, 0};
    // All three corners of each triangle coincide, so the polygon writer used for QRT drops them;
    // nff keeps them because it writes normals.
    EXPECT_EQ(sphere_text(SceneFormat::qrt, point, 1), "");
    const std::string nff = sphere_text(SceneFormat::nff, point, 1);
    // The search starts at 1 to pass over the heading of the first triangle, so the text is cut
    // just before the second.
    EXPECT_EQ(nff.substr(0, nff.find("pp 3\n", 1)),
              "pp 3\n1 2 3 -0.57735 0.57735 -0.57735\n1 2 3 -0.57735 -0.57735 -0.57735\n"
              "1 2 3 -0.57735 -0.57735 0.57735\n");
    EXPECT_EQ(count_of(nff, "pp 3\n"), 12u);
}

TEST(WriteSphere, NonFiniteInputIsWrittenAsItIs) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Rayshade takes the radius first and then the centre, hence inf before nan 0 -inf.
    EXPECT_EQ(sphere_text(SceneFormat::rayshade, Vec4{nan, 0, -inf, inf}, 0),
              "sphere  inf nan 0 -inf\n");
    scenelib::set_mesh_resolution(1, 1);
    const std::string nff = sphere_text(SceneFormat::nff, Vec4{0, 0, 0, nan}, 1);
    EXPECT_EQ(count_of(nff, "pp 3\n"), 12u);
    // Every vertex is NaN; the normals do not depend on the radius.
    EXPECT_EQ(count_of(nff, "\nnan nan nan "), 36u);
}

// --- The mesh as geometry, read back from its text -----------------------

const Vec4 mesh_ball{0.25, -1.5, 2, 1.75};

std::vector<PrintedTriangle> printed_ball() {
    scenelib::set_mesh_resolution(3, 5);
    // The text and the directly built mesh are combined, so both must come from the same sphere
    // and the same 3 by 5 grid.
    return scenetest::text_and_mesh(nff_triangles(sphere_text(SceneFormat::nff, mesh_ball, 1)),
                                    scenelib::sphere_mesh(mesh_ball, 3, 5));
}

TEST(WriteSphereMesh, EveryCornerLiesOnTheSphereWithItsOutwardUnitNormal) {
    for_each_corner(printed_ball(), [](const Vec4& p, const Vec4& n) {
        const Vec4 radius = vec_difference(p, mesh_ball);
        // Printed numbers have few digits, so the allowed error grows with the distance of the
        // corner from the origin; 1e-12 covers the rounding of the calculation itself.
        EXPECT_NEAR(length(radius), mesh_ball.w, printed_relative_error * length(p) + 1e-12);
        expect_unit(n);
        // Along the radius, so perpendicular to every tangent there and
        // pointing outward.
        EXPECT_LE(length(vec_cross(n, unit(radius))), perpendicular_tolerance);
        // The cross product above is also zero for a normal pointing inward, so the sign has to be
        // checked separately.
        EXPECT_GT(dot(n, radius), 0.0);
    });
}

TEST(WriteSphereMesh, TrianglesRunCounterclockwiseSeenFromOutside) {
    expect_triangles_face_their_normals(printed_ball());
}

TEST(WriteSphereMesh, CubeEdgesAreSharedWhenBothResolutionsAgree) {
    // Every vertex of a closed mesh is used by at least three triangles;
    // with equal resolutions the six faces meet without seams, so the
    // number of distinct corners is that of the cube grid, 6 n^2 + 2.
    scenelib::set_mesh_resolution(3, 3);
    const std::vector<TextCorner> corners =
        nff_corners(sphere_text(SceneFormat::nff, Vec4{0, 0, 0, 1}, 1));
    std::vector<std::string> distinct;
    for (const TextCorner& c : corners) {
        // Shared corners are matched by their printed digits. With three cells the grid lines lie
        // at 15 and 45 degrees either side of the middle, so no coordinate is zero and no key can
        // differ by 0 against -0.
        const std::string key = c.numbers[0] + " " + c.numbers[1] + " " + c.numbers[2];
        if (std::find(distinct.begin(), distinct.end(), key) == distinct.end())
            distinct.push_back(key);
    }
    // 8 cube corners, 2 on each of 12 edges and 4 inside each of 6 faces make 56.
    EXPECT_EQ(distinct.size(), std::size_t(6 * 3 * 3 + 2));
}

TEST(WriteSphereMesh, FailedAllocationEndsTheRunOnStandardError) {
    if (address_sanitizer) GTEST_SKIP() << "an address-space limit does not work under ASan";
    // The format none writes nothing but must fail in the same way, so the mesh is allocated
    // whatever the format.
    for (SceneFormat format : {SceneFormat::polyray, SceneFormat::none}) {
        // The limit would otherwise stay on the test program itself, and the failure would end it.
        const scenetest::ChildResult result = scenetest::run_in_child([format] {
            // 32768 rows of 32768 corners are about 34 GB; 1 GB of address
            // space runs out part way through the rows.
            const rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
            setrlimit(RLIMIT_AS, &limit);
            scenelib::set_output_format(format);
            scenelib::set_mesh_resolution(32767, 32767);
            scenelib::write_sphere(&ball, 1);
        });
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.stderr_text, "Failed to allocate polygon data\n");
        EXPECT_EQ(result.stream_text, "");
    }
}

}  // namespace
