// Runs in a program of its own, so that the library's context is still as
// it starts: nothing has called a setter yet.
#include <gtest/gtest.h>

#include "support/scene_capture.h"

namespace {

TEST(OutputContextDefaults, PovRay1OnStandardOutputAtResolutionFour) {
    const scenelib::Vec4 triangle[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    const scenelib::Vec4 centre{0, 0, 0, 1};

    const std::string text = scenetest::stdout_text([&] {
        scenelib::write_polygon(3, triangle);
        scenelib::write_superquadric(&centre, 1, 1, 1, 1, 1);
    });

    const std::string polygon = "object { triangle { <0 0 0> <1 0 0> <0 1 0> } }\n";
    ASSERT_EQ(text.substr(0, polygon.size()), polygon);
    // 480 patches: the initial resolution is 4 by 4.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 480);
    EXPECT_EQ(text.substr(polygon.size(), 27), "object { smooth_triangle { ");
}

}  // namespace
