// The tracer's parts on their own: the hierarchy's box test and the Phong
// exponent it shades with.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "bvh.h"
#include "render.h"
#include "scenelib/scenelib.h"
#include "shapes.h"
#include "support/scene_capture.h"

namespace {

using polyray::Vec3;

// A ray that lies in the plane of a face of an object's box, or along one
// of its edges, still meets the object: the hierarchy's slab test counts it
// as inside, as the box's own test does.
TEST(PolyrayTracer, RayInTheSlabPlaneOfABoxMeetsIt) {
    polyray::Scene scene;
    scene.surfaces.push_back(polyray::default_surface());
    scene.points = {{0, 0, 0}, {1, 1, 1}};
    polyray::Object box;
    box.shape = polyray::Shape::box;
    box.count = 2;
    scene.objects.push_back(box);
    const polyray::Geometry geometry(scene);
    const polyray::Bvh bvh(geometry);
    const struct {
        Vec3 origin, dir;
        bool meets;
    } cases[] = {
        {{0, 0.5, -5}, {0, 0, 1}, true},       // in the plane x = 0
        {{1, 0.5, -5}, {0, 0, 1}, true},       // in the plane x = 1
        {{0, 0, -5}, {0, 0, 1}, true},         // along the edge x = y = 0
        {{0.5, -5, 1}, {0, 1, 0}, true},       // in the plane z = 1
        {{-1e-9, 0.5, -5}, {0, 0, 1}, false},  // beside it
        {{0.5, 0.5, -5}, {0, 0, -1}, false},   // away from it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.origin.x) + " " + std::to_string(c.origin.y) + " " +
                     std::to_string(c.origin.z));
        polyray::Hit hit;
        std::size_t object = 99;
        const polyray::Ray ray{c.origin, c.dir};
        EXPECT_EQ(bvh.nearest(ray, 0.0, HUGE_VAL, hit, object), c.meets);
        EXPECT_EQ(bvh.any(ray, 0.0, HUGE_VAL), c.meets);
        if (c.meets) {
            EXPECT_EQ(object, 0u);
            EXPECT_EQ(hit.t, 5.0);
        }
    }
}

// The stand-in shades the highlight angle that Polyray text carries with
// the exponent the library writes for the formats that take one (the NFF
// surface's sixth number), to the six digits the library writes.
TEST(PolyrayTracer, PhongExponentAgreesWithTheLibrarysSurfaceWriter) {
    const scenelib::Vec4 white{1, 1, 1, 0};
    for (const double angle :
         {-5.0, 0.0, 0.01, 1.0, 5.0, 10.0, 22.5, 30.0, 44.9, 45.0, 60.0, 90.0}) {
        SCOPED_TRACE(angle);
        const std::string text = scenetest::scene_text(scenelib::SceneFormat::nff, [&] {
            scenelib::write_surface(&white, 0.1, 0.7, 0.0, 0.3, angle, 0.0, 1.0);
        });
        char expected[64];
        std::snprintf(expected, sizeof expected, "f 1 1 1 0.7 0 %g 0 1\n",
                      polyray::phong_exponent(angle));
        EXPECT_EQ(text, expected);
    }
}

}  // namespace
