#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/mesh_text.h"
#include "support/scene_capture.h"

using scenelib::Mat4;
using scenelib::SceneFormat;
using scenelib::Vec4;
using scenetest::address_sanitizer;
using scenetest::as_g;
using scenetest::count_of;
using scenetest::nff_corners;
using scenetest::scene_text;
using scenetest::TextCorner;
using scenetest::times;

namespace {

const Vec4 ball{1, -2, 0.5, 3};

std::string sphere_text(SceneFormat format, const Vec4& sphere, int approximate,
                        const char* name = nullptr) {
    return scene_text(
        format, [&] { scenelib::write_sphere(&sphere, static_cast<std::int16_t>(approximate)); },
        name);
}

struct FormatCase {
    SceneFormat format;
    const char* plain;
    const char* named;  // with the surface name "ball"
};

const FormatCase native_cases[] = {
    {SceneFormat::nff, "s 1 -2 0.5 3\n", "s 1 -2 0.5 3\n"},
    {SceneFormat::povray1, "object { sphere { <1 -2 0.5> 3 } }\n",
     "object { sphere { <1 -2 0.5> 3 } texture { ball } }\n"},
    {SceneFormat::polyray, "object { sphere <1, -2, 0.5>, 3 }\n",
     "object { sphere <1, -2, 0.5>, 3 ball }\n"},
    {SceneFormat::vivid, "sphere = { center = 1 -2 0.5; radius = 3; }\n",
     "sphere = { center = 1 -2 0.5; radius = 3; }\n"},
    {SceneFormat::qrt, "sphere ( loc = (1, -2, 0.5), radius = 3 )\n",
     "sphere ( loc = (1, -2, 0.5), radius = 3 )\n"},
    // The radius first, after a double blank.
    {SceneFormat::rayshade, "sphere  3 1 -2 0.5\n", "sphere ball  3 1 -2 0.5\n"},
    {SceneFormat::povray2, "object { sphere { <1, -2, 0.5>, 3 } }\n",
     "object { sphere { <1, -2, 0.5>, 3 } texture { ball } }\n"},
};

TEST(WriteSphere, NativeStatementInEveryFormatThatWritesText) {
    for (const FormatCase& c : native_cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        EXPECT_EQ(sphere_text(c.format, ball, 0), c.plain);
        EXPECT_EQ(sphere_text(c.format, ball, 0, "ball"), c.named);
    }
}

TEST(WriteSphere, FormatNoneAndUnknownCodesWriteNothing) {
    scenelib::set_mesh_resolution(2, 2);
    for (std::int16_t code : {0, 8, -1}) {
        for (int approximate : {0, 1}) {
            scenetest::SceneCapture capture;
            scenelib::set_output_format(code);
            scenelib::write_sphere(&ball, static_cast<std::int16_t>(approximate));
            EXPECT_EQ(capture.text(), "") << code << ", " << approximate;
        }
    }
}

TEST(WriteSphere, ApproximationReplacesTheStatementWith12UvPatches) {
    struct Case {
        int u, v;
    };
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
    EXPECT_EQ(sphere_text(SceneFormat::qrt, point, 1), "");
    const std::string nff = sphere_text(SceneFormat::nff, point, 1);
    EXPECT_EQ(nff.substr(0, nff.find("pp 3\n", 1)),
              "pp 3\n1 2 3 -0.57735 0.57735 -0.57735\n1 2 3 -0.57735 -0.57735 -0.57735\n"
              "1 2 3 -0.57735 -0.57735 0.57735\n");
    EXPECT_EQ(count_of(nff, "pp 3\n"), 12u);
}

TEST(WriteSphere, NonFiniteInputIsWrittenAsItIs) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(sphere_text(SceneFormat::rayshade, Vec4{nan, 0, -inf, inf}, 0),
              "sphere  inf nan 0 -inf\n");
    scenelib::set_mesh_resolution(1, 1);
    const std::string nff = sphere_text(SceneFormat::nff, Vec4{0, 0, 0, nan}, 1);
    EXPECT_EQ(count_of(nff, "pp 3\n"), 12u);
    // Every vertex is NaN; the normals do not depend on the radius.
    EXPECT_EQ(count_of(nff, "\nnan nan nan "), 36u);
}

// --- The mesh as geometry -------------------------------------------------

double length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// The text carries six digits, too few to show that a vertex lies on the
// sphere to 1e-9.  So the test builds the same cube-sphere grid at full
// precision from the public rotations and the quarter turn, checks that
// every number it predicts is exactly the number the writer printed, and
// then checks the geometry on the full-precision values.
TEST(WriteSphereMesh, EveryVertexLiesOnTheSphereWithItsOutwardUnitNormal) {
    const int u = 8, v = 8;
    const Vec4 sphere{0.25, -1.5, 2, 1.75};
    scenelib::set_mesh_resolution(u, v);
    const std::vector<TextCorner> written = nff_corners(sphere_text(SceneFormat::nff, sphere, 1));
    ASSERT_EQ(written.size(), std::size_t(36 * u * v));

    const double quarter_pi = 0.7853981633974483;
    std::vector<Vec4> columns(u + 1), rows(v + 1);
    std::vector<std::vector<Vec4>> grid(u + 1, std::vector<Vec4>(v + 1));
    for (int i = 0; i <= u; ++i) {
        Mat4 m;
        scenelib::mat_rotation_xyz(&m, 1, ((i * 2.0) / u - 1.0) * quarter_pi);
        columns[i] = times({1, 0, 0, 0}, m);
    }
    for (int j = 0; j <= v; ++j) {
        Mat4 m;
        scenelib::mat_rotation_xyz(&m, 0, ((j * 2.0) / v - 1.0) * quarter_pi);
        rows[j] = times({0, 1, 0, 0}, m);
    }
    for (int i = 0; i <= u; ++i) {
        for (int j = 0; j <= v; ++j) {
            const Vec4& a = columns[i];
            const Vec4& b = rows[j];
            Vec4 p{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
            scenelib::vec_normalize(&p);
            grid[i][j] = p;
        }
    }

    std::size_t next = 0;
    for (int f = 0; f < 6; ++f) {
        for (auto& row : grid)
            for (Vec4& p : row) scenelib::vec_quarter_turn(&p, 2, f);
        for (int i = 0; i < u; ++i) {
            for (int j = 0; j < v; ++j) {
                const Vec4* cell[4] = {&grid[i][j], &grid[i][j + 1], &grid[i + 1][j + 1],
                                       &grid[i + 1][j]};
                const int triangles[2][3] = {{0, 1, 2}, {2, 3, 0}};
                for (const auto& triangle : triangles) {
                    Vec4 vertex[3];
                    for (int k = 0; k < 3; ++k) {
                        const Vec4& n = *cell[triangle[k]];
                        vertex[k] = {n.x * sphere.w + sphere.x, n.y * sphere.w + sphere.y,
                                     n.z * sphere.w + sphere.z, 1};
                        const double predicted[6] = {vertex[k].x, vertex[k].y, vertex[k].z,
                                                     n.x,         n.y,         n.z};
                        const TextCorner& text = written[next++];
                        for (int c = 0; c < 6; ++c) ASSERT_EQ(text.numbers[c], as_g(predicted[c]));

                        const double dx = vertex[k].x - sphere.x, dy = vertex[k].y - sphere.y,
                                     dz = vertex[k].z - sphere.z;
                        EXPECT_NEAR(length(dx, dy, dz), sphere.w, 1e-9);
                        EXPECT_NEAR(length(n.x, n.y, n.z), 1.0, 1e-12);
                        // Outward: along the radius, not merely on its side.
                        EXPECT_NEAR(n.x * dx + n.y * dy + n.z * dz, sphere.w, 1e-9);
                    }
                    // Counterclockwise seen from outside.
                    const Vec4 e1{vertex[1].x - vertex[0].x, vertex[1].y - vertex[0].y,
                                  vertex[1].z - vertex[0].z, 0};
                    const Vec4 e2{vertex[2].x - vertex[0].x, vertex[2].y - vertex[0].y,
                                  vertex[2].z - vertex[0].z, 0};
                    const Vec4& n = *cell[triangle[0]];
                    const double winding = (e1.y * e2.z - e1.z * e2.y) * n.x +
                                           (e1.z * e2.x - e1.x * e2.z) * n.y +
                                           (e1.x * e2.y - e1.y * e2.x) * n.z;
                    EXPECT_GT(winding, 0.0);
                }
            }
        }
    }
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
        const std::string key = c.numbers[0] + " " + c.numbers[1] + " " + c.numbers[2];
        if (std::find(distinct.begin(), distinct.end(), key) == distinct.end())
            distinct.push_back(key);
    }
    EXPECT_EQ(distinct.size(), std::size_t(6 * 3 * 3 + 2));
}

TEST(WriteSphereMesh, FailedAllocationEndsTheRunOnStandardError) {
    if (address_sanitizer) GTEST_SKIP() << "an address-space limit does not work under ASan";
    for (SceneFormat format : {SceneFormat::polyray, SceneFormat::none}) {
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
