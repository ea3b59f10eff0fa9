// examples/x3d/view.html in headless Chromium: the page draws a scene file
// with X_ITE as X3D defines the view, and says why when it cannot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "examples/x3d/browser.h"
#include "scenelib/scenelib.h"
#include "support/memory_stream.h"
#include "support/programs.h"

namespace x3dtest {
namespace {

using platformtest::Picture;
using platformtest::Rgb;

// An unlit red sphere of radius 1 at x = 2 on a blue backdrop, seen from
// (0, 0, 10) down -z with the default view angle of 45 degrees.
const char* const red_sphere_right =
    "#X3D V3.3 utf8\n"
    "PROFILE Immersive\n"
    "NavigationInfo { headlight FALSE }\n"
    "Background { skyColor [ 0 0 1 ] }\n"
    "Viewpoint { position 0 0 10 orientation 0 0 1 0 fieldOfView 0.785398 }\n"
    "Transform {\n"
    "  translation 2 0 0\n"
    "  children [ Shape {\n"
    "    appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 0 } }\n"
    "    geometry Sphere { radius 1 }\n"
    "  } ]\n"
    "}\n";

bool reddish(const Rgb& p) { return p.r > 128 && p.b < 128; }

TEST(X3dView, DrawsTheSceneThroughItsViewpoint) {
    X3DTEST_REQUIRE_BROWSER();
    constexpr int width = 256, height = 192;
    const BrowserPicture drawn = draw_in_browser(red_sphere_right, width, height);
    ASSERT_EQ(drawn.error, "");
    const Picture& image = drawn.image;
    std::printf("picture kept in %s\n", keep_picture(image, "x3d_view_red_sphere").c_str());
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);

    const Rgb blue = {0, 0, 255};
    EXPECT_EQ(image.at(0, 0), blue);
    EXPECT_EQ(image.at(width - 1, height - 1), blue);
    long count = 0;
    double col_sum = 0, row_sum = 0;
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            if (reddish(image.at(col, row))) {
                ++count;
                col_sum += col + 0.5;
                row_sum += row + 0.5;
            }
    ASSERT_GT(count, 0);
    // The view angle spans the shorter side, here the height: the centre
    // lies 0.2 / tan(22.5 degrees) half-heights right of the middle, and the
    // outline has a radius of (1 / sqrt(99)) / tan(22.5 degrees) half-heights.
    const double half = height / 2.0, tan_half_angle = 0.41421356;
    const double centre_col = width / 2.0 + half * 0.2 / tan_half_angle;
    const double radius = half * (1.0 / std::sqrt(99.0)) / tan_half_angle;
    EXPECT_NEAR(col_sum / count, centre_col, 1.5);
    EXPECT_NEAR(row_sum / count, half, 1.5);
    EXPECT_NEAR(count, 3.14159265 * radius * radius, 0.05 * 3.14159265 * radius * radius);
}

// A caller's mesh, two triangles sharing an edge, written by the library
// as one IndexedTriangleSet: X_ITE draws the whole square.
TEST(X3dView, DrawsACallersMeshOfSharedCorners) {
    X3DTEST_REQUIRE_BROWSER();
    scenetest::MemoryStream memory;
    {
        scenelib::SceneWriter w(memory.get(), scenelib::SceneFormat::x3d);
        w.viewpoint({0, 0, 10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 45, 4.0 / 3.0, 0.1, 256, 192);
        w.background({0, 0, 1, 0});
        w.surface({1, 0, 0, 0}, 1, 0, 0, 0, 0, 0, 1);  // lit by its ambient (emissive) colour
        scenelib::Mesh square;
        square.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        square.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        square.triangles = {{0, 1, 2}, {0, 2, 3}};
        w.mesh(square);
        w.finish();
    }
    const std::string scene = memory.text();
    constexpr int width = 256, height = 192;
    const BrowserPicture drawn = draw_in_browser(scene, width, height);
    ASSERT_EQ(drawn.error, "");
    const Picture& image = drawn.image;
    long count = 0;
    double col_sum = 0, row_sum = 0;
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            if (reddish(image.at(col, row))) {
                ++count;
                col_sum += col + 0.5;
                row_sum += row + 0.5;
            }
    // A side of 2 at distance 10 spans 2 / (10 tan(22.5 degrees)) half-heights.
    const double side = (height / 2.0) * 2.0 / (10.0 * 0.41421356);
    EXPECT_NEAR(count, side * side, 0.1 * side * side);
    ASSERT_GT(count, 0);
    EXPECT_NEAR(col_sum / count, width / 2.0, 1.5);
    EXPECT_NEAR(row_sum / count, height / 2.0, 1.5);
}

TEST(X3dView, SaysWhyWhenTheSceneCannotBeRead) {
    X3DTEST_REQUIRE_BROWSER();
    const BrowserPicture drawn = draw_in_browser("this is no scene {\n", 64, 64);
    EXPECT_TRUE(drawn.image.pixels.empty());
    EXPECT_NE(
        drawn.error.find("the page could not draw the scene: X_ITE could not load scene.x3dv"),
        std::string::npos)
        << drawn.error;
}

}  // namespace
}  // namespace x3dtest
