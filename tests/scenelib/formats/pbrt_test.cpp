// The pbrt-v4 format: the text of every writer, and what pbrt makes of it
// (the camera's field of view, the lights' falloff, the coat's highlight,
// the cylinder's placement, the meshes' corners).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/format_cases.h"
#include "support/mesh_text.h"
#include "support/pbrt_text.h"
#include "support/scene_capture.h"

using scenelib::Light;
using scenelib::Mesh;
using scenelib::SceneFormat;
using scenelib::Vec4;
using scenetest::pbrt_statements;
using scenetest::PbrtStatement;
using scenetest::PrintedTriangle;
using scenetest::scene_text;
using namespace scenetest::statements;

namespace {

// Turns the degrees in the texts into radians: x * pi / 180 for a whole angle, x * pi / 360 for
// half of one.
constexpr double pi = 3.141592653589793;

// Runs the write calls with pbrt as the format and returns what they wrote. The name goes through
// to scene_text; the shape tests below expect a NamedMaterial line when one is given and none when
// it is null.
std::string pbrt_text(const std::function<void()>& write, const char* name = nullptr) {
    return scene_text(SceneFormat::pbrt, write, name);
}

// Works on its own copy of the text, so the caller's string stays as it was. The word must not be
// empty: an empty word is found at every position, and the loop would not end.
std::string replaced(std::string text, const std::string& word, const std::string& by) {
    // The search goes on behind the inserted text, not at its start. shape() replaces
    // "AttributeBegin\n" by a string that begins with the same word, so a search from the old
    // position would find it again for ever.
    for (std::size_t at = text.find(word); at != std::string::npos;
         at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
    return text;
}

// A shape's text with the current surface: each shape names its material
// first.
scenetest::FormatCase shape(const scenetest::Statement& statement, const std::string& text) {
    // Three parts: the statement, its text with no surface set, and its text with one. The last is
    // derived from the second by adding a NamedMaterial line after AttributeBegin, so the geometry
    // has to be kept up in one place only. The std::string around surface_name makes the + signs
    // join strings, which two plain literals and pointers could not do.
    return {statement, text,
            replaced(text, "AttributeBegin\n",
                     "AttributeBegin\n  NamedMaterial \"" + std::string(statement.surface_name) +
                         "\"\n")};
}

// With the look-at point at the origin; the meshes at resolution 2 by 2.
const std::vector<scenetest::FormatCase> pbrt_cases = {
    {viewpoint,
     "LookAt 1 5 1.5  0 0 0  0 0 1\n"
     "Camera \"perspective\" \"float fov\" [ 45 ]\n"
     "Film \"rgb\" \"integer xresolution\" [ 64 ] \"integer yresolution\" [ 64 ]\n"
     "WorldBegin\n"},
    {light_full,
     "LightSource \"point\" \"point3 from\" [ 1.5 -2 3 ] \"rgb I\" [ 1 1 1 ] \"float scale\" [ "
     "47.9093 ]\n"},
    {light_half,
     "LightSource \"point\" \"point3 from\" [ 1.5 -2 3 ] \"rgb I\" [ 0.5 0.5 0.5 ] \"float scale\" "
     "[ 47.9093 ]\n"},
    {background, "LightSource \"infinite\" \"rgb L\" [ 0.1 0.5 1 ]\n"},
    {surface_full,
     "MakeNamedMaterial \"txt042 matte\" \"string type\" [ \"diffuse\" ] \"rgb reflectance\" [ 0.6 "
     "0.3 0.15 ]\n"
     "MakeNamedMaterial \"txt042 coated\" \"string type\" [ \"coateddiffuse\" ] \"rgb "
     "reflectance\" [ 0.6 0.3 0.15 ] \"float roughness\" [ 0.0180084 ]\n"
     "MakeNamedMaterial \"txt042 highlight\" \"string type\" [ \"mix\" ] \"string materials\" [ "
     "\"txt042 matte\" \"txt042 coated\" ] \"float amount\" [ 0.4 ]\n"
     "MakeNamedMaterial \"txt042 mirror\" \"string type\" [ \"conductor\" ] \"rgb reflectance\" [ "
     "1 1 1 ]\n"
     "MakeNamedMaterial \"txt042 reflection\" \"string type\" [ \"mix\" ] \"string materials\" [ "
     "\"txt042 highlight\" \"txt042 mirror\" ] \"float amount\" [ 0.3 ]\n"
     "MakeNamedMaterial \"txt042 glass\" \"string type\" [ \"dielectric\" ] \"float eta\" [ 1.33 "
     "]\n"
     "MakeNamedMaterial \"txt042\" \"string type\" [ \"mix\" ] \"string materials\" [ \"txt042 "
     "reflection\" \"txt042 glass\" ] \"float amount\" [ 0.5 ]\n"},
    {surface_bare,
     "MakeNamedMaterial \"txt042\" \"string type\" [ \"diffuse\" ] \"rgb reflectance\" [ 0.6 0.3 "
     "0.15 ]\n"},
    shape(polygon,
          "AttributeBegin\n"
          "  Shape \"trianglemesh\" \"point3 P\" [ 0 0 0  1 0 0  1 1 0.5  0 1 0.5 ] \"integer "
          "indices\" [ 0 1 2  0 2 3 ]\n"
          "AttributeEnd\n"),
    shape(patch,
          "AttributeBegin\n"
          "  Shape \"trianglemesh\" \"point3 P\" [ 0 0 0  1 0 0  0 1 0.25 ] \"integer indices\" [ "
          "0 1 2 ] \"normal N\" [ 0 0 1  0.6 0 0.8  0 0 0 ]\n"
          "AttributeEnd\n"),
    shape(cone,
          "AttributeBegin\n"
          "  Shape \"trianglemesh\" \"point3 P\" [ 1.5 -1 0  1 -0.6 -0.3  0.5 -1 -3.67394e-17  1 "
          "-1.4 0.3  2 2 4  1 2.8 3.4  0 2 4  1 1.2 4.6 ] \"integer indices\" [ 0 5 4  0 1 5  1 "
          "6 5  1 2 6  2 7 6  2 3 7  3 4 7  3 0 4 ] \"normal N\" [ 1 -0 0  6.12323e-17 0.8 -0.6  "
          "-1 9.79717e-17 -7.34788e-17  -1.83697e-16 -0.8 0.6  1 -0 0  6.12323e-17 0.8 -0.6  -1 "
          "9.79717e-17 -7.34788e-17  -1.83697e-16 -0.8 0.6 ]\n"
          "AttributeEnd\n"),
    shape(box,
          "AttributeBegin\n"
          "  Shape \"trianglemesh\" \"point3 P\" [ 0 0.5 -1  2 0.5 -1  0 3 -1  2 3 -1  0 0.5 4  2 "
          "0.5 4  0 3 4  2 3 4 ] \"integer indices\" [ 0 4 6  0 6 2  1 3 7  1 7 5  0 1 5  0 5 4  2 "
          "6 7  2 7 3  0 2 3  0 3 1  4 5 7  4 7 6 ]\n"
          "AttributeEnd\n"),
    shape(sphere,
          "AttributeBegin\n"
          "  Translate 1 -2 0.5\n"
          "  Shape \"sphere\" \"float radius\" [ 3 ]\n"
          "AttributeEnd\n"),
    shape(torus,
          "AttributeBegin\n"
          "  Shape \"trianglemesh\" \"point3 P\" [ 3 2 3.5  -1 2 3.5  3 2 2.5  -1 2 2.5 ] "
          "\"integer indices\" [ 0 3 1  0 2 3  1 2 0  1 3 2  2 1 3  2 0 1  3 0 2  3 1 0 ] "
          "\"normal N\" [ 0 0 1  0 0 1  1.22465e-16 0 -1  -1.22465e-16 1.49976e-32 -1 ]\n"
          "AttributeEnd\n"),
};

// The two light scales in the table follow from the look-at point at the origin: the light at
// (1.5, -2, 3) has the squared distance 2.25 + 4 + 9 = 15.25, and 15.25 pi = 47.9093. Half the
// intensity changes the rgb and leaves the scale alone.
TEST(Pbrt, EveryStatement) { scenetest::expect_format_cases(SceneFormat::pbrt, pbrt_cases); }

// The arguments of one write_viewpoint call, kept together so that a test can copy a camera and
// change single values.
struct Camera {
    Vec4 from, at, up;
    // The angle is in degrees and the aspect is width over height. The aspect is given apart from
    // the resolution and may disagree with it, as in the case of aspect 2 on a picture of 64 by
    // 64.
    double angle, aspect;
    // Narrowed to 16 bits at the call, so values have to stay within 32767.
    int x_res, y_res;
};

// Writes the camera's viewpoint as pbrt text. If up_after is given, it receives the up vector as
// the call left it, so that a test can see whether the writer changed it.
std::string viewpoint_text(const Camera& c, Vec4* up_after = nullptr) {
    // write_viewpoint takes up through a pointer to non-const, so it gets a copy; the camera in
    // the table stays what the result is compared with.
    Vec4 up = c.up;
    const std::string text = pbrt_text([&] {
        scenelib::write_viewpoint(&c.from, &c.at, &up, c.angle, c.aspect, 0.01,
                                  static_cast<std::int16_t>(c.x_res),
                                  static_cast<std::int16_t>(c.y_res));
    });
    if (up_after != nullptr) *up_after = up;
    return text;
}

// The aspect 4 / 3 equals 320 / 240, which is why the expected text of this camera has no
// frameaspectratio.
const Camera showcase_camera = {
    {0, -13, 7, 1}, {0, 1.5, 1, 1}, {0, 0, 1, 0}, 45, 4.0 / 3.0, 320, 240};

// One camera and the exact text expected for it; why is shown with a failure.
struct ViewpointCase {
    const char* why;
    Camera camera;
    const char* text;
};

// Two choices are covered. The fov is the given angle from aspect 1 up, and below it the narrower
// width's: 0.75 tan 22.5 = 0.31066, whose arc tangent 17.258 doubles to 34.5159. The
// frameaspectratio is written when the aspect differs from x over y resolution, and also when the
// y resolution is 0 and that quotient can't be formed.
const ViewpointCase viewpoint_cases[] = {
    {"landscape: fov is the vertical angle, the aspect the resolution's", showcase_camera,
     "LookAt 0 -13 7  0 1.5 1  0 0 1\n"
     "Camera \"perspective\" \"float fov\" [ 45 ]\n"
     "Film \"rgb\" \"integer xresolution\" [ 320 ] \"integer yresolution\" [ 240 ]\n"
     "WorldBegin\n"},
    {"portrait: fov spans the width, 2 atan(0.75 tan 22.5)",
     {{0, -13, 7, 1}, {0, 1.5, 1, 1}, {0, 0, 1, 0}, 45, 0.75, 240, 320},
     "LookAt 0 -13 7  0 1.5 1  0 0 1\n"
     "Camera \"perspective\" \"float fov\" [ 34.5159 ]\n"
     "Film \"rgb\" \"integer xresolution\" [ 240 ] \"integer yresolution\" [ 320 ]\n"
     "WorldBegin\n"},
    {"an aspect other than the resolution's, and an up off the perpendicular",
     {{1, 5, 1.5, 1}, {0, 0, 0, 1}, {0, 1, 3, 0}, 30, 2, 64, 64},
     "LookAt 1 5 1.5  0 0 0  0 1 3\n"
     "Camera \"perspective\" \"float fov\" [ 30 ] \"float frameaspectratio\" [ 2 ]\n"
     "Film \"rgb\" \"integer xresolution\" [ 64 ] \"integer yresolution\" [ 64 ]\n"
     "WorldBegin\n"},
    {"no height to take an aspect from",
     {{0, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 0}, 60, 1, 64, 0},
     "LookAt 0 0 0  0 0 1  0 1 0\n"
     "Camera \"perspective\" \"float fov\" [ 60 ] \"float frameaspectratio\" [ 1 ]\n"
     "Film \"rgb\" \"integer xresolution\" [ 64 ] \"integer yresolution\" [ 0 ]\n"
     "WorldBegin\n"},
};

// The text ends in WorldBegin, because in pbrt the camera and film are options that must come
// before it and lights, materials and shapes after it. So a viewpoint has to be written ahead of
// the rest of a scene.
TEST(PbrtViewpoint, WritesTheOptionsAndBeginsTheWorldLeavingUpAlone) {
    for (const ViewpointCase& c : viewpoint_cases) {
        SCOPED_TRACE(c.why);
        Vec4 up_after;
        EXPECT_EQ(viewpoint_text(c.camera, &up_after), c.text);
        // Compares bytes, so any change counts, however small. The third case has the power to
        // show one: its up (0, 1, 3) has the dot product -9.5 with the view direction (-1, -5,
        // -1.5), and making it perpendicular would alter it.
        EXPECT_EQ(std::memcmp(&up_after, &c.camera.up, sizeof up_after), 0);
    }
}

// pbrt's fov spans the shorter side: for a portrait picture the width,
// aspect * 2 tan(angle / 2) at unit distance.
TEST(PbrtViewpoint, PortraitFieldOfViewSpansTheLibrarysWidth) {
    // All below 1, where the width is the shorter side; 0.999 lies just short of the change to the
    // plain vertical angle.
    for (double aspect : {0.2, 0.5, 0.75, 0.999}) {
        for (double angle : {10.0, 45.0, 90.0, 150.0}) {
            // The copy keeps the resolution of 320 by 240, a landscape picture. The fov must
            // therefore follow the aspect argument and not the film's shape.
            Camera c = showcase_camera;
            c.angle = angle;
            c.aspect = aspect;
            const std::vector<PbrtStatement> s = pbrt_statements(viewpoint_text(c));
            // LookAt, Camera, Film and WorldBegin. An ASSERT, since the lines after it index into
            // the list.
            ASSERT_EQ(s.size(), 4u);
            ASSERT_EQ(s[1].directive, "Camera");
            const double fov = s[1].numbers("fov").at(0);
            // Half of each angle, in radians, gives half the picture's side at unit distance. For
            // aspect 0.5 and angle 90 the half width is 0.5 * tan 45 = 0.5, so the fov is 2 atan
            // 0.5 = 53.1301. Testing the quotient against 1 makes the tolerance relative, which
            // suits numbers printed to six digits.
            EXPECT_NEAR(std::tan(fov * pi / 360) / (aspect * std::tan(angle * pi / 360)), 1.0, 2e-5)
                << aspect << " " << angle;
        }
    }
}

// The text of one light with no viewpoint before it. Its scale then depends on the look-at point
// left by an earlier call, so a test that checks the scale has to call look_at() first.
std::string light_text(const Light& light) {
    return pbrt_text([&] { scenelib::write_light(&light); });
}

// The look-at point the lights are scaled for comes from the last
// viewpoint, in whatever format it was written.
void look_at(const Vec4& at) {
    // The eye stands 10 units from the point along -y, so the view direction is never zero and
    // never parallel to the up vector along z, wherever the point is.
    const Vec4 from = {at.x, at.y - 10, at.z, 1};
    Vec4 up = {0, 0, 1, 0};
    // The returned text is dropped. What counts is that the library remembers the look-at point
    // after this scene is done, for the lights written later.
    scene_text(SceneFormat::none,
               [&] { scenelib::write_viewpoint(&from, &at, &up, 45, 1, 0.01, 64, 64); });
}

// The intensity goes into the rgb and the distance into the scale. An intensity of zero stands for
// 1. At the look-at point itself the squared distance is 0, and a scale of 0 would put the light
// out, so the expected scale there is pi * 1 = 3.14159.
TEST(PbrtLight, ScalesByPiTimesTheSquaredDistanceToTheLookAtPoint) {
    look_at({1, 2, 0, 1});
    // (1, 6, 4) is 32 squared away; 32 pi = 100.531.
    EXPECT_EQ(light_text({1, 6, 4, 0.0}),
              "LightSource \"point\" \"point3 from\" [ 1 6 4 ] \"rgb I\" [ 1 1 1 ]"
              " \"float scale\" [ 100.531 ]\n");
    // A negative zero compares equal to zero and must count as the missing intensity too, not
    // print as -0.
    EXPECT_EQ(light_text({1, 6, 4, -0.0}),
              "LightSource \"point\" \"point3 from\" [ 1 6 4 ] \"rgb I\" [ 1 1 1 ]"
              " \"float scale\" [ 100.531 ]\n");
    // From (1, 2, 0) to (4, 6, 0) the squared distance is 9 + 16 = 25, and 25 pi = 78.5398. The
    // intensity 0.5 shows in the rgb alone.
    EXPECT_EQ(light_text({4, 6, 0, 0.5}),
              "LightSource \"point\" \"point3 from\" [ 4 6 0 ] \"rgb I\" [ 0.5 0.5 0.5 ]"
              " \"float scale\" [ 78.5398 ]\n");
    // At the look-at point itself, as if at distance 1.
    EXPECT_EQ(light_text({1, 2, 0, 2}),
              "LightSource \"point\" \"point3 from\" [ 1 2 0 ] \"rgb I\" [ 2 2 2 ]"
              " \"float scale\" [ 3.14159 ]\n");
    // A new viewpoint replaces the remembered point: (3, 0, 4) is 25 squared away from the origin,
    // but would be 4 + 4 + 16 = 24 from the old one. It also leaves the point at the origin, from
    // which the lights in pbrt_cases are measured.
    look_at({0, 0, 0, 1});
    EXPECT_EQ(light_text({3, 0, 4, 1}),
              "LightSource \"point\" \"point3 from\" [ 3 0 4 ] \"rgb I\" [ 1 1 1 ]"
              " \"float scale\" [ 78.5398 ]\n");
}

// pbrt's point light of intensity I and scale s gives the irradiance
// E = s I / d^2 on a surface facing it at distance d, and a diffuse surface
// of reflectance R there has the radiance R E / pi.  At the look-at point
// of the scene's text (its LookAt) that must be R i, what a light of
// intensity i without falloff gives in the other formats (i = 0 standing
// for 1): near the point and far from it, in any direction.
TEST(PbrtLight, LightsTheLookAtPointAsALightWithoutFalloff) {
    const Vec4 from = {0, -13, 7, 1}, at = {0, 1.5, 1, 1};
    // The last one has length 7, so the directions are brought to unit length before the distance
    // is applied.
    const Vec4 directions[] = {{0, 0, 1, 0}, {-0.6, 0, 0.8, 0}, {2, -3, 6, 0}};
    // Distances on both sides of 1: the scale has to shrink below pi for a near light (0.25 gives
    // 0.0625 pi) as well as grow for a far one.
    for (double distance : {0.25, 1.0, 4.0, 30.0}) {
        for (const Vec4& direction : directions) {
            for (double intensity : {1.0, 0.4, 3.0, 0.0}) {
                const Vec4 unit = scenetest::unit(direction);
                // Placed relative to the look-at point, so that distance is exactly what the scale
                // should be made of.
                const Light light = {at.x + distance * unit.x, at.y + distance * unit.y,
                                     at.z + distance * unit.z, intensity};
                SCOPED_TRACE(testing::Message()
                             << "distance " << distance << ", direction " << direction.x << " "
                             << direction.y << " " << direction.z << ", intensity " << intensity);
                // Viewpoint and light are written in one scene, in this order, so the LookAt that
                // is read back is the point the light was scaled for.
                const std::vector<PbrtStatement> s = pbrt_statements(pbrt_text([&] {
                    Vec4 up = {0, 0, 1, 0};
                    scenelib::write_viewpoint(&from, &at, &up, 45, 1, 0.01, 64, 64);
                    scenelib::write_light(&light);
                }));
                // The four statements of the viewpoint and then the light; the fixed indices 0 and
                // 4 below rely on this.
                ASSERT_EQ(s.size(), 5u);
                ASSERT_EQ(s[0].directive, "LookAt");
                ASSERT_EQ(s[4].directive, "LightSource");
                const auto number = [](const std::string& text) {
                    return std::strtod(text.c_str(), nullptr);
                };
                // LookAt has nine bare numbers: the eye at 0 to 2, the point looked at from 3 to
                // 5, the up vector at 6 to 8.
                const Vec4 look_at = {number(s[0].arguments.at(3)), number(s[0].arguments.at(4)),
                                      number(s[0].arguments.at(5)), 1};
                // From here on the numbers come from the text and not from the light passed in, so
                // the check covers what pbrt would read, rounding included.
                const std::vector<double> position = s[4].numbers("from");
                const std::vector<double> rgb = s[4].numbers("I");
                const std::vector<double> scale = s[4].numbers("scale");
                ASSERT_EQ(position.size(), 3u);
                ASSERT_EQ(rgb.size(), 3u);
                ASSERT_EQ(scale.size(), 1u);
                const Vec4 to_light = {position[0] - look_at.x, position[1] - look_at.y,
                                       position[2] - look_at.z, 0};
                const double d2 = scenetest::dot(to_light, to_light);
                // Zero intensity stands for 1, so the radiance expected is that of a light of
                // intensity 1.
                const double white = intensity == 0.0 ? 1.0 : intensity;
                for (double reflectance : {0.8, 0.25}) {
                    for (double channel : rgb) {
                        // With distance 4 and intensity 0.4 the scale is 16 pi = 50.2655 and d2 is
                        // 16, so the irradiance is 0.4 pi = 1.25664. A reflectance of 0.8 then
                        // gives 0.8 * 0.4 = 0.32, and the distance has dropped out.
                        const double irradiance = scale[0] * channel / d2;
                        const double radiance = reflectance * irradiance / pi;
                        // Six digits in each of the numbers read.
                        EXPECT_NEAR(radiance, reflectance * white, 2e-5 * reflectance * white);
                    }
                }
            }
        }
    }
}

TEST(PbrtBackground, IsALightAtInfinity) {
    // The fourth component is set to 7 to show that it stays out of the text, which has three
    // numbers.
    const Vec4 color = {0.1, 0.5, 1, 7};
    EXPECT_EQ(pbrt_text([&] { scenelib::write_background(&color); }),
              "LightSource \"infinite\" \"rgb L\" [ 0.1 0.5 1 ]\n");
}

// One write_surface call and the text of its materials.
struct SurfaceCase {
    const char* why;
    Vec4 color;
    // In the order of write_surface's arguments after the colour. The angle is in degrees.
    double ambient, diffuse, reflection, specular, highlight_angle, transmission, ior;
    const char* text;  // with NAME for the generated name
};

const SurfaceCase surface_cases[] = {
    {"diffuse only; ambient has no counterpart",
     {0.5, 0.25, 1, 0},
     0.3,
     0.8,
     0,
     0,
     5,
     0,
     1.5,
     "MakeNamedMaterial \"NAME\" \"string type\" [ \"diffuse\" ] \"rgb reflectance\" [ 0.4 0.2 0.8 "
     "]\n"},
    {"reflectances kept within [0, 1]",
     {2, -1, 0.5, 0},
     0,
     0.9,
     -0.0,
     -0.0,
     5,
     -0.0,
     1.5,
     "MakeNamedMaterial \"NAME\" \"string type\" [ \"diffuse\" ] \"rgb reflectance\" [ 1 0 0.45 "
     "]\n"},
    {"a highlight: the coated layer mixed in by the specular weight",
     {0.9, 0.2, 0.15, 0},
     0.15,
     0.7,
     0,
     0.5,
     5,
     0,
     1,
     "MakeNamedMaterial \"NAME matte\" \"string type\" [ \"diffuse\" ] \"rgb reflectance\" [ 0.63 "
     "0.14 0.105 ]\n"
     "MakeNamedMaterial \"NAME coated\" \"string type\" [ \"coateddiffuse\" ] \"rgb reflectance\" "
     "[ 0.63 0.14 0.105 ] \"float roughness\" [ 0.0180084 ]\n"
     "MakeNamedMaterial \"NAME\" \"string type\" [ \"mix\" ] \"string materials\" [ \"NAME matte\" "
     "\"NAME coated\" ] \"float amount\" [ 0.5 ]\n"},
    {"the sharpest highlight, no angle",
     {1, 1, 1, 0},
     0,
     1,
     0,
     1,
     0,
     0,
     1,
     "MakeNamedMaterial \"NAME matte\" \"string type\" [ \"diffuse\" ] \"rgb reflectance\" [ 1 1 1 "
     "]\n"
     "MakeNamedMaterial \"NAME coated\" \"string type\" [ \"coateddiffuse\" ] \"rgb reflectance\" "
     "[ 1 1 1 ] \"float roughness\" [ 0 ]\n"
     "MakeNamedMaterial \"NAME\" \"string type\" [ \"mix\" ] \"string materials\" [ \"NAME matte\" "
     "\"NAME coated\" ] \"float amount\" [ 1 ]\n"},
    {"the widest highlight, from 45 degrees on",
     {1, 1, 1, 0},
     0,
     1,
     0,
     0.25,
     80,
     0,
     1,
     "MakeNamedMaterial \"NAME matte\" \"string type\" [ \"diffuse\" ] \"rgb reflectance\" [ 1 1 1 "
     "]\n"
     "MakeNamedMaterial \"NAME coated\" \"string type\" [ \"coateddiffuse\" ] \"rgb reflectance\" "
     "[ 1 1 1 ] \"float roughness\" [ 0.546918 ]\n"
     "MakeNamedMaterial \"NAME\" \"string type\" [ \"mix\" ] \"string materials\" [ \"NAME matte\" "
     "\"NAME coated\" ] \"float amount\" [ 0.25 ]\n"},
    {"a mirror mixed in by the reflection",
     {0.6, 0.65, 0.7, 0},
     0.1,
     0.5,
     0.4,
     0,
     3,
     0,
     1,
     "MakeNamedMaterial \"NAME matte\" \"string type\" [ \"diffuse\" ] \"rgb reflectance\" [ 0.3 "
     "0.325 0.35 ]\n"
     "MakeNamedMaterial \"NAME mirror\" \"string type\" [ \"conductor\" ] \"rgb reflectance\" [ 1 "
     "1 1 ]\n"
     "MakeNamedMaterial \"NAME\" \"string type\" [ \"mix\" ] \"string materials\" [ \"NAME matte\" "
     "\"NAME mirror\" ] \"float amount\" [ 0.4 ]\n"},
    {"glass of the ior mixed in by the transmission",
     {0.8, 0.9, 1, 0},
     0.1,
     0.3,
     0,
     0,
     2,
     0.7,
     1.33,
     "MakeNamedMaterial \"NAME matte\" \"string type\" [ \"diffuse\" ] \"rgb reflectance\" [ 0.24 "
     "0.27 0.3 ]\n"
     "MakeNamedMaterial \"NAME glass\" \"string type\" [ \"dielectric\" ] \"float eta\" [ 1.33 ]\n"
     "MakeNamedMaterial \"NAME\" \"string type\" [ \"mix\" ] \"string materials\" [ \"NAME matte\" "
     "\"NAME glass\" ] \"float amount\" [ 0.7 ]\n"},
    {"every layer, in order: highlight, mirror, glass",
     {0.8, 0.9, 1, 0},
     0.1,
     0.3,
     0.1,
     0.6,
     2,
     0.7,
     1.5,
     "MakeNamedMaterial \"NAME matte\" \"string type\" [ \"diffuse\" ] \"rgb reflectance\" [ 0.24 "
     "0.27 0.3 ]\n"
     "MakeNamedMaterial \"NAME coated\" \"string type\" [ \"coateddiffuse\" ] \"rgb reflectance\" "
     "[ 0.24 0.27 0.3 ] \"float roughness\" [ 0.00293183 ]\n"
     "MakeNamedMaterial \"NAME highlight\" \"string type\" [ \"mix\" ] \"string materials\" [ "
     "\"NAME matte\" \"NAME coated\" ] \"float amount\" [ 0.6 ]\n"
     "MakeNamedMaterial \"NAME mirror\" \"string type\" [ \"conductor\" ] \"rgb reflectance\" [ 1 "
     "1 1 ]\n"
     "MakeNamedMaterial \"NAME reflection\" \"string type\" [ \"mix\" ] \"string materials\" [ "
     "\"NAME highlight\" \"NAME mirror\" ] \"float amount\" [ 0.1 ]\n"
     "MakeNamedMaterial \"NAME glass\" \"string type\" [ \"dielectric\" ] \"float eta\" [ 1.5 ]\n"
     "MakeNamedMaterial \"NAME\" \"string type\" [ \"mix\" ] \"string materials\" [ \"NAME "
     "reflection\" \"NAME glass\" ] \"float amount\" [ 0.7 ]\n"},
};

// The name is made by the library and not known beforehand, so it is read from the text and put in
// place of NAME. A sphere is written after the surface to show that shapes refer to the finished
// mix and not to one of its layers.
TEST(PbrtSurface, NamedLayersUnderTheGeneratedName) {
    for (const SurfaceCase& c : surface_cases) {
        SCOPED_TRACE(c.why);
        const std::string text = pbrt_text([&] {
            scenelib::write_surface(&c.color, c.ambient, c.diffuse, c.reflection, c.specular,
                                    c.highlight_angle, c.transmission, c.ior);
            // The primitives that follow name it.
            const Vec4 ball = {0, 0, 0, 1};
            scenelib::write_sphere(&ball, 0);
        });
        // Splits the output: up to here the materials, from here on the sphere. No material
        // statement contains this word.
        const std::size_t primitive = text.find("AttributeBegin\n");
        ASSERT_NE(primitive, std::string::npos);
        // The name is the first quoted word.
        const std::size_t open = text.find('"') + 1;
        // The generated names are six characters, txt and three digits. The first material may be
        // called "txt042 matte", so the quoted word can't be taken whole.
        const std::string generated = text.substr(open, 6);
        EXPECT_EQ(generated.substr(0, 3), "txt");
        // Each NAME is replaced, those in the lists of mixed materials included, so all layers
        // must share one generated name.
        EXPECT_EQ(text.substr(0, primitive), replaced(c.text, "NAME", generated));
        // The Translate is written even for a centre at the origin, where it moves nothing.
        EXPECT_EQ(text.substr(primitive), "AttributeBegin\n  NamedMaterial \"" + generated +
                                              "\"\n  Translate 0 0 0\n"
                                              "  Shape \"sphere\" \"float radius\" [ 1 ]\n"
                                              "AttributeEnd\n");
    }
}

// pbrt's Trowbridge-Reitz distribution with alpha^2 = roughness is
// [alpha^2 / (alpha^2 cos^2 a + sin^2 a)]^2 of its peak at angle a off the
// normal: a half at the highlight angle, where the library's Phong
// highlight halves.
TEST(PbrtSurface, CoatHighlightHalvesAtTheHighlightAngle) {
    const Vec4 white = {1, 1, 1, 0};
    // All below 45 degrees. From there on the roughness no longer grows with the angle, as the
    // case of 80 degrees in surface_cases shows with its 0.546918, and the halving would not hold.
    for (double degrees : {0.5, 1.0, 5.0, 10.0, 30.0, 44.0}) {
        const std::string text =
            pbrt_text([&] { scenelib::write_surface(&white, 0, 1, 0, 1, degrees, 0, 1); });
        const std::vector<PbrtStatement> s = pbrt_statements(text);
        // Matte, coated and the mix: the specular weight is 1, and without reflection and
        // transmission there are no other layers. The coated one is at index 1.
        ASSERT_EQ(s.size(), 3u);
        const double alpha2 = s[1].numbers("roughness").at(0);
        const double a = degrees * pi / 180;
        const double c2 = std::cos(a) * std::cos(a), s2 = std::sin(a) * std::sin(a);
        // At 30 degrees cos^2 is 0.75 and sin^2 0.25, so halving needs roughness 0.25 / (sqrt 2 -
        // 0.75) = 0.376384. The quotient is then 0.376384 / 0.532288 = 0.70711, and its square is
        // 0.5.
        const double ratio = alpha2 / (alpha2 * c2 + s2);
        EXPECT_NEAR(ratio * ratio, 0.5, 2e-5) << degrees;
    }
}

// The text of one polygon; the corner count passed on is the vector's, narrowed to 16 bits.
std::string polygon_text(std::vector<Vec4> corners, const char* name) {
    return pbrt_text(
        [&] { scenelib::write_polygon(static_cast<std::int16_t>(corners.size()), corners.data()); },
        name);
}

// The triangles are (0, i, i + 1), so four corners give 0 1 2 and 0 2 3. No normals are written,
// which leaves the faces flat. In the second polygon the last corner is out of the plane of the
// others and is written all the same.
TEST(PbrtPolygon, IsAFlatTriangleMeshFannedAboutTheFirstCorner) {
    EXPECT_EQ(polygon_text({{-8, -5, 0, 1}, {8, -5, 0, 1}, {8, 8, 0, 1}, {-8, 8, 0, 1}}, "floor"),
              "AttributeBegin\n"
              "  NamedMaterial \"floor\"\n"
              "  Shape \"trianglemesh\" \"point3 P\" [ -8 -5 0  8 -5 0  8 8 0  -8 8 0 ]"
              " \"integer indices\" [ 0 1 2  0 2 3 ]\n"
              "AttributeEnd\n");
    // The duplicate pass drops the repeated corner; no name, no material.
    EXPECT_EQ(polygon_text({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 2, 1}},
                           nullptr),
              "AttributeBegin\n"
              "  Shape \"trianglemesh\" \"point3 P\" [ 0 0 0  1 0 0  1 1 0  0 1 2 ]"
              " \"integer indices\" [ 0 1 2  0 2 3 ]\n"
              "AttributeEnd\n");
    // Without the repeated corner two are left, too few for a triangle. The text must then be
    // empty, with no AttributeBegin or material line left behind.
    EXPECT_EQ(polygon_text({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}}, "floor"), "");
}

std::string patch_text(std::vector<Vec4> corners, std::vector<Vec4> normals, const char* name) {
    return pbrt_text(
        [&] {
            // The count comes from the corners alone, so the normals must be at least as many.
            scenelib::write_patch(static_cast<std::int16_t>(corners.size()), corners.data(),
                                  normals.data());
        },
        name);
}

// The normals are written as given and not brought to unit length: (-0.5, -1, 0) and (0, 0, 2)
// come out unchanged.
TEST(PbrtPatch, IsASmoothTriangleMeshOfAnyCountFromThree) {
    EXPECT_EQ(patch_text({{3, 5, 0.2, 1}, {6, 5, 0.2, 1}, {4.5, 5.5, 2.8, 1}},
                         {{-0.5, -1, 0, 0}, {0.5, -1, 0, 0}, {0, -1, 0.5, 0}}, "txt004"),
              "AttributeBegin\n"
              "  NamedMaterial \"txt004\"\n"
              "  Shape \"trianglemesh\" \"point3 P\" [ 3 5 0.2  6 5 0.2  4.5 5.5 2.8 ]"
              " \"integer indices\" [ 0 1 2 ] \"normal N\" [ -0.5 -1 0  0.5 -1 0  0 -1 0.5 ]\n"
              "AttributeEnd\n");
    // Repeated corners stay: a patch has no duplicate pass.
    EXPECT_EQ(patch_text({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}},
                         {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 2, 0}}, nullptr),
              "AttributeBegin\n"
              "  Shape \"trianglemesh\" \"point3 P\" [ 0 0 0  1 0 0  1 0 0  0 1 0 ]"
              " \"integer indices\" [ 0 1 2  0 2 3 ] \"normal N\" [ 0 0 1  0 0 1  0 0 1  0 0 2 ]\n"
              "AttributeEnd\n");
    // Two corners make no triangle and write nothing.
    EXPECT_EQ(patch_text({{0, 0, 0, 1}, {1, 0, 0, 1}}, {{0, 0, 1, 0}, {0, 0, 1, 0}}, "txt004"), "");
    // For an empty vector data() may be null, so the call has to give up on the count before it
    // reads a corner.
    EXPECT_EQ(patch_text({}, {}, "txt004"), "");
}

// The fourth component of base and apex is the radius at that end. With approximate 0 a cone of
// equal radii becomes pbrt's own cylinder; with 1 it becomes a mesh, as PbrtMeshes checks.
std::string cone_text(Vec4 base, Vec4 apex, int approximate, const char* name = nullptr) {
    return pbrt_text(
        [&] { scenelib::write_cone(&base, &apex, static_cast<std::int16_t>(approximate)); }, name);
}

// pbrt's cylinder stands on the z axis, so zmin is 0, zmax the length, and Rotate turns z onto the
// axis. For (3, 0, 4) the unit axis is (0.6, 0, 0.8): the angle is acos 0.8 = 36.8699 about z
// cross axis = (0, 0.6, 0). An axis along +z needs no Rotate.
TEST(PbrtCone, ACylinderIsPbrtsTubeTurnedOntoTheAxis) {
    EXPECT_EQ(cone_text({-1.5, 2, 0, 0.7}, {-1.5, 2, 2, 0.7}, 0, "txt001"),
              "AttributeBegin\n"
              "  NamedMaterial \"txt001\"\n"
              "  Translate -1.5 2 0\n"
              "  Shape \"cylinder\" \"float radius\" [ 0.7 ] \"float zmin\" [ 0 ]"
              " \"float zmax\" [ 2 ]\n"
              "AttributeEnd\n");
    // Straight down, z cross axis is zero and gives nothing to turn about, so the x axis is used
    // with 180 degrees.
    EXPECT_EQ(cone_text({1, 2, 3, 0.5}, {1, 2, 1, 0.5}, 0),
              "AttributeBegin\n"
              "  Translate 1 2 3\n"
              "  Rotate 180 1 0 0\n"
              "  Shape \"cylinder\" \"float radius\" [ 0.5 ] \"float zmin\" [ 0 ]"
              " \"float zmax\" [ 2 ]\n"
              "AttributeEnd\n");
    EXPECT_EQ(cone_text({0, 0, 0, 0.5}, {3, 0, 4, 0.5}, 0),
              "AttributeBegin\n"
              "  Translate 0 0 0\n"
              "  Rotate 36.8699 0 0.6 0\n"
              "  Shape \"cylinder\" \"float radius\" [ 0.5 ] \"float zmin\" [ 0 ]"
              " \"float zmax\" [ 5 ]\n"
              "AttributeEnd\n");
}

// pbrt's transform of the statement read back: Translate t, then Rotate
// by angle about the unit axis k (Rodrigues), acting on a point of the tube.
Vec4 placed(const PbrtStatement& translate, const PbrtStatement* rotate, Vec4 p) {
    // In pbrt the transform written nearest the shape acts first, so the point is turned before it
    // is moved. Null stands for a text without Rotate.
    if (rotate != nullptr) {
        const double angle = std::strtod(rotate->arguments.at(0).c_str(), nullptr) * pi / 180;
        Vec4 k = {std::strtod(rotate->arguments.at(1).c_str(), nullptr),
                  std::strtod(rotate->arguments.at(2).c_str(), nullptr),
                  std::strtod(rotate->arguments.at(3).c_str(), nullptr), 0};
        // The axis may be printed shorter than unit length, such as (0, 0.6, 0). pbrt normalises
        // it, and the formula below holds for a unit axis only.
        k = scenetest::unit(k);
        const Vec4 kxp = vecmath::vec_cross(k, p);
        // For the point (0, 0, 5), k = (0, 1, 0) and 36.8699 degrees, k cross p is (5, 0, 0) and k
        // dot p is 0. The turned point is (5 * 0.6, 0, 5 * 0.8) = (3, 0, 4), the apex of the
        // slanted tube above.
        const double kp = scenetest::dot(k, p), c = std::cos(angle), s = std::sin(angle);
        p = {p.x * c + kxp.x * s + k.x * kp * (1 - c), p.y * c + kxp.y * s + k.y * kp * (1 - c),
             p.z * c + kxp.z * s + k.z * kp * (1 - c), 1};
    }
    return {p.x + std::strtod(translate.arguments.at(0).c_str(), nullptr),
            p.y + std::strtod(translate.arguments.at(1).c_str(), nullptr),
            p.z + std::strtod(translate.arguments.at(2).c_str(), nullptr), 1};
}

// The tube's end circles, read back through pbrt's transform, lie on the
// caller's circles: centres on base and apex, rims at the radius from the
// axis and square to it.
TEST(PbrtCone, TheCylinderRunsFromBaseToApex) {
    // Besides plain directions these hold the hard ones: exactly along z up and down, and off it
    // by 1e-7, where the cross product that gives the turning axis is nearly zero.
    const Vec4 axes[] = {{0, 0, 1, 0},     {0, 0, -1, 0},   {1, 0, 0, 0},
                         {0, -2, 0, 0},    {3, 0, 4, 0},    {-1, 2, -3, 0},
                         {1e-7, 0, -1, 0}, {0, 1e-7, 5, 0}, {-2, -2, 0.5, 0}};
    const Vec4 base = {1, -2, 0.5, 0.75};
    for (const Vec4& d : axes) {
        SCOPED_TRACE(testing::Message() << "axis " << d.x << " " << d.y << " " << d.z);
        // The apex gets the base's radius; with unequal radii the cone would be written as a mesh
        // and not as a cylinder.
        const Vec4 apex = {base.x + d.x, base.y + d.y, base.z + d.z, base.w};
        const std::vector<PbrtStatement> s = pbrt_statements(cone_text(base, apex, 0));
        // AttributeBegin, Translate, Shape and AttributeEnd, with a Rotate before the Shape when
        // the axis calls for one. No name is given, so no NamedMaterial shifts the indices.
        ASSERT_GE(s.size(), 4u);
        ASSERT_EQ(s[1].directive, "Translate");
        const PbrtStatement* rotate = s[2].directive == "Rotate" ? &s[2] : nullptr;
        const PbrtStatement& shape = s[rotate != nullptr ? 3 : 2];
        ASSERT_EQ(shape.arguments.at(0), "cylinder");
        const double r = shape.numbers("radius").at(0);
        const double zmin = shape.numbers("zmin").at(0), zmax = shape.numbers("zmax").at(0);
        // Grows with the tube's length, because six printed digits leave an error in proportion to
        // the size of the numbers.
        const double tolerance = 1e-5 * (1 + scenetest::length(d));
        const Vec4 axis = scenetest::unit(d);
        for (int end = 0; end < 2; ++end) {
            const Vec4& centre = end == 0 ? base : apex;
            // zmin has to land on the base and zmax on the apex, so a tube turned the wrong way
            // round fails although it covers the same space.
            const double z = end == 0 ? zmin : zmax;
            const Vec4 c = placed(s[1], rotate, {0, 0, z, 1});
            EXPECT_NEAR(scenetest::length(vecmath::vec_difference(c, centre)), 0, tolerance);
            // Several points round the rim, since one alone could be at the right distance on a
            // tilted circle.
            for (double phi : {0.0, 1.0, 2.5, 4.0}) {
                const Vec4 rim = placed(s[1], rotate, {r * std::cos(phi), r * std::sin(phi), z, 1});
                const Vec4 out = vecmath::vec_difference(rim, centre);
                EXPECT_NEAR(scenetest::length(out), base.w, tolerance);
                // The line from centre to rim has no part along the axis, so the end circle is
                // square to it.
                EXPECT_NEAR(scenetest::dot(out, axis), 0, tolerance);
            }
        }
    }
}

// The triangles of pbrt text made of trianglemesh shapes, corner by corner
// through their indices.
std::vector<PrintedTriangle> pbrt_triangles(const std::string& text) {
    std::vector<PrintedTriangle> triangles;
    for (const PbrtStatement& s : pbrt_statements(text)) {
        if (s.directive != "Shape") continue;
        // An EXPECT because an ASSERT can't be used in a function that returns a value.
        EXPECT_EQ(s.arguments.at(0), "trianglemesh");
        // numbers("N") is taken to be empty for shapes without normals, such as the box.
        const std::vector<double> p = s.numbers("P"), n = s.numbers("N"),
                                  index = s.numbers("indices");
        // Written as i + 2 < size so that an empty list doesn't wrap round below zero.
        for (std::size_t i = 0; i + 2 < index.size(); i += 3) {
            PrintedTriangle t;
            for (int k = 0; k < 3; ++k) {
                // The coordinates are one flat list of three per corner: index 4 starts at 12. The
                // reads use at(), so an index beyond the corners throws instead of reading past
                // the end.
                const std::size_t at = 3 * static_cast<std::size_t>(index[i + k]);
                t.corner[k] = {p.at(at), p.at(at + 1), p.at(at + 2), 1};
                // Zero normals stand for none, so triangles with and without normals share one
                // type.
                t.normal[k] =
                    n.empty() ? Vec4{0, 0, 0, 0} : Vec4{n.at(at), n.at(at + 1), n.at(at + 2), 0};
            }
            triangles.push_back(t);
        }
    }
    return triangles;
}

// What pbrt has no shape for is the library's mesh, one trianglemesh of
// shared corners: the same text as the mesh call's, and in it the
// triangles (corners, normals, winding) of the shape's Mesh.
TEST(PbrtMeshes, CarryTheLibrarysTrianglesAndNormals) {
    // The resolution is kept in the library and shapes the meshes written below. The library_mesh
    // calls pass the same 3 and 2 and must change along with it.
    scenelib::set_mesh_resolution(3, 2);
    // One shape in three ways: write is the ordinary call, mesh the call that asks for the mesh
    // directly, and library_mesh the Mesh they should both have printed.
    struct Case {
        const char* what;
        std::function<void()> write, mesh;
        std::size_t triangles;
        std::function<Mesh()> library_mesh;
    };
    // Radii 1 and 0.3: unequal, so pbrt's cylinder can't stand for it.
    const Vec4 cone_base = {-4.5, 2, 0, 1}, cone_apex = {-4.5, 2, 2, 0.3};
    const Vec4 point_base = {0, 0, 0, 1}, point_apex = {1, 1, 1, 0};
    // Equal radii would give pbrt's cylinder, so this case passes approximate 1 to get the mesh.
    const Vec4 tube_base = {0, 0, 0, 1}, tube_top = {0, 0, 2, 1};
    const Vec4 ball = {1.5, -1.5, 1, 1};
    const Vec4 ring_centre = {4.5, 2, 1, 1}, ring_axis = {0, -1, 1, 0};
    const Vec4 blob_centre = {0, 5, 1.4, 1};
    // The inner lambda copies base and apex, because these parameters are gone by the time it
    // runs. It is mutable because write_cone takes them through pointers to non-const.
    const auto cone = [](Vec4 base, Vec4 apex, int approximate) {
        return [=]() mutable {
            scenelib::write_cone(&base, &apex, static_cast<std::int16_t>(approximate));
        };
    };
    const auto cone_mesh = [](Vec4 base, Vec4 apex) {
        return [=] { scenelib::write_cone_mesh(&base, &apex); };
    };
    // Used for both calls of its case, as there is one writer for the shape. Its count is 4 * 3 *
    // 14 = 168.
    const auto blob = [&] { scenelib::write_superquadric(&blob_centre, 1.2, 1.2, 1.2, 0.5, 1.6); };
    const Case cases[] = {
        {"a truncated cone", cone(cone_base, cone_apex, 0), cone_mesh(cone_base, cone_apex), 12,
         [&] { return scenelib::cone_mesh(cone_base, cone_apex, 3, 2); }},
        // The pointed cone's triangles at its tip have no area.
        {"a pointed cone", cone(point_base, point_apex, 0), cone_mesh(point_base, point_apex), 6,
         [&] { return scenelib::cone_mesh(point_base, point_apex, 3, 2); }},
        {"a cylinder asked for as a mesh", cone(tube_base, tube_top, 1),
         cone_mesh(tube_base, tube_top), 12,
         [&] { return scenelib::cone_mesh(tube_base, tube_top, 3, 2); }},
        {"a sphere asked for as a mesh", [&] { scenelib::write_sphere(&ball, 1); },
         // 72 triangles, and 18 more where the faces' 3 and 2 points meet.
         [&] { scenelib::write_sphere_mesh(&ball); }, 90,
         [&] { return scenelib::sphere_mesh(ball, 3, 2); }},
        {"a torus",
         [&] {
             // write_torus takes the axis through a pointer to non-const. Each call gets a fresh
             // copy, so ring_axis is still the same when library_mesh uses it.
             Vec4 axis = ring_axis;
             scenelib::write_torus(&ring_centre, &axis, 0.9, 0.3, 0);
         },
         [&] {
             Vec4 axis = ring_axis;
             scenelib::write_torus_mesh(&ring_centre, &axis, 0.9, 0.3);
         },
         12, [&] { return scenelib::torus_mesh(ring_centre, ring_axis, 0.9, 0.3, 3, 2); }},
        {"a superquadric", blob, blob, 4 * 3 * (8 * 2 - 2),
         [&] { return scenelib::superquadric_mesh(blob_centre, 1.2, 1.2, 1.2, 0.5, 1.6, 3, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pbrt = pbrt_text(c.write, "txt001");
        // Both texts are written under the same name, so they can differ in the mesh only.
        EXPECT_EQ(pbrt, pbrt_text(c.mesh, "txt001"));
        const std::vector<PrintedTriangle> triangles = pbrt_triangles(pbrt);
        EXPECT_EQ(triangles.size(), c.triangles);
        // The count alone would miss a turned winding or a wrong normal; this compares the
        // triangles themselves.
        EXPECT_TRUE(scenetest::same_triangles(
            triangles, scenetest::as_printed(scenetest::mesh_triangles(c.library_mesh()))));
        // Exactly one, so the whole shape is a single mesh and not a statement per face or
        // triangle.
        EXPECT_EQ(scenetest::count_of(pbrt,
                                      "AttributeBegin\n  NamedMaterial \"txt001\"\n"
                                      "  Shape \"trianglemesh\""),
                  1u);
    }
    // The resolution outlasts the test, so it is set again for the tests that run afterwards. The
    // checks in the loop are EXPECTs, and a failed one still gets here.
    scenelib::set_mesh_resolution(4, 4);
}

TEST(PbrtBox, IsOneMeshOfTwelveTrianglesFacingOutward) {
    const Vec4 p = {-1, 0, 0, 1}, q = {1, 2, 3, 1};
    const std::string text = pbrt_text([&] { scenelib::write_box(&p, &q); }, "txt002");
    // A corner's number tells its sides: 1 is added for the far x, 2 for the far y, 4 for the far
    // z. Corner 5 = 1 + 4 is (1, 0, 3).
    EXPECT_EQ(text,
              "AttributeBegin\n"
              "  NamedMaterial \"txt002\"\n"
              "  Shape \"trianglemesh\" \"point3 P\" [ -1 0 0  1 0 0  -1 2 0  1 2 0  -1 0 3  1 0 3"
              "  -1 2 3  1 2 3 ] \"integer indices\" [ 0 4 6  0 6 2  1 3 7  1 7 5  0 1 5  0 5 4"
              "  2 6 7  2 7 3  0 2 3  0 3 1  4 5 7  4 7 6 ]\n"
              "AttributeEnd\n");
    // Each face's two triangles turn counterclockwise about its outward
    // normal, and together they cover it.
    const Vec4 centre = {0, 1, 1.5, 1};
    const std::vector<PrintedTriangle> triangles = pbrt_triangles(text);
    ASSERT_EQ(triangles.size(), 12u);
    double area = 0;
    for (const PrintedTriangle& t : triangles) {
        // The cross product points to the side from which the corners run counterclockwise, and
        // its length is twice the area. For corners 0 4 6 the edges (0, 0, 3) and (0, 2, 3) give
        // (-6, 0, 0): towards -x, with area 3, half of the 2 by 3 face.
        const Vec4 n = vecmath::vec_cross(vecmath::vec_difference(t.corner[1], t.corner[0]),
                                          vecmath::vec_difference(t.corner[2], t.corner[0]));
        const Vec4 mid = {(t.corner[0].x + t.corner[1].x + t.corner[2].x) / 3,
                          (t.corner[0].y + t.corner[1].y + t.corner[2].y) / 3,
                          (t.corner[0].z + t.corner[1].z + t.corner[2].z) / 3, 1};
        // From the centre of the box to the middle of a triangle is outward, since the box is
        // convex. The strict sign also rules out a triangle with no area.
        EXPECT_GT(scenetest::dot(n, vecmath::vec_difference(mid, centre)), 0);
        area += scenetest::length(n) / 2;
    }
    // The box measures 2 by 2 by 3, so the sum is 2 * (4 + 6 + 6) = 32. A missing or doubled
    // triangle would change it.
    EXPECT_DOUBLE_EQ(area, 2 * (2 * 2 + 2 * 3 + 2 * 3));
}

// pbrt's sphere has its centre at the origin, so the centre goes into the Translate and the fourth
// component, 0.25, becomes the radius. The flag 0 asks for this shape; with 1 the sphere is
// written as a mesh.
TEST(PbrtSphere, IsPbrtsSphereMovedToTheCentre) {
    const Vec4 ball = {1.5, 2, -1, 0.25};
    EXPECT_EQ(pbrt_text([&] { scenelib::write_sphere(&ball, 0); }, "txt001"),
              "AttributeBegin\n"
              "  NamedMaterial \"txt001\"\n"
              "  Translate 1.5 2 -1\n"
              "  Shape \"sphere\" \"float radius\" [ 0.25 ]\n"
              "AttributeEnd\n");
}

}  // namespace
