// scenelib's shapes as data: a mesh of triangles over shared corners, and
// the points and normals the curved shapes' meshes are made of.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vecmath/vecmath.h"

namespace scenelib {

using vecmath::Mat4;
using vecmath::Vec4;

// Triangles over corners, each corner a position with its unit normal.
// The triangles run counterclockwise seen from outside (the side the
// normals point to).
struct Mesh {
    std::vector<std::array<double, 3>> positions;         // one per corner
    std::vector<std::array<double, 3>> normals;           // unit, one per corner
    std::vector<std::array<std::uint32_t, 3>> triangles;  // corner indices
};

// Position and unit normal at tube angle a and sweep angle b of the torus
// in its own frame, carried into the scene by frame.
void torus_point(const Mat4* frame, double a, double b, double major_radius, double minor_radius,
                 Vec4* position, Vec4* normal);

// The superquadric.
// sign(b) * |b|^e, with 0 for a zero base (also for e = 0) and a magnitude
// of 1 for e = 0.
double signed_power(double base, double exponent);
// The surface point at longitude u and latitude v (radians); x, y, z of
// result are written, w is untouched.
void superquadric_point(double radius_x, double radius_y, double radius_z, double lat_exponent,
                        double lon_exponent, double u, double v, Vec4* result);
// The unit surface normal at (u, v); near the longitudes 0, pi/2, pi and
// 3pi/2 an exponent below 2 falls back to the sphere's direction.
void superquadric_normal(double radius_x, double radius_y, double radius_z, double lat_exponent,
                         double lon_exponent, double u, double v, Vec4* result);
}  // namespace scenelib
