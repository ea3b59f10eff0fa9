#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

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

struct LightCase {
    SceneFormat format;
    double intensity;
    const char* text;
};

const LightCase light_cases[] = {
    {SceneFormat::none, 0.5, ""},
    {static_cast<SceneFormat>(scenetest::first_unknown_code()), 0.5, ""},
    {static_cast<SceneFormat>(-2), 0.5, ""},
    // NFF has no intensity.
    {SceneFormat::nff, 0.0, "l 1.5 -2 3\n"},
    {SceneFormat::nff, 0.5, "l 1.5 -2 3\n"},
    // 0 of either sign stands for full white.
    {SceneFormat::povray1, 0.0,
     "object { light_source { <1.5 -2 3> color red 1 green 1 blue 1 }}\n"},
    {SceneFormat::povray1, -0.0,
     "object { light_source { <1.5 -2 3> color red 1 green 1 blue 1 }}\n"},
    {SceneFormat::povray1, 0.5,
     "object { light_source { <1.5 -2 3> color red 0.5 green 0.5 blue 0.5 }}\n"},
    {SceneFormat::povray2, 0.0,
     "object { light_source { <1.5, -2, 3> color red 1 green 1 blue 1 }}\n"},
    {SceneFormat::povray2, 0.5,
     "object { light_source { <1.5, -2, 3> color red 0.5 green 0.5 blue 0.5 }}\n"},
    {SceneFormat::polyray, 0.0, "light <1, 1, 1>, <1.5, -2, 3>\n"},
    {SceneFormat::polyray, -0.0, "light <1, 1, 1>, <1.5, -2, 3>\n"},
    {SceneFormat::polyray, 0.5, "light <0.5, 0.5, 0.5>, <1.5, -2, 3>\n"},
    {SceneFormat::polyray, -0.25, "light <-0.25, -0.25, -0.25>, <1.5, -2, 3>\n"},
    {SceneFormat::vivid, 0.0, "light = {type=point; position = 1.5 -2 3; color = 1 1 1;}\n"},
    {SceneFormat::vivid, 0.5, "light = {type=point; position = 1.5 -2 3; color = 0.5 0.5 0.5;}\n"},
    {SceneFormat::qrt, 0.0, "LAMP ( loc = (1.5,-2,3), dist = 0, radius = 1, amb = (1,1,1) )\n"},
    {SceneFormat::qrt, 0.5,
     "LAMP ( loc = (1.5,-2,3), dist = 0, radius = 1, amb = (0.5,0.5,0.5) )\n"},
    {SceneFormat::qrt, -2.0, "LAMP ( loc = (1.5,-2,3), dist = 0, radius = 1, amb = (-2,-2,-2) )\n"},
    // Rayshade writes the intensity as stored.
    {SceneFormat::rayshade, 0.0, "light 0 point 1.5 -2 3\n"},
    {SceneFormat::rayshade, -0.0, "light -0 point 1.5 -2 3\n"},
    {SceneFormat::rayshade, 0.5, "light 0.5 point 1.5 -2 3\n"},
    {SceneFormat::rayshade, -0.25, "light -0.25 point 1.5 -2 3\n"},
};

TEST(WriteLight, EveryFormatAndIntensity) {
    for (const LightCase& c : light_cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.format)) + " " +
                     std::to_string(c.intensity));
        EXPECT_EQ(light_text(c.format, c.intensity), c.text);
    }
}

TEST(WriteLight, DriverLight) {
    const Light light = {4, 3, 2, 1.0 / std::sqrt(3.0)};
    EXPECT_EQ(scene_text(SceneFormat::polyray, [&] { scenelib::write_light(&light); }),
              "light <0.57735, 0.57735, 0.57735>, <4, 3, 2>\n");
}

const std::pair<SceneFormat, const char*> background_cases[] = {
    {SceneFormat::none, ""},
    {static_cast<SceneFormat>(scenetest::first_unknown_code()), ""},
    {SceneFormat::nff, "b 0.1 0.5 1\n"},
    {SceneFormat::povray1, ""},
    {SceneFormat::povray2, ""},
    {SceneFormat::polyray, "background <0.1, 0.5, 1>\n"},
    {SceneFormat::vivid, "studio = { background = 0.1 0.5 1; }\n"},
    {SceneFormat::qrt, "SKY ( horiz = (0.1,0.5,1), zenith = (0.1,0.5,1), dither = 0 )\n"},
    {SceneFormat::rayshade, "background 0.1 0.5 1\n"},
};

TEST(WriteBackground, EveryFormat) {
    for (const auto& [format, text] : background_cases) {
        SCOPED_TRACE(static_cast<int>(format));
        EXPECT_EQ(background_text(format), text);
    }
}

}  // namespace
