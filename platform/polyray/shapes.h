// Ray intersection and bounds of the objects the Polyray reader produces.
#pragma once

#include "scene.h"
#include "vec3.h"

namespace polyray {

struct Ray {
    Vec3 origin;
    Vec3 dir;  // unit length
};

struct Hit {
    double t = 0.0;
    // Unit normal at the hit: outward for the closed shapes, interpolated
    // from the vertex normals for a patch, and zero when the geometry gives
    // none.  It is not turned towards the ray.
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

Bounds object_bounds(const Scene& scene, const Object& object);

// The nearest hit with t_min < t < t_max, if any.
bool intersect(const Scene& scene, const Object& object, const Ray& ray, double t_min, double t_max,
               Hit& hit);

}  // namespace polyray
