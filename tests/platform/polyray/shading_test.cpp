// The tracer's shading, pixel by pixel, against the geometry of the scene:
// the shadow ray ends at the light, and the highlight lies where the light
// mirrored in the surface meets the eye.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/polyray/scene_view.h"
#include "render.h"
#include "shape_scene.h"

namespace tracertest {
namespace {

using platformtest::View;

Vec3 unit(Vec3 v) { return v * (1.0 / std::sqrt(dot(v, v))); }
platformtest::V v_of(Vec3 a) { return {a.x, a.y, a.z}; }
Vec3 vec_of(platformtest::V a) { return {a.x, a.y, a.z}; }

polyray::Camera camera_of(const View& view) {
    polyray::Camera camera;
    camera.from = vec_of(view.from);
    camera.at = vec_of(view.at);
    camera.up = vec_of(view.up);
    camera.angle = view.angle;
    camera.aspect = view.aspect;
    camera.width = view.width;
    camera.height = view.height;
    return camera;
}

polyray::Image render_one_thread(const polyray::Scene& scene) {
    polyray::RenderOptions options;
    options.threads = 1;
    return polyray::render(scene, options);
}

int byte_at(const polyray::Image& image, int col, int row, int channel) {
    return image.rgb[(static_cast<std::size_t>(row) * image.width + col) * 3 + channel];
}

int byte_of(double c) { return static_cast<int>(std::lround(255.0 * std::fmin(1.0, c))); }

struct ShadowCase {
    const char* what;
    double light_height, ball_height;
    bool lit;
};

// A white light above the floor at the origin, and a ball of radius 1 on
// the same vertical line; the floor point below both, seen by one pixel,
// is lit unless the ball lies between it and the light.
TEST(PolyrayShading, OnlyWhatLiesBetweenAPointAndTheLightShadowsIt) {
    const ShadowCase cases[] = {
        {"ball above the light", 1.0, 3.0, true},
        {"ball between the floor and the light", 4.0, 2.0, false},
        {"ball just beyond the light", 1.0, 2.05, true},
    };
    const View view{{0, -6, 3}, {0, 0, 0}, {0, 0, 1}, 45, 1, 64, 64};
    for (const ShadowCase& c : cases) {
        SCOPED_TRACE(c.what);
        polyray::Scene scene =
            scene_of({polygon({{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}}),
                      sphere({0, 0, c.ball_height}, 1.0)});
        scene.camera = camera_of(view);
        const Vec3 light{0, 0, c.light_height};
        scene.lights.push_back({{1, 1, 1}, light});
        const polyray::Image image = render_one_thread(scene);

        int col = 0, row = 0;
        view.project({0, 0, 0}, col, row);
        const platformtest::V d = view.ray(col, row);
        const Vec3 floor_point = vec_of(view.from + d * (-view.from.z / d.z));
        const polyray::Surface& s = scene.surfaces[0];
        const double lit = s.ambient + s.diffuse * unit(light - floor_point).z;
        const int expected = byte_of(c.lit ? lit : s.ambient);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(byte_at(image, col, row, channel), expected, 1)
                << "pixel " << col << ", " << row << " on the floor at " << text_of(floor_point);
    }
}

// A ball that shows nothing but its ambient colour and a highlight.  On a
// sphere the highlight's centre is the point whose normal halves the angle
// between the directions to the light and to the eye.
TEST(PolyrayShading, HighlightLiesWhereTheMirroredLightMeetsTheEye) {
    const View view{{0, 0, -10}, {0, 0, 0}, {0, 1, 0}, 30, 1, 96, 96};
    const Vec3 eye = vec_of(view.from);
    const double radius = 2.0;
    const struct {
        const char* what;
        Vec3 light;
    } cases[] = {
        {"light up and to one side", {6, 4, -10}},
        {"light down and to the other side", {-8, -3, -6}},
        {"light beside the eye", {0.5, 0, -10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        polyray::Scene scene = scene_of({sphere({0, 0, 0}, radius)});
        scene.camera = camera_of(view);
        scene.lights.push_back({{1, 1, 1}, c.light});
        polyray::Surface& s = scene.surfaces[0];
        s.ambient = 0.1;
        s.diffuse = 0.0;
        s.specular = 0.8;
        s.microfacet_angle = 3.0;
        const polyray::Image image = render_one_thread(scene);

        Vec3 n = unit(unit(c.light) + unit(eye));
        for (int step = 0; step < 100; ++step) {
            const Vec3 p = n * radius;
            n = unit(unit(c.light - p) + unit(eye - p));
        }
        int expected_col = 0, expected_row = 0;
        view.project(v_of(n * radius), expected_col, expected_row);

        int best = -1, best_col = 0, best_row = 0;
        for (int row = 0; row < image.height; ++row)
            for (int col = 0; col < image.width; ++col)
                if (byte_at(image, col, row, 0) > best)
                    best = byte_at(image, col, row, 0), best_col = col, best_row = row;
        EXPECT_GE(best, byte_of(s.ambient + 0.9 * s.specular));
        EXPECT_LE(std::abs(best_col - expected_col), 1) << "row " << best_row;
        EXPECT_LE(std::abs(best_row - expected_row), 1) << "column " << best_col;
    }
}

}  // namespace
}  // namespace tracertest
