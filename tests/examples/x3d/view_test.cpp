// examples/x3d/view.html in headless Chromium: the page draws a scene file
// with X_ITE as X3D defines the view, and says why when it cannot.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "examples/browser/pictures.h"
#include "examples/x3d/browser.h"
#include "scenelib/scenelib.h"
#include "support/memory_stream.h"
#include "support/mesh_text.h"
#include "support/programs.h"

namespace x3dtest {
namespace {

using platformtest::Picture;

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

TEST(X3dView, DrawsTheSceneThroughItsViewpoint) {
    X3DTEST_REQUIRE_BROWSER();
    constexpr int width = 256, height = 192;
    const BrowserPicture drawn = draw_in_browser(red_sphere_right, width, height);
    ASSERT_EQ(drawn.error, "");
    const Picture& image = drawn.image;
    std::printf("picture kept in %s\n", keep_picture(image, "x3d_view_red_sphere").c_str());
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    // The view angle spans the shorter side, here the height.
    browsertest::expect_red_sphere_on_blue(image, browsertest::Side::right);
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
        w.mesh(scenetest::two_triangle_square());
        w.finish();
    }
    const std::string scene = memory.text();
    constexpr int width = 256, height = 192;
    const BrowserPicture drawn = draw_in_browser(scene, width, height);
    ASSERT_EQ(drawn.error, "");
    const browsertest::RedPixels red = browsertest::red_pixels(drawn.image);
    // A side of 2 at distance 10 spans 2 / (10 tan(22.5 degrees)) half-heights.
    const double side = (height / 2.0) * 2.0 / (10.0 * browsertest::tan_half_angle);
    EXPECT_NEAR(red.count, side * side, 0.1 * side * side);
    ASSERT_GT(red.count, 0);
    EXPECT_NEAR(red.col, width / 2.0, 1.5);
    EXPECT_NEAR(red.row, height / 2.0, 1.5);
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
