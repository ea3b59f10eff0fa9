// The hierarchy against the plain loop over every object that it stands in
// for, on random rays through random scenes of every kind of object.
#include "bvh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "shape_scene.h"
#include "shapes.h"

namespace tracertest {
namespace {

struct Nearest {
    bool found = false;
    double t = HUGE_VAL;
    std::size_t object = 0;
};

Nearest nearest_of_all(const polyray::Geometry& geometry, const polyray::Ray& ray, double t_min,
                       double t_max) {
    Nearest best;
    for (std::size_t i = 0; i < geometry.size(); ++i) {
        polyray::Hit hit;
        if (geometry.intersect(i, ray, t_min, t_max, hit) && hit.t < best.t)
            best = {true, hit.t, i};
    }
    return best;
}

// The objects' kinds in the tracer's numbering: patches after the others.
std::vector<std::string> kinds_of(const std::vector<Solid>& solids) {
    std::vector<std::string> kinds;
    for (const Solid& s : solids)
        if (!s.patch) kinds.push_back(s.kind);
    for (const Solid& s : solids)
        if (s.patch) kinds.push_back(s.kind);
    return kinds;
}

TEST(PolyrayBvh, FindsWhatTheLoopOverAllObjectsFinds) {
    RandomSolids random(20240611);
    int hits = 0, rays = 0;
    for (int scene_number = 0; scene_number < 24; ++scene_number) {
        // From a single object to a crowd in which many overlap, every kind
        // in each, now and then a floor under all of them.
        const int count = scene_number < 7 ? 1 : random.integer(7, 150);
        std::vector<Solid> solids;
        for (int i = 0; i < count; ++i)
            solids.push_back(random.of_kind(scene_number < 7 ? scene_number : i % 7, 6.0));
        if (scene_number % 3 == 0)
            solids.push_back(polygon({{-20, -20, -7}, {20, -20, -7}, {20, 20, -7}, {-20, 20, -7}}));
        const polyray::Scene scene = scene_of(solids);
        const std::vector<std::string> kinds = kinds_of(solids);
        const polyray::Geometry geometry(scene);
        const polyray::Bvh bvh(geometry);

        for (int r = 0; r < 600; ++r) {
            // Half the rays aimed at an object, so that most of them hit.
            const Vec3 origin = random.point(9.0);
            Vec3 dir = random.direction();
            if (r % 2 == 0) {
                const Vec3 at = solids[random.integer(0, count - 1)].points[0] + random.point(0.5);
                dir = at - origin;
                dir = dir * (1.0 / std::sqrt(dot(dir, dir)));
            }
            const polyray::Ray ray{origin, dir};
            const double t_min = r % 4 < 2 ? 0.0 : random.uniform(0.0, 4.0);
            const double t_max = r % 3 == 0 ? HUGE_VAL : random.uniform(t_min, 20.0);
            SCOPED_TRACE("scene " + std::to_string(scene_number) + ", ray from " + text_of(origin) +
                         " along " + text_of(dir) + ", t in (" + std::to_string(t_min) + ", " +
                         std::to_string(t_max) + ")");
            ++rays;

            const Nearest expected = nearest_of_all(geometry, ray, t_min, t_max);
            polyray::Hit hit;
            std::size_t object = 0;
            const bool found = bvh.nearest(ray, t_min, t_max, hit, object);
            ASSERT_EQ(found, expected.found)
                << (expected.found ? "missed the " + kinds[expected.object] : "a hit on nothing");
            EXPECT_EQ(bvh.any(ray, t_min, t_max), expected.found);
            if (!found) continue;
            ++hits;
            EXPECT_EQ(object, expected.object)
                << "the " << kinds[object] << " instead of the " << kinds[expected.object];
            EXPECT_NEAR(hit.t, expected.t, 1e-9 * (1.0 + expected.t)) << kinds[expected.object];
        }
    }
    // The comparison means something only where many rays hit.
    EXPECT_GT(hits, rays / 3);
}

}  // namespace
}  // namespace tracertest
