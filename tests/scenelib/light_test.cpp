/*
 * Checks that lights and backgrounds produce no text under format codes outside the table. Each
 * helper builds one fixed value and returns what its writer emits through scene_text, so the tests
 * vary only the code and, for lights, the intensity.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/scene_capture.h"

using scenelib::Light;
using scenelib::SceneFormat;
using scenelib::Vec4;
using scenetest::scene_text;

namespace {

std::string light_text(SceneFormat format, double intensity) {
    const Light light = {1.5, -2, 3, intensity};
    return scene_text(format, [&] { scenelib::write_light(&light); });
}

std::string background_text(SceneFormat format) {
    const Vec4 color = {0.1, 0.5, 1, 7};
    return scene_text(format, [&] { scenelib::write_background(&color); });
}

// Each format's text of every light and background is in its own file
// (formats/<name>_test.cpp).
TEST(WriteLight, UnknownCodesWriteNothing) {
    // Codes beyond either end are tried, each with a lit and a zero intensity.
    for (int code : {scenetest::first_unknown_code(), -2}) {
        EXPECT_EQ(light_text(static_cast<SceneFormat>(code), 0.5), "") << code;
        EXPECT_EQ(light_text(static_cast<SceneFormat>(code), 0.0), "") << code;
    }
}

TEST(WriteBackground, UnknownCodesWriteNothing) {
    EXPECT_EQ(background_text(static_cast<SceneFormat>(scenetest::first_unknown_code())), "");
    EXPECT_EQ(background_text(static_cast<SceneFormat>(-1)), "");
}

}  // namespace
