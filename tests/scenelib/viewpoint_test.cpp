// What every format's viewpoint has in common; each format's text of the
// camera is in its own file (formats/<name>_test.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/format_cases.h"

using scenelib::SceneFormat;
using scenelib::Vec4;
using scenetest::animation_camera;
using scenetest::viewpoint_text;
using scenetest::xyz_text;

namespace {

TEST(WriteViewpoint, UnknownCodesWriteNothingAndLeaveUpAlone) {
    for (int code : {scenetest::first_unknown_code(), -1}) {
        SCOPED_TRACE(code);
        Vec4 up;
        EXPECT_EQ(viewpoint_text(static_cast<SceneFormat>(code), animation_camera, &up), "");
        EXPECT_EQ(std::memcmp(&up, &animation_camera.up, sizeof up), 0);
    }
}

// The POV-Ray formats rebuild the caller's up record (their files pin what
// they leave there); every other format only reads it.
TEST(WriteViewpoint, OnlyThePovRayFormatsChangeTheCallersUp) {
    for (int code = 0; code < scenelib::format_count(); ++code) {
        const auto format = static_cast<SceneFormat>(code);
        SCOPED_TRACE(scenelib::format_name(format));
        Vec4 up;
        viewpoint_text(format, animation_camera, &up);
        if (format == SceneFormat::povray1 || format == SceneFormat::povray2) {
            EXPECT_NE(xyz_text(up), "0 0 1");
        } else {
            EXPECT_EQ(xyz_text(up), "0 0 1");
        }
        EXPECT_EQ(up.w, 0.0);
    }
}

}  // namespace
