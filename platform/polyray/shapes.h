// Ray intersection and bounds of the objects the Polyray reader produces.
#pragma once

#include <cstddef>
#include <vector>

#include "scene.h"
#include "vec3.h"

namespace polyray {

struct Ray {
    Vec3 origin;
    Vec3 dir;  // unit length
};

struct Hit {
    double t = 0.0;
    // The barycentric weights of a patch's corners 1 and 2 at the hit.
    double u = 0.0, w = 0.0;
    // Unit normal at the hit: outward for the closed shapes, interpolated
    // from the vertex normals for a patch, and zero when the geometry gives
    // none.  It is not turned towards the ray.  A patch gets it, and its
    // lift, only from Geometry::complete: shadow rays and the hits that a
    // nearer one replaces never need them.
    Vec3 normal;
    // How far to move the hit, on the side the normal points to, before
    // rays leave it.  A patch is flat while its normals describe a curved
    // surface; rays that left the flat triangle would be shadowed by its
    // neighbours along the terminator, so they leave from the curved
    // surface the normals describe instead.
    Vec3 lift;
};

struct Bounds {
    Vec3 lo;
    Vec3 hi;
};

// The scene's objects for the tracer, with what every ray would otherwise
// recompute worked out once: the plane normals of the polygons.
class Geometry {
public:
    explicit Geometry(const Scene& scene);

    // Objects are numbered from 0, the patches after them.
    std::size_t size() const { return scene_.objects.size() + scene_.patches.size(); }
    Bounds bounds(std::size_t object) const;
    std::size_t surface(std::size_t object) const;

    // The nearest hit on one object with t_min < t < t_max, if any.
    bool intersect(std::size_t object, const Ray& ray, double t_min, double t_max, Hit& hit) const;
    // Fills in what a patch's hit leaves out: its normal and its lift.
    void complete(std::size_t object, const Ray& ray, Hit& hit) const;

private:
    const Scene& scene_;
    std::vector<Vec3> plane_normals_;  // per object; zero for all but polygons
};

}  // namespace polyray
