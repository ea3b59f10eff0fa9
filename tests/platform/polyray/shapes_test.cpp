// Rays against each kind of object the Polyray reader produces: from
// outside, from inside, grazing, behind the ray's origin and parallel to it,
// each with the distance and the normal that its geometry gives.
#include "shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shape_scene.h"

namespace tracertest {
namespace {

struct RayCase {
    Solid solid;
    const char* what;
    Vec3 origin, dir;  // dir of any length
    bool hits;
    double t = 0.0;
    Vec3 normal{};  // unit, outward; as the tracer reports it, not turned to the ray
    double t_min = 0.0;
    double t_max = HUGE_VAL;
    // A grazing ray meets the torus at a double root of its quartic, which
    // rounding places only to about the square root of the precision.
    double tolerance = 1e-9;
};

const double root17 = std::sqrt(17.0);
// The slanted side of the cone below faces (4, 0, 1) where it crosses y = 0
// on the side of +x, at every height.
const Vec3 cone_side{4.0 / root17, 0.0, 1.0 / root17};

const Solid ball = sphere({0, 0, 0}, 2);
const Solid block = box({1, 1, 1}, {-1, -1, -1});  // corners in either order
const Solid frustum = cone({0, 0, 0}, 1, {0, 0, 2}, 0.5);
const Solid tube = cone({0, 0, 0}, 1, {0, 0, 2}, 1);
const Solid ring = torus({0, 0, 0}, {0, 0, 1}, 2, 0.5);
const Solid square = polygon({{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}});
const Solid ell = polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
const Solid flat = patch({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});

// The normals written at a patch's corners, of any length, blended by the
// hit's distance from the corners: (0.25, 0.25) lies half way between
// corner 0 and the far edge.
const Vec3 bent_normal[3] = {{0, 0, 2}, {1, 0, 1}, {0, 1, 3}};
Vec3 unit(Vec3 v) { return v * (1.0 / std::sqrt(dot(v, v))); }
const Vec3 bent_at_quarter =
    unit(unit(bent_normal[0]) * 0.5 + unit(bent_normal[1]) * 0.25 + unit(bent_normal[2]) * 0.25);

const RayCase ray_cases[] = {
    {ball, "from outside", {0, 0, -5}, {0, 0, 1}, true, 3, {0, 0, -1}},
    {ball, "from inside, off the centre", {1, 0, 0}, {1, 0, 0}, true, 1, {1, 0, 0}},
    {ball, "grazing its rim", {2, 0, -5}, {0, 0, 1}, true, 5, {1, 0, 0}},
    {ball, "just past its rim", {2.000001, 0, -5}, {0, 0, 1}, false},
    {ball, "behind the ray", {0, 0, 5}, {0, 0, 1}, false},
    {ball, "beyond t_max", {0, 0, -5}, {0, 0, 1}, false, 0, {}, 0, 2.9},
    {ball, "near side before t_min: the far side", {0, 0, -5}, {0, 0, 1}, true, 7, {0, 0, 1}, 4},
    {sphere({1, 2, 3}, 0.5),
     "off the origin, obliquely",
     {0, 0, 0},
     {1, 2, 3},
     true,
     std::sqrt(14.0) - 0.5,
     unit({-1, -2, -3})},

    {block, "from outside", {0, 0, -5}, {0, 0, 1}, true, 4, {0, 0, -1}},
    {block, "from inside", {0, 0, 0}, {1, 0, 0}, true, 1, {1, 0, 0}},
    {block, "from inside, towards -y", {0.5, 0.5, 0.5}, {0, -1, 0}, true, 1.5, {0, -1, 0}},
    {block, "obliquely", {-3, 0, -0.5}, {1, 0, 0.1}, true, 2 * std::sqrt(1.01), {-1, 0, 0}},
    {block, "grazing a face", {1, 0, -5}, {0, 0, 1}, true, 4, {0, 0, -1}},
    {block, "parallel to a face, beside it", {1.000001, 0, -5}, {0, 0, 1}, false},
    {block, "behind the ray", {0, 0, 5}, {0, 0, 1}, false},
    {block, "beyond t_max", {0, 0, -5}, {0, 0, 1}, false, 0, {}, 0, 3.5},

    {frustum, "from outside", {5, 0, 1}, {-1, 0, 0}, true, 4.25, cone_side},
    {frustum, "from inside", {0, 0, 1}, {1, 0, 0}, true, 0.75, cone_side},
    {frustum, "parallel to the axis", {0.9, 0, -5}, {0, 0, 1}, true, 5.4, cone_side},
    {frustum, "along the axis, through the open ends", {0, 0, -5}, {0, 0, 1}, false},
    {frustum, "past the apex end", {5, 0, 2.5}, {-1, 0, 0}, false},
    {frustum, "grazing its side", {0.75, -5, 1}, {0, 1, 0}, true, 5, cone_side},
    // One root only: the ray runs beside the far side's slant line.
    {frustum,
     "parallel to the far side",
     {0.25, 0, 0},
     {0.5, 0, 2},
     true,
     0.75 * std::sqrt(4.25),
     cone_side},
    {frustum, "behind the ray", {5, 0, 1}, {1, 0, 0}, false},

    {tube, "from outside", {0, -5, 1}, {0, 1, 0}, true, 4, {0, -1, 0}},
    {tube, "from inside", {0, 0, 1}, {0, -1, 0}, true, 1, {0, -1, 0}},
    {tube, "grazing its side", {1, -5, 1}, {0, 1, 0}, true, 5, {1, 0, 0}},
    {tube, "parallel to the axis, inside", {0.5, 0, -5}, {0, 0, 1}, false},
    {tube, "behind the ray", {0, -5, 1}, {0, -1, 0}, false},
    {cone({1, 1, 1}, 0.5, {3, 3, 1}, 0.5),
     "on a slanted axis",
     {2, 2, -5},
     {0, 0, 1},
     true,
     5.5,
     {0, 0, -1}},

    // Along the x axis the ray crosses the tube twice on each side of the hole.
    {ring, "through both tube sections, root 1", {-5, 0, 0}, {1, 0, 0}, true, 2.5, {-1, 0, 0}},
    {ring, "through both tube sections, root 2", {-5, 0, 0}, {1, 0, 0}, true, 3.5, {1, 0, 0}, 3},
    {ring, "through both tube sections, root 3", {-5, 0, 0}, {1, 0, 0}, true, 6.5, {-1, 0, 0}, 4},
    {ring, "through both tube sections, root 4", {-5, 0, 0}, {1, 0, 0}, true, 7.5, {1, 0, 0}, 7},
    {ring, "through both tube sections, past root 4", {-5, 0, 0}, {1, 0, 0}, false, 0, {}, 8},
    {ring, "along the axis, through the hole", {0, 0, -5}, {0, 0, 1}, false},
    {ring, "from inside the tube", {2, 0, 0}, {0, 0, 1}, true, 0.5, {0, 0, 1}},
    {ring, "from the hole", {0, 0, 0}, {1, 0, 0}, true, 1.5, {-1, 0, 0}},
    {ring, "down onto the tube", {0, 2, 5}, {0, 0, -1}, true, 4.5, {0, 0, 1}},
    {ring, "obliquely onto the tube", {0, -1, 4}, {0, 0.6, -0.8}, true, 4.5, {0, -0.6, 0.8}},
    {ring,
     "grazing its outer equator",
     {2.5, -5, 0},
     {0, 1, 0},
     true,
     5,
     {1, 0, 0},
     0,
     HUGE_VAL,
     1e-7},
    {ring, "grazing its top", {-5, 0, 0.5}, {1, 0, 0}, true, 3, {0, 0, 1}, 0, HUGE_VAL, 1e-7},
    {ring, "just above the tube", {-5, 0, 0.500001}, {1, 0, 0}, false},
    {ring, "behind the ray", {5, 0, 0}, {1, 0, 0}, false},
    {ring, "beyond t_max", {-5, 0, 0}, {1, 0, 0}, false, 0, {}, 0, 2.4},
    {torus({1, 2, 3}, {0, 2, 0}, 2, 0.5),
     "about a y axis of length 2, across",
     {1, 2, -3},
     {0, 0, 1},
     true,
     3.5,
     {0, 0, -1}},
    {torus({1, 2, 3}, {0, 2, 0}, 2, 0.5),
     "about a y axis, through the hole",
     {1, -5, 3},
     {0, 1, 0},
     false},
    {torus({1, 2, 3}, {1, 1, 1}, 2, 0.5),
     "about a slanted axis, through the hole",
     {-4, -3, -2},
     {1, 1, 1},
     false},

    {square, "from below", {0, 0, -4}, {0, 0, 1}, true, 5, {0, 0, 1}},
    {square, "from above", {0.5, 0.5, 5}, {0, 0, -1}, true, 4, {0, 0, 1}},
    {square, "obliquely", {0, 0, 0}, {0.3, 0.4, 1}, true, std::sqrt(1.25), {0, 0, 1}},
    {square, "just inside an edge", {0.999999, 0, -4}, {0, 0, 1}, true, 5, {0, 0, 1}},
    {square, "just outside an edge", {1.000001, 0, -4}, {0, 0, 1}, false},
    {square, "in its plane", {-5, 0, 1}, {1, 0, 0}, false},
    {square, "parallel to its plane", {-5, 0, 2}, {1, 0, 0}, false},
    {square, "behind the ray", {0, 0, 2}, {0, 0, 1}, false},
    {ell, "concave, in its arm", {0.5, 1.5, 5}, {0, 0, -1}, true, 5, {0, 0, 1}},
    {ell, "concave, in its notch", {1.5, 1.5, 5}, {0, 0, -1}, false},
    {polygon({{2, 0, 0}, {2, 1, 0}, {2, 0, 1}}),
     "in the plane x = 2",
     {5, 0.25, 0.25},
     {-1, 0, 0},
     true,
     3,
     {1, 0, 0}},

    {flat, "from above", {0.25, 0.25, 3}, {0, 0, -1}, true, 3, {0, 0, 1}},
    {flat, "from below", {0.25, 0.25, -2}, {0, 0, 1}, true, 2, {0, 0, 1}},
    {flat, "outside its long edge", {0.6, 0.6, 3}, {0, 0, -1}, false},
    {flat, "in its plane", {-1, 0.25, 0}, {1, 0, 0}, false},
    {flat, "behind the ray", {0.25, 0.25, 3}, {0, 0, 1}, false},
    {patch({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {bent_normal[0], bent_normal[1], bent_normal[2]}),
     "with bent normals",
     {0.25, 0.25, 3},
     {0, 0, -1},
     true,
     3,
     bent_at_quarter},
};

TEST(PolyrayShapes, RaysMeetEachShapeWhereItsGeometrySays) {
    for (const RayCase& c : ray_cases) {
        SCOPED_TRACE(c.solid.kind + ", " + c.what + ": ray from " + text_of(c.origin) + " along " +
                     text_of(c.dir));
        const polyray::Scene scene = scene_of({c.solid});
        const polyray::Geometry geometry(scene);
        const polyray::Ray ray{c.origin, unit(c.dir)};
        polyray::Hit hit;
        const bool hits = geometry.intersect(0, ray, c.t_min, c.t_max, hit);
        EXPECT_EQ(hits, c.hits);
        if (!hits || !c.hits) continue;
        geometry.complete(0, ray, hit);
        EXPECT_NEAR(hit.t, c.t, c.tolerance);
        EXPECT_NEAR(hit.normal.x, c.normal.x, c.tolerance);
        EXPECT_NEAR(hit.normal.y, c.normal.y, c.tolerance);
        EXPECT_NEAR(hit.normal.z, c.normal.z, c.tolerance);
    }
}

// Everything the hierarchy skips lies outside some object's bounds, so
// every point a ray can meet an object at must lie inside them.  Each ray
// is followed past every hit to the object's further ones.
TEST(PolyrayShapes, EveryHitLiesWithinTheObjectsBounds) {
    RandomSolids random(7031);
    for (int kind = 0; kind < RandomSolids::kind_count; ++kind) {
        int hits = 0;
        std::string name;
        for (int n = 0; n < 150; ++n) {
            const Solid solid = random.of_kind(kind, 2.0);
            name = solid.kind;
            const polyray::Scene scene = scene_of({solid});
            const polyray::Geometry geometry(scene);
            const polyray::Bounds bounds = geometry.bounds(0);
            const Vec3 middle = (bounds.lo + bounds.hi) * 0.5, half = (bounds.hi - bounds.lo) * 0.5;
            for (int r = 0; r < 40; ++r) {
                // From anywhere near the object, towards a point of its box.
                const Vec3 origin = middle + random.point(2.0 * std::sqrt(dot(half, half)) + 0.1);
                const Vec3 target{middle.x + half.x * random.uniform(-1, 1),
                                  middle.y + half.y * random.uniform(-1, 1),
                                  middle.z + half.z * random.uniform(-1, 1)};
                const polyray::Ray ray{origin, unit(target - origin)};
                polyray::Hit hit;
                double t_min = 0.0;
                for (int further = 0;
                     further < 4 && geometry.intersect(0, ray, t_min, HUGE_VAL, hit); ++further) {
                    ++hits;
                    const Vec3 p = ray.origin + ray.dir * hit.t;
                    SCOPED_TRACE(solid.kind + " " + std::to_string(n) + ": hit at " + text_of(p) +
                                 " by the ray from " + text_of(ray.origin) + " along " +
                                 text_of(ray.dir));
                    const double slack = 1e-9 * (1.0 + std::sqrt(dot(p, p)));
                    EXPECT_GE(p.x, bounds.lo.x - slack);
                    EXPECT_GE(p.y, bounds.lo.y - slack);
                    EXPECT_GE(p.z, bounds.lo.z - slack);
                    EXPECT_LE(p.x, bounds.hi.x + slack);
                    EXPECT_LE(p.y, bounds.hi.y + slack);
                    EXPECT_LE(p.z, bounds.hi.z + slack);
                    if (::testing::Test::HasFailure()) return;
                    t_min = hit.t + 1e-9 * (1.0 + hit.t);
                }
            }
        }
        // Rays aimed into the box hit the object often enough to mean something.
        EXPECT_GT(hits, 1000) << name;
    }
}

}  // namespace
}  // namespace tracertest
