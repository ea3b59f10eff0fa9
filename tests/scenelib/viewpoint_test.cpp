#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/scene_capture.h"

using scenelib::SceneFormat;
using scenelib::Vec4;
using scenetest::scene_text;

namespace {

struct Camera {
    Vec4 from, at, up;
    double angle, aspect, hither;
    int x_res, y_res;
};

// The animation's camera.
const Camera driver_camera = {{1, 5, 1.5, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, 45, 1, 0.01, 64, 64};

// The text written for camera c, and in *up_after the caller's up record
// as the writer left it.
std::string viewpoint_text(SceneFormat format, const Camera& c, Vec4* up_after = nullptr) {
    Vec4 up = c.up;
    const std::string text = scene_text(format, [&] {
        scenelib::write_viewpoint(&c.from, &c.at, &up, c.angle, c.aspect, c.hither,
                                  static_cast<std::int16_t>(c.x_res),
                                  static_cast<std::int16_t>(c.y_res));
    });
    if (up_after != nullptr) *up_after = up;
    return text;
}

std::string g3(const Vec4& v) {
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g", v.x, v.y, v.z);
    return text;
}

struct FormatCase {
    SceneFormat format;
    const char* text;
};

const FormatCase driver_camera_cases[] = {
    {SceneFormat::none, ""},
    {static_cast<SceneFormat>(scenetest::first_unknown_code()), ""},
    {static_cast<SceneFormat>(-1), ""},
    {SceneFormat::nff,
     "v\nfrom 1 5 1.5\nat 0 0 0\nup 0 0 1\nangle 45\nhither 0.01\nresolution 64 64\n"},
    {SceneFormat::povray1,
     "camera {\n"
     "  location <1 5 1.5>\n"
     "  direction <-0.188144 -0.940721 -0.282216>\n"
     "  right <0.81234 -0.162468 0>\n"
     "  up <-0.0458511 -0.229255 0.794752>\n"
     "  }\n"},
    {SceneFormat::povray2,
     "camera {\n"
     "  location <1, 5, 1.5>\n"
     "  direction <-0.188144, -0.940721, -0.282216>\n"
     "  right <0.81234, -0.162468, 0>\n"
     "  up <-0.0458511, -0.229255, 0.794752>\n"
     "  }\n"},
    {SceneFormat::polyray,
     "viewpoint {\n"
     "   from <1, 5, 1.5>\n"
     "   at <0, 0, 0>\n"
     "   up <0, 0, 1>\n"
     "   angle 45\n"
     "   aspect 1\n"
     "   hither 0.01\n"
     "   resolution 64, 64\n"
     "   }\n"},
    {SceneFormat::vivid,
     "studio = {\n"
     "   from = 1 5 1.5;\n"
     "   at = 0 0 0;\n"
     "   up = 0 0 1;\n"
     "   angle = 45;\n"
     "   aspect = 1;\n"
     "   resolution = 64 64;\n"
     "   }\n"},
    {SceneFormat::qrt,
     "OBSERVER = (\n"
     "   loc = (1,5,1.5),\n"
     "   lookat = (0,0,0),\n"
     "   up = (0,0,1) )\n"
     "FOC_LENGTH = 84.4975\n"
     "DEFAULT (\n"
     "   aspect = 0.857143,\n"
     "   x_res = 64, y_res = 64 )\n"
     "FILE_NAME = qrt.tga\n"},
    {SceneFormat::rayshade,
     "eyep 1 5 1.5\nlookp 0 0 0\nup 0 0 1\nfov 45 45\nscreen 64 64\nsample 1 nojitter\n"},
};

TEST(WriteViewpoint, DriverCameraInEveryFormat) {
    for (const FormatCase& c : driver_camera_cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        Vec4 up;
        EXPECT_EQ(viewpoint_text(c.format, driver_camera, &up), c.text);
        const bool povray = c.format == SceneFormat::povray1 || c.format == SceneFormat::povray2;
        if (povray) {
            // The caller's record holds the up vector written, w untouched.
            EXPECT_EQ(g3(up), "-0.0458511 -0.229255 0.794752");
        } else {
            EXPECT_EQ(g3(up), "0 0 1");
        }
        EXPECT_EQ(up.w, 0.0);
    }
}

TEST(WriteViewpoint, AspectScalesPovRayRightQrtAspectAndRayshadeFieldOfView) {
    Camera c = driver_camera;
    c.angle = 40;
    c.aspect = 1.5;
    c.x_res = -3;
    c.y_res = 0;
    EXPECT_EQ(viewpoint_text(SceneFormat::rayshade, c),
              "eyep 1 5 1.5\nlookp 0 0 0\nup 0 0 1\nfov 60 40\nscreen -3 0\nsample 1 nojitter\n");
    EXPECT_EQ(viewpoint_text(SceneFormat::qrt, c),
              "OBSERVER = (\n   loc = (1,5,1.5),\n   lookat = (0,0,0),\n   up = (0,0,1) )\n"
              "FOC_LENGTH = 96.1617\nDEFAULT (\n   aspect = 1.28571,\n"
              "   x_res = -3, y_res = 0 )\nFILE_NAME = qrt.tga\n");
    EXPECT_EQ(viewpoint_text(SceneFormat::nff, c),
              "v\nfrom 1 5 1.5\nat 0 0 0\nup 0 0 1\nangle 40\nhither 0.01\nresolution -3 0\n");
}

// Looking along +y from (0, -5, 0): d is exact, so every number of the
// camera is known.  A right angle gives s = 2 tan(45 degrees) = 2.
const Camera along_y = {{0, -5, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, 90, 1.25, 0.5, 32, 24};

TEST(WriteViewpoint, PovRayVectorsCarryFieldOfViewAndAspect) {
    // r = up x d = (-1, 0, 0) and up = d x r, whose y is 0 * -1 - 0 * 0,
    // a negative zero that "%g" writes as such.
    EXPECT_EQ(viewpoint_text(SceneFormat::povray1, along_y),
              "camera {\n  location <0 -5 0>\n  direction <0 1 0>\n  right <-2.5 0 0>\n"
              "  up <0 -0 2>\n  }\n");
}

TEST(WriteViewpoint, PovRayUpNeedNotBeUnitNorPerpendicular) {
    const std::string straight = viewpoint_text(SceneFormat::povray2, along_y);
    for (const Vec4 up :
         {Vec4{0, 0, 7, 0}, Vec4{0, 0, 0.001, 0}, Vec4{0, 4, 2, 0}, Vec4{0, -3, 0.5, 0}}) {
        SCOPED_TRACE(g3(up));
        Camera c = along_y;
        c.up = up;
        EXPECT_EQ(viewpoint_text(SceneFormat::povray2, c), straight);
    }
    Camera driver_long_up = driver_camera;
    driver_long_up.up = Vec4{0, 0, 250, 0};
    EXPECT_EQ(viewpoint_text(SceneFormat::povray1, driver_long_up),
              viewpoint_text(SceneFormat::povray1, driver_camera));
}

TEST(WriteViewpoint, DegenerateCamerasGiveZeroVectors) {
    const char* zero_camera =
        "camera {\n  location <1 2 3>\n  direction <0 0 0>\n  right <0 0 0>\n  up <0 0 0>\n  }\n";
    // The eye on the point looked at.
    const Camera on_target = {{1, 2, 3, 1}, {1, 2, 3, 1}, {0, 0, 1, 9}, 45, 1, 0.01, 64, 64};
    Vec4 up;
    EXPECT_EQ(viewpoint_text(SceneFormat::povray1, on_target, &up), zero_camera);
    EXPECT_EQ(g3(up), "0 0 0");
    EXPECT_EQ(up.w, 9.0);
    EXPECT_EQ(viewpoint_text(SceneFormat::polyray, on_target),
              "viewpoint {\n   from <1, 2, 3>\n   at <1, 2, 3>\n   up <0, 0, 1>\n   angle 45\n"
              "   aspect 1\n   hither 0.01\n   resolution 64, 64\n   }\n");

    // Up along the line of sight, or of no length: only d survives.
    const char* no_roll =
        "camera {\n  location <0 0 -5>\n  direction <0 0 1>\n  right <0 0 0>\n  up <0 0 0>\n  }\n";
    for (const Vec4 up_in : {Vec4{0, 0, 3, 0}, Vec4{0, 0, 0, 0}}) {
        SCOPED_TRACE(g3(up_in));
        const Camera c = {{0, 0, -5, 1}, {0, 0, 0, 1}, up_in, 45, 1, 0.01, 64, 64};
        EXPECT_EQ(viewpoint_text(SceneFormat::povray1, c, &up), no_roll);
        EXPECT_EQ(g3(up), "0 0 0");
        EXPECT_EQ(viewpoint_text(SceneFormat::rayshade, c),
                  "eyep 0 0 -5\nlookp 0 0 0\nup " + g3(up_in) +
                      "\nfov 45 45\nscreen 64 64\nsample 1 nojitter\n");
    }
}

TEST(WriteViewpoint, ZeroAngle) {
    Camera c = along_y;
    c.angle = 0;
    // Scaled by s = 0: zero vectors, signs kept.
    EXPECT_EQ(viewpoint_text(SceneFormat::povray2, c),
              "camera {\n  location <0, -5, 0>\n  direction <0, 1, 0>\n  right <-0, 0, 0>\n"
              "  up <0, -0, 0>\n  }\n");
    // QRT's focal length divides by tan(0); "%g" writes the infinity.
    EXPECT_EQ(viewpoint_text(SceneFormat::qrt, c),
              "OBSERVER = (\n   loc = (0,-5,0),\n   lookat = (0,0,0),\n   up = (0,0,1) )\n"
              "FOC_LENGTH = inf\nDEFAULT (\n   aspect = 1.07143,\n"
              "   x_res = 32, y_res = 24 )\nFILE_NAME = qrt.tga\n");
}

}  // namespace
