// The polyray program end to end: a scene file in a scratch directory in,
// out.tga out, checked against the geometry the scene describes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/polyray/frame_scene.h"
#include "platform/polyray/scene_view.h"
#include "platform/targa_file.h"

namespace platformtest {
namespace {

// Renders `scene` and returns the picture; fails the test if polyray did
// not succeed.
Picture render(const std::string& scene) {
    ScratchDir dir;
    write_file(dir / "scene.pi", scene);
    const Outcome run = run_in(dir.path(), POLYRAY_EXE, {"scene.pi"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out.tga", "scene.pi"}));
    return read_targa(dir / "out.tga");
}

int byte_of(double c) {
    return static_cast<int>(std::lround(255.0 * std::fmin(1.0, std::fmax(0.0, c))));
}

// A red plane fills the upper part of the view; rows are stored from the
// top (descriptor 0x20), so the file's first pixel is red and its last one
// the black background.
TEST(PolyrayProgram, WritesAnUncompressedTargaOfTheViewpointsResolutionTopRowFirst) {
    ScratchDir dir;
    write_file(dir / "scene.pi",
               "viewpoint { from <0, 0, 5> at <0, 0, 0> up <0, 1, 0> angle 30 aspect 1.3333 hither "
               "0.01 resolution 40, 30 }\n"
               "define red texture { surface { ambient <1, 0, 0>, 1 } }\n"
               "object { polygon 4, <-9, 0.2, 0>,  <9, 0.2, 0>,  <9, 9, 0>,  <-9, 9, 0> red }\n");
    ASSERT_EQ(run_in(dir.path(), POLYRAY_EXE, {"scene.pi"}).status, 0);
    const std::string file = read_file(dir / "out.tga");
    ASSERT_EQ(file.size(), 18u + 40 * 30 * 3);
    EXPECT_EQ(file.substr(0, 18), std::string("\0\0\2\0\0\0\0\0\0\0\0\0\x28\0\x1e\0\x18\x20", 18));
    EXPECT_EQ(file.substr(18, 3), std::string("\0\0\xff", 3));  // blue, green, red
    EXPECT_EQ(file.substr(file.size() - 3), std::string(3, '\0'));
}

// ---- the first frame of the animation ------------------------------------

class FrameZero : public ::testing::TestWithParam<bool> {
protected:
    const View view{{1, 5, 1.5}, {0, 0, 0}, {0, 0, 1}, 45, 1, 64, 64};
    const double radius = 1.5;
    // One pixel's width at the distance of the sphere.
    const double pixel = view.pixel_angle() * std::sqrt(dot(view.from, view.from));
};

// The sphere's colour has more blue than green, the floor's less.
bool looks_like_sphere(Rgb c) { return c.b > c.g; }

TEST_P(FrameZero, SilhouetteIsTheSpheresProjectionWithinAPixel) {
    const Picture image = render(frame_zero(GetParam()));
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 64);
    int inside = 0, outside = 0;
    for (int row = 0; row < 64; ++row)
        for (int col = 0; col < 64; ++col) {
            const double m = miss_distance(view.from, view.ray(col, row), {0, 0, 0});
            SCOPED_TRACE("pixel " + std::to_string(col) + ", " + std::to_string(row));
            if (m < radius - pixel) {
                EXPECT_TRUE(looks_like_sphere(image.at(col, row)));
                ++inside;
            } else if (m > radius + pixel) {
                EXPECT_FALSE(looks_like_sphere(image.at(col, row)));
                ++outside;
            }
        }
    EXPECT_GT(inside, 900);
    EXPECT_GT(outside, 2000);
}

// Where a pixel sees the floor, its colour is the floor's ambient part plus
// the diffuse light of every lamp the sphere does not hide; pixels too near
// an edge of a shadow or of the sphere are left out.  Above the floor's far
// edge only the black background shows.
TEST_P(FrameZero, FloorIsLitAndCarriesTheSpheresShadowsAndTheSkyIsBlack) {
    const Picture image = render(frame_zero(GetParam()));
    const V floor_colour{1, 0.75, 0.33};
    const V lights[3] = {{4, 3, 2}, {1, -4, 4}, {-3, 1, 5}};
    const double margin = 0.05;  // the mesh's facets lie up to 0.03 inside the sphere
    int lit = 0, shadowed = 0, sky = 0;
    for (int row = 0; row < 64; ++row)
        for (int col = 0; col < 64; ++col) {
            SCOPED_TRACE("pixel " + std::to_string(col) + ", " + std::to_string(row));
            const V d = view.ray(col, row);
            if (miss_distance(view.from, d, {0, 0, 0}) < radius + pixel) continue;
            const double t = d.z < 0 ? (-1.5 - view.from.z) / d.z : -1;
            const V p = view.from + d * t;
            if (t < 0 || std::fabs(p.x) > 30 || std::fabs(p.y) > 30) {
                EXPECT_EQ(image.at(col, row), (Rgb{0, 0, 0}));
                ++sky;
                continue;
            }
            if (std::fabs(p.x) > 29 || std::fabs(p.y) > 29) continue;
            V expected = floor_colour * 0.2;
            bool certain = true, in_shadow = false;
            for (const V& light : lights) {
                const double m = segment_distance(p, light, {0, 0, 0});
                if (std::fabs(m - radius) < margin) certain = false;
                if (m < radius) {
                    in_shadow = true;
                    continue;
                }
                const V l = unit(light - p);
                expected = expected + floor_colour * (0.8 * 0.57735 * l.z);
            }
            if (!certain) continue;
            const Rgb c = image.at(col, row);
            EXPECT_NEAR(c.r, byte_of(expected.x), 2);
            EXPECT_NEAR(c.g, byte_of(expected.y), 2);
            EXPECT_NEAR(c.b, byte_of(expected.z), 2);
            (in_shadow ? shadowed : lit) += 1;
        }
    EXPECT_GT(lit, 200);
    EXPECT_GT(shadowed, 40);
    EXPECT_GT(sky, 64);
}

// A fine mesh (about 74 000 patches whose corners are shared and stored
// once) draws the picture of the native sphere it approximates: outline,
// shading, highlight and shadows alike.  Meshes of millions of patches are
// measured in bench/, not here.
TEST(PolyrayProgram, FineMeshDrawsThePictureOfTheSphereItApproximates) {
    const Picture sphere = render(frame_zero(false));
    const Picture mesh = render(frame_zero(true, 48));
    ASSERT_EQ(mesh.pixels.size(), sphere.pixels.size());
    int differ = 0;
    for (std::size_t i = 0; i < mesh.pixels.size(); ++i) {
        const Rgb a = mesh.pixels[i], b = sphere.pixels[i];
        differ += std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8;
    }
    EXPECT_LT(differ, 10) << "of " << mesh.pixels.size() << " pixels";
}

INSTANTIATE_TEST_SUITE_P(SphereAs, FrameZero, ::testing::Values(false, true), [](const auto& info) {
    return info.param ? "PatchMesh" : "NativeSphere";
});

// ---- every object kind, where its geometry says ---------------------------

// Seen from straight above with a pure white ambient surface and a black
// background, a pixel is white exactly where an object covers it.
const View above{{0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 45, 1, 64, 64};
const char* const above_scene =
    "viewpoint { from <0, 0, 10> at <0, 0, 0> up <0, 1, 0> angle 45 aspect 1 hither 0.01 "
    "resolution 64, 64 }\n"
    "background <0, 0, 0>\n"
    "define flat texture { surface { ambient <1, 1, 1>, 1 } }\n";

bool covered(const Picture& image, V point) {
    int col = 0, row = 0;
    above.project(point, col, row);
    EXPECT_TRUE(col >= 0 && col < image.width && row >= 0 && row < image.height);
    const Rgb c = image.at(col, row);
    EXPECT_TRUE(c == (Rgb{255, 255, 255}) || c == (Rgb{0, 0, 0}))
        << c.r << " " << c.g << " " << c.b;
    return c.r == 255;
}

TEST(PolyrayProgram, EveryObjectKindCoversWhereItsGeometrySays) {
    const struct {
        const char* object;
        std::vector<V> hits;
        std::vector<V> misses;
    } cases[] = {
        {"polygon 4, <1, 1, 0>,  <3, 1, 0>,  <3, 2, 0>,  <1, 2, 0>",
         {{2, 1.5, 0}, {1.2, 1.2, 0}},
         {{2, 0.5, 0}, {2, 2.5, 0}, {0, 0, 0}}},
        // Not convex: the notch of the L stays empty.
        {"polygon 6, <0, 0, 0>,  <2, 0, 0>,  <2, 1, 0>,  <1, 1, 0>,  <1, 2, 0>,  <0, 2, 0>",
         {{0.5, 1.5, 0}, {1.5, 0.5, 0}},
         {{1.5, 1.5, 0}, {-0.5, 0.5, 0}}},
        {"patch <0, 0, 0>, <0, 0, 1>, <2, 0, 0>, <0, 0, 1>, <0, 2, 0>, <0, 0, 1>",
         {{0.5, 0.5, 0}, {1.5, 0.2, 0}},
         {{1.5, 1.5, 0}, {-0.5, 0.5, 0}}},
        {"sphere <-2, 1, 0>, 1",
         {{-2, 1, 0}, {-2, 1.8, 0}, {-2.8, 1, 0}},
         {{-2, 2.4, 0}, {0, 1, 0}}},
        // Corners in either order.
        {"box <3, -1, 1>, <1, -3, -1>", {{2, -2, 1}, {1.1, -2.9, 1}}, {{3.5, -2, 1}, {2, -0.5, 1}}},
        // Open ends: looking down the axis, the middle shows the background
        // and the rim shows the inside wall.
        {"cylinder <0, 0, -1>, <0, 0, 1>, 1",
         {{0.95, 0, 1}, {0, -0.95, 1}},
         {{0, 0, 0}, {0.5, 0, 1}, {1.3, 0, 1}}},
        {"cone <-3, 2, 0>, 1, <1, 2, 0>, 0.25",
         {{-2.5, 2, 0}, {-2.5, 2.8, 0}, {0.5, 2.2, 0}},
         {{0.5, 2.6, 0}, {1.5, 2, 0}, {-2.5, 3.3, 0}}},
        {"cone <0, 0, -1>, 1.2, <0, 0, 1>, 0.6", {{0.7, 0, 1}}, {{0, 0, 0}, {1.6, 0, 0}}},
        // Axis along the view: a ring with the background in its hole.
        {"torus 1.5, 0.5, <0, 0, 0>, <0, 0, 1>",
         {{1.5, 0, 0}, {0, -1.5, 0}, {-1.2, 0, 0}},
         {{0, 0, 0}, {0.6, 0, 0}, {2.5, 0, 0}}},
        // Axis across the view, and not of unit length: the ring stands on
        // edge and is seen as a bar along x.
        {"torus 1.5, 0.5, <0, 0, 0>, <0, 5, 0>",
         {{0, 0, 0}, {1.5, 0, 0}, {0, 0.3, 0}},
         {{0, 0.8, 0}, {2.5, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        const Picture image =
            render(std::string(above_scene) + "object { " + c.object + " flat }\n");
        ASSERT_EQ(image.width, 64);
        for (const V& p : c.hits)
            EXPECT_TRUE(covered(image, p)) << p.x << ", " << p.y << ", " << p.z;
        for (const V& p : c.misses)
            EXPECT_FALSE(covered(image, p)) << p.x << ", " << p.y << ", " << p.z;
    }
}

// The screen's right is up x (at - from): seen from +z with y up, +x lies
// on the left of the picture, as in the POV-Ray camera our library writes.
TEST(PolyrayProgram, ScreenRightIsUpCrossTheViewDirection) {
    const Picture image =
        render(std::string(above_scene) + "object { sphere <2, 0, 0>, 0.5 flat }\n");
    int col = 0, row = 0;
    above.project({2, 0, 0}, col, row);
    EXPECT_LT(col, 32);
    EXPECT_EQ(image.at(col, row), (Rgb{255, 255, 255}));
    EXPECT_EQ(image.at(63 - col, row), (Rgb{0, 0, 0}));
}

TEST(PolyrayProgram, HitherHidesWhatIsNearerThanIt) {
    // A small sphere 3 units before the eye in front of a large one.
    const std::string objects =
        "background <0, 0, 1>\nobject { sphere <0, 0, 7>, 0.5 flat }\nobject { sphere <0, 0, -5>, "
        "4 }\n";
    const std::string near = std::string(above_scene) + objects;
    std::string far = near;
    far.replace(far.find("hither 0.01"), 11, "hither 4");
    EXPECT_EQ(render(near).at(32, 32), (Rgb{255, 255, 255}));
    const Rgb behind = render(far).at(32, 32);
    EXPECT_NE(behind, (Rgb{255, 255, 255}));
    EXPECT_NE(behind, (Rgb{0, 0, 255}));  // the large sphere, not the background
}

// ---- shading ----------------------------------------------------------------

const std::string lamp_scene =
    "viewpoint { from <0, 0, 10> at <0, 0, 0> up <0, 1, 0> angle 45 aspect 1 hither 0.01 "
    "resolution 64, 64 }\n"
    "background <0, 0, 0>\n"
    "light <1, 1, 1>, <0, 0, 1000>\n"
    "define matte texture { surface { diffuse <1, 1, 1>, 1 } }\n";

// A flat square of two patches under a lamp straight above.  With all
// vertex normals up it is evenly lit; with the normals along its two sides
// x = -3 and x = 3 tilted outwards, its middle is brighter than those sides.
TEST(PolyrayProgram, PatchesAreShadedByTheirInterpolatedNormals) {
    auto square = [](const std::string& at_minus_x, const std::string& at_plus_x) {
        return "object { patch <-3, -3, 0>, " + at_minus_x + ", <3, -3, 0>, " + at_plus_x +
               ", <3, 3, 0>, " + at_plus_x + " matte }\n" + "object { patch <-3, -3, 0>, " +
               at_minus_x + ", <3, 3, 0>, " + at_plus_x + ", <-3, 3, 0>, " + at_minus_x +
               " matte }\n";
    };
    const Picture even = render(lamp_scene + square("<0, 0, 1>", "<0, 0, 1>"));
    const Picture curved = render(lamp_scene + square("<-1, 0, 1>", "<1, 0, 1>"));
    int col_plus = 0, col_minus = 0, col_mid = 0, row = 0;
    above.project({2.8, 0, 0}, col_plus, row);
    above.project({-2.8, 0, 0}, col_minus, row);
    above.project({0, 0, 0}, col_mid, row);
    EXPECT_EQ(even.at(col_plus, row), even.at(col_mid, row));
    EXPECT_EQ(even.at(col_minus, row), even.at(col_mid, row));
    EXPECT_EQ(even.at(col_mid, row).r, 255);
    EXPECT_GT(curved.at(col_mid, row).r, curved.at(col_plus, row).r + 40);
    EXPECT_GT(curved.at(col_mid, row).r, curved.at(col_minus, row).r + 40);
    EXPECT_NEAR(curved.at(col_plus, row).r, curved.at(col_minus, row).r, 2);
}

// The highlight falls to half its height where the surface normal is turned
// by the microfacet angle from the mirror direction.  Seen from far away with
// the lamp at the eye, that is a disc of radius sin(angle) on a unit sphere.
TEST(PolyrayProgram, HighlightWidthFollowsTheMicrofacetAngle) {
    const double half_view = std::atan(1.2 / 1000.0) * 180.0 / 3.141592653589793;
    for (const double angle : {8.0, 15.0, 25.0}) {
        SCOPED_TRACE(angle);
        char scene[600];
        std::snprintf(scene, sizeof scene,
                      "viewpoint { from <0, 0, 1000> at <0, 0, 0> up <0, 1, 0> angle %g aspect 1 "
                      "hither 0.01 resolution 128, 128 }\n"
                      "light <1, 1, 1>, <0, 0, 1000>\n"
                      "define shiny texture { surface { specular white, 1 microfacet Phong %g } }\n"
                      "object { sphere <0, 0, 0>, 1 shiny }\n",
                      2 * half_view, angle);
        const Picture image = render(scene);
        int bright = 0;
        for (const Rgb& c : image.pixels) bright += c.r >= 128;
        const double expected_radius = std::sin(angle * 3.141592653589793 / 180.0) / 1.2 * 64;
        EXPECT_NEAR(std::sqrt(bright / 3.141592653589793), expected_radius, 1.0);
    }
}

// A mirror floor shows the sphere above it where the mirror image of the
// sphere lies; a clear pane shows what lies behind it.
TEST(PolyrayProgram, MirrorsReflectAndClearSurfacesTransmit) {
    const View side{{0, -10, 2}, {0, 0, 0}, {0, 0, 1}, 45, 1, 64, 64};
    const std::string scene =
        "viewpoint { from <0, -10, 2> at <0, 0, 0> up <0, 0, 1> angle 45 aspect 1 hither 0.01 "
        "resolution 64, 64 }\n"
        "background <0, 0, 1>\n"
        "define red texture { surface { ambient <1, 0, 0>, 1 } }\n"
        "define mirror texture { surface { reflection white, 1 } }\n"
        "define pane texture { surface { transmission white, 1, 1 } }\n"
        "object { polygon 4, <-50, -50, 0>,  <50, -50, 0>,  <50, 50, 0>,  <-50, 50, 0> mirror }\n"
        "object { sphere <0, 0, 2>, 1 red }\n"
        "object { polygon 4, <-1, -5, 0.5>,  <1, -5, 0.5>,  <1, -5, 3>,  <-1, -5, 3> pane }\n";
    const Picture image = render(scene);
    const struct {
        V point;
        Rgb colour;
    } probes[] = {
        {{0, 0, 2}, {255, 0, 0}},   // the sphere, through the pane
        {{0, 0, -2}, {255, 0, 0}},  // its image in the mirror
        {{3, 0, -4}, {0, 0, 255}},  // the mirror showing the sky
    };
    for (const auto& p : probes) {
        int col = 0, row = 0;
        side.project(p.point, col, row);
        EXPECT_EQ(image.at(col, row), p.colour)
            << p.point.x << ", " << p.point.y << ", " << p.point.z;
    }
}

// Two mirrors facing each other: the bounces stop at a fixed depth.  Every
// pixel sees the ambient 0.1 of six mirror hits, each seen through 0.9 of
// reflection more than the one before: 0.1 (1 - 0.9^6) / (1 - 0.9) of white.
TEST(PolyrayProgram, FacingMirrorsEndAfterFiveBounces) {
    const Picture image = render(
        "viewpoint { from <0, 0, 0> at <0, 0, 1> up <0, 1, 0> angle 10 aspect 1 hither 0.01 "
        "resolution 8, 8 }\n"
        "light <1, 1, 1>, <0, 0, 0.5>\n"
        "define m texture { surface { ambient <1, 1, 1>, 0.1 reflection white, 0.9 } }\n"
        "object { polygon 4, <-9, -9, 1>,  <9, -9, 1>,  <9, 9, 1>,  <-9, 9, 1> m }\n"
        "object { polygon 4, <-9, -9, -1>,  <9, -9, -1>,  <9, 9, -1>,  <-9, 9, -1> m }\n");
    ASSERT_EQ(image.width, 8);
    const int grey = static_cast<int>(255.0 * (1.0 - std::pow(0.9, 6)) + 0.5);
    ASSERT_EQ(grey, 119);
    for (const Rgb& c : image.pixels) EXPECT_EQ(c, (Rgb{grey, grey, grey}));
}

// A patch mesh of a sphere under one distant lamp.  Where the lamp stands
// above the true sphere's horizon by more than a little, the surface the
// vertex normals describe is lit; but near the horizon the flat facets
// themselves face away from the lamp, and a shadow ray leaving the facet
// would run into the mesh and black out a jagged band along the terminator.
// Rays leave from the curved surface instead, so nothing there is black.
TEST(PolyrayProgram, PatchMeshHasNoJaggedShadowAlongItsTerminator) {
    const View view{{0, -10, 0}, {0, 0, 0}, {0, 0, 1}, 22, 1, 64, 64};
    const V lamp = unit({1000, -300, 500});
    const scenelib::Vec4 centre{0, 0, 0, 1};
    const Picture image = render(
        "viewpoint { from <0, -10, 0> at <0, 0, 0> up <0, 0, 1> angle 22 aspect 1 hither 0.01 "
        "resolution 64, 64 }\n"
        "light <1, 1, 1>, <1000, -300, 500>\n"
        "define matte texture { surface { diffuse <1, 1, 1>, 1 } }\n" +
        polyray_text("matte", [&] { scenelib::write_superquadric(&centre, 1.5, 1.5, 1.5, 1, 1); }));
    int near_terminator = 0;
    for (int row = 0; row < 64; ++row)
        for (int col = 0; col < 64; ++col) {
            const V d = view.ray(col, row);
            // Well inside the outline, where the mesh surely covers the pixel.
            if (miss_distance(view.from, d, {0, 0, 0}) > 1.35) continue;
            const double b = dot(view.from, d);
            const double t = -b - std::sqrt(b * b - (dot(view.from, view.from) - 1.5 * 1.5));
            const double lit = dot(unit(view.from + d * t), lamp);
            if (lit < 0.05) continue;
            SCOPED_TRACE("pixel " + std::to_string(col) + ", " + std::to_string(row));
            EXPECT_GT(image.at(col, row).r, 0) << "lamp at " << lit << " above the horizon";
            near_terminator += lit < 0.2;
        }
    EXPECT_GT(near_terminator, 40);
}

// Rows are shared out among threads, and the halves of a large mesh's
// hierarchy are built side by side; the image is the same for any count.
TEST(PolyrayProgram, ImageIsTheSameForEveryThreadCount) {
    const std::string scenes[] = {
        frame_zero(true),
        frame_zero(true, 48),
        "viewpoint { from <0, -10, 2> at <0, 0, 0> up <0, 0, 1> angle 45 aspect 1.5 hither 0.01 "
        "resolution 45, 30 }\n"
        "background <0, 0, 1>\n"
        "light <1, 1, 1>, <3, -4, 6>\n"
        "define red texture { surface { ambient <1, 0, 0>, 0.2 diffuse <1, 0, 0>, 0.8 specular "
        "white, 0.5 microfacet Phong 10 } }\n"
        "define mirror texture { surface { reflection white, 0.8 } }\n"
        "define pane texture { surface { transmission white, 0.9, 1.3 } }\n"
        "object { polygon 4, <-50, -50, 0>,  <50, -50, 0>,  <50, 50, 0>,  <-50, 50, 0> mirror }\n"
        "object { sphere <0, 0, 2>, 1 red }\n"
        "object { torus 1.5, 0.3, <0, 0, 1>, <1, 0, 1> red }\n"
        "object { box <-1, -5, 0.5>, <1, -4.8, 3> pane }\n",
    };
    for (const std::string& scene : scenes) {
        ScratchDir dir;
        write_file(dir / "scene.pi", scene);
        std::string one_thread;
        for (const char* threads : {"1", "2", "7", "64", ""}) {
            SCOPED_TRACE(threads);
            std::vector<std::string> args{"scene.pi"};
            if (*threads != '\0') args = {"-t", threads, "scene.pi"};
            const Outcome run = run_in(dir.path(), POLYRAY_EXE, args);
            ASSERT_EQ(run.status, 0) << run.err;
            const std::string image = read_file(dir / "out.tga");
            if (one_thread.empty()) one_thread = image;
            EXPECT_TRUE(image == one_thread);
        }
    }
}

}  // namespace
}  // namespace platformtest
