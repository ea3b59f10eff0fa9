// examples/gltf/view.html in headless Chromium: three.js draws a glb
// through the scene's camera on the background colour of its extras, and
// the page says why when it cannot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "examples/gltf/gltf_test.h"

namespace gltftest {
namespace {

using platformtest::Picture;
using platformtest::Rgb;
using scenelib::SceneWriter;

bool reddish(const Rgb& p) { return p.r > 128 && p.b < 128; }

// A red sphere of radius 1 at x = 2 that glows without light (ambient 1,
// diffuse 0: emissive red) on a blue background, seen from (0, 0, 10) down
// -z through a view of 45 degrees across the picture's height.  The
// library's coordinates are POV-Ray's: seen so, +x is on the left.
TEST(GlbView, DrawsTheSceneThroughItsCameraOnItsBackground) {
    BROWSERTEST_REQUIRE_PAGE(gltf_page());
    constexpr int width = 256, height = 192;
    const std::string scene = glb_bytes([](SceneWriter& w) {
        w.viewpoint({0, 0, 10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 45, double(width) / height, 0.1,
                    width, height);
        w.background({0, 0, 1, 0});
        w.surface({1, 0, 0, 0}, 1, 0, 0, 0, 0, 0, 1);
        w.set_mesh_resolution(24, 24);
        w.sphere({2, 0, 0, 1}, true);
    });
    const browsertest::BrowserPicture drawn =
        browsertest::draw_in_browser(gltf_page(), scene, width, height);
    ASSERT_EQ(drawn.error, "");
    const Picture& image = drawn.image;
    std::printf("picture kept in %s\n",
                browsertest::keep_picture(image, "gltf_view_red_sphere").c_str());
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
    // The centre lies 0.2 / tan(22.5 degrees) half-heights left of the
    // middle, and the outline has a radius of (1 / sqrt(99)) / tan(22.5
    // degrees) half-heights: the angle spans the height.
    const double half = height / 2.0, tan_half_angle = 0.41421356;
    const double centre_col = width / 2.0 - half * 0.2 / tan_half_angle;
    const double radius = half * (1.0 / std::sqrt(99.0)) / tan_half_angle;
    EXPECT_NEAR(col_sum / count, centre_col, 1.5);
    EXPECT_NEAR(row_sum / count, half, 1.5);
    EXPECT_NEAR(count, 3.14159265 * radius * radius, 0.05 * 3.14159265 * radius * radius);
    // The glow is the surface's full red.
    EXPECT_EQ(image.at(static_cast<int>(centre_col), static_cast<int>(half)), (Rgb{255, 0, 0}));
}

TEST(GlbView, SaysWhyWhenTheSceneCannotBeRead) {
    BROWSERTEST_REQUIRE_PAGE(gltf_page());
    const browsertest::BrowserPicture drawn =
        browsertest::draw_in_browser(gltf_page(), "this is no scene\n", 64, 64);
    EXPECT_TRUE(drawn.image.pixels.empty());
    EXPECT_NE(drawn.error.find("the page could not draw the scene: three.js could not load "
                               "scene.glb"),
              std::string::npos)
        << drawn.error;
}

}  // namespace
}  // namespace gltftest
