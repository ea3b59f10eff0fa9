// examples/gltf/view.html in headless Chromium: three.js draws a glb
// through the scene's camera on the background colour of its extras, and
// the page says why when it cannot.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "examples/browser/pictures.h"
#include "examples/gltf/gltf_test.h"

namespace gltftest {
namespace {

using platformtest::Picture;
using platformtest::Rgb;
using scenelib::SceneWriter;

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
    browsertest::expect_red_sphere_on_blue(image, browsertest::Side::left);
    // The glow is the surface's full red, at the centre of the outline.
    EXPECT_EQ(image.at(static_cast<int>(
                           browsertest::red_sphere_centre_col(image, browsertest::Side::left)),
                       height / 2),
              (Rgb{255, 0, 0}));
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
