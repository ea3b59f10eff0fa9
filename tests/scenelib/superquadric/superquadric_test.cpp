#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "support/scene_capture.h"

using scenelib::SceneFormat;
using scenelib::Vec4;

namespace {

constexpr double pi = 3.141592653589793;

std::string mesh_text(int u, int v, double e_lat, double e_lon, Vec4 centre = {0, 0, 0, 1},
                      double radius = 1.0) {
    return scenetest::scene_text(SceneFormat::polyray, [&] {
        scenelib::set_mesh_resolution(static_cast<std::int16_t>(u), static_cast<std::int16_t>(v));
        scenelib::write_superquadric(&centre, radius, radius, radius, e_lat, e_lon);
        scenelib::set_mesh_resolution(4, 4);
    });
}

long lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

std::string first_lines(const std::string& text, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count && end != std::string::npos; ++i) end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

TEST(SignedPower, ZeroBaseSignAndZeroExponent) {
    struct Case {
        double base, exponent, expected;
    } cases[] = {
        {0.0, 0.0, 0.0},    {-0.0, 2.0, 0.0}, {-0.5, 0.0, -1.0},  {0.5, -0.0, 1.0},
        {-0.25, 0.5, -0.5}, {4.0, 0.5, 2.0},  {-2.0, -1.0, -0.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scenelib::signed_power(c.base, c.exponent), c.expected)
            << c.base << " ^ " << c.exponent;
}

TEST(WriteSuperquadric, PatchCountsFollowTheResolution) {
    EXPECT_EQ(lines(mesh_text(4, 4, 1, 1)), 480);  // 16 columns x (2 x 16 - 2)
    EXPECT_EQ(lines(mesh_text(1, 1, 1, 1)), 24);   // 4 columns x (2 x 4 - 2)
    EXPECT_EQ(lines(mesh_text(2, 1, 0.5, 3)), 48);
}

TEST(WriteSuperquadric, FirstPatchesOfTheUnitSphereToTheDigit) {
    // Resolution 1: columns of pi/2 and bands of pi/4.  Each column starts
    // with the single south-pole triangle, then two per band.  The sphere
    // normals equal the positions; cos(pi/2) leaves its rounding residue.
    const std::string text = mesh_text(1, 1, 1, 1);
    EXPECT_EQ(first_lines(text, 3),
              "object { patch <6.12323e-17, 0, -1>, <6.12323e-17, 0, -1>, "
              "<4.32978e-17, 0.707107, -0.707107>, <4.32978e-17, 0.707107, -0.707107>, "
              "<0.707107, 0, -0.707107>, <0.707107, 0, -0.707107> }\n"
              "object { patch <0.707107, 0, -0.707107>, <0.707107, 0, -0.707107>, "
              "<6.12323e-17, 1, 0>, <6.12323e-17, 1, 0>, <1, 0, 0>, <1, 0, 0> }\n"
              "object { patch <0.707107, 0, -0.707107>, <0.707107, 0, -0.707107>, "
              "<4.32978e-17, 0.707107, -0.707107>, <4.32978e-17, 0.707107, -0.707107>, "
              "<6.12323e-17, 1, 0>, <6.12323e-17, 1, 0> }\n");
}

TEST(WriteSuperquadric, TheCentreMovesPositionsButNotNormals) {
    EXPECT_EQ(first_lines(mesh_text(1, 1, 1, 1, {10, 0, 0, 1}), 1),
              "object { patch <10, 0, -1>, <6.12323e-17, 0, -1>, "
              "<10, 0.707107, -0.707107>, <4.32978e-17, 0.707107, -0.707107>, "
              "<10.7071, 0, -0.707107>, <0.707107, 0, -0.707107> }\n");
}

TEST(WriteSuperquadric, EveryFormatReceivesTheMesh) {
    // The mesh goes to the patch writer whatever the format, including the
    // one that writes nothing; a patch takes 4 lines in NFF, 2 in Rayshade.
    const struct {
        SceneFormat format;
        long lines;
    } cases[] = {{SceneFormat::none, 0},     {SceneFormat::nff, 96},
                 {SceneFormat::povray1, 24}, {SceneFormat::vivid, 24},
                 {SceneFormat::qrt, 24},     {SceneFormat::rayshade, 48},
                 {SceneFormat::povray2, 24}, {static_cast<SceneFormat>(9), 0}};
    for (const auto& c : cases) {
        const std::string text = scenetest::scene_text(c.format, [] {
            const Vec4 centre{0, 0, 0, 1};
            scenelib::set_mesh_resolution(1, 1);
            scenelib::write_superquadric(&centre, 1, 2, 3, 1, 1);
            scenelib::set_mesh_resolution(4, 4);
        });
        EXPECT_EQ(lines(text), c.lines) << static_cast<int>(c.format);
    }
}

// The grid's angles as the mesh reaches them: running sums of the steps.
template <class Visit>
void for_each_grid_angle(int u_resolution, int v_resolution, Visit visit) {
    const int columns = 4 * u_resolution, bands = 4 * v_resolution;
    const double du = 2 * pi / columns, dv = pi / bands;
    double u = 0.0;
    for (int i = 0; i <= columns; ++i, u = u + du) {
        double v = -pi / 2;
        for (int j = 0; j <= bands; ++j, v = v + dv) visit(u, v);
    }
}

TEST(Superquadric, ExponentsOneGiveTheSphereWithItsOwnNormals) {
    for_each_grid_angle(4, 4, [](double u, double v) {
        Vec4 p{0, 0, 0, 7}, n{0, 0, 0, 7};
        scenelib::superquadric_point(1.5, 1.5, 1.5, 1, 1, u, v, &p);
        scenelib::superquadric_normal(1.5, 1.5, 1.5, 1, 1, u, v, &n);
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.5, 1e-12);
        EXPECT_NEAR(n.x, p.x / 1.5, 1e-12);
        EXPECT_NEAR(n.y, p.y / 1.5, 1e-12);
        EXPECT_NEAR(n.z, p.z / 1.5, 1e-12);
        EXPECT_EQ(p.w, 7);  // w is never touched
        EXPECT_EQ(n.w, 7);
    });
}

TEST(Superquadric, ExponentsZeroGiveTheCube) {
    for_each_grid_angle(4, 4, [](double u, double v) {
        Vec4 p{};
        scenelib::superquadric_point(1.5, 1.5, 1.5, 0, 0, u, v, &p);
        const double extent = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        EXPECT_EQ(extent, 1.5) << u << ", " << v;
    });
}

TEST(SuperquadricNormal, FallsBackToTheSphereDirectionAtTheFourLongitudes) {
    // 0, pi/2, pi, 3pi/2 and 2pi as the mesh of resolution 4 reaches them.
    const double du = 2 * pi / 16;
    double u = 0.0;
    for (int column = 0; column <= 16; ++column, u = u + du) {
        if (column % 4 != 0) continue;
        const double v = 0.3;
        const Vec4 sphere{std::cos(u) * std::cos(v), std::sin(u) * std::cos(v), std::sin(v), 0};
        Vec4 below{}, above{};
        scenelib::superquadric_normal(1, 2, 3, 1.5, 3, u, v, &below);
        scenelib::superquadric_normal(1, 2, 3, 2.5, 3, u, v, &above);
        EXPECT_NEAR(below.x, sphere.x, 1e-15) << column;
        EXPECT_NEAR(below.y, sphere.y, 1e-15) << column;
        EXPECT_NEAR(below.z, sphere.z, 1e-15) << column;
        // With both exponents at least 2 the formula applies: the radii
        // tilt the normal away from the sphere's direction.
        EXPECT_GT(std::fabs(above.z - sphere.z), 0.1) << column;
    }
}

TEST(SuperquadricNormal, ExponentsTwoGiveUnitPowersAndEqualRadiiCancel) {
    Vec4 n{};
    scenelib::superquadric_normal(2, 2, 2, 2, 2, 0.3, 0.2, &n);
    const double length = std::sqrt(3.0);  // each factor is +-1
    EXPECT_DOUBLE_EQ(n.x, 1 / length);
    EXPECT_DOUBLE_EQ(n.y, 1 / length);
    EXPECT_DOUBLE_EQ(n.z, 1 / length);
    Vec4 small{}, large{};
    scenelib::superquadric_normal(1, 1, 1, 3, 0.5, 0.7, -0.4, &small);
    scenelib::superquadric_normal(5, 5, 5, 3, 0.5, 0.7, -0.4, &large);
    EXPECT_DOUBLE_EQ(small.x, large.x);
    EXPECT_DOUBLE_EQ(small.y, large.y);
    EXPECT_DOUBLE_EQ(small.z, large.z);
}

}  // namespace
