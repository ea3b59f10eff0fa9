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

// The meshes of the curved shapes, as the writers write them at the mesh
// resolution (mesh_u, mesh_v), each 1 to 32767 (anything else throws a
// SceneError): the same triangles in the same order with the same corners,
// a corner equal (bit for bit) in position and normal to one already made
// stored once.  The counts of triangles are those of the writers
// (SceneWriter's cone_mesh, sphere_mesh, torus_mesh and superquadric).
//
// The cone from base to apex (each x, y, z and its radius in w): 4 mesh_u
// triangles in one band, normals straight away from the axis; mesh_v is
// not used.
Mesh cone_mesh(const Vec4& base, const Vec4& apex, int mesh_u, int mesh_v);
// The cube-sphere (center x, y, z, radius w): 12 mesh_u mesh_v triangles.
Mesh sphere_mesh(const Vec4& sphere, int mesh_u, int mesh_v);
// 2 mesh_u mesh_v triangles about the axis normal (made unit; a zero axis
// throws "Bad torus normal").
Mesh torus_mesh(const Vec4& center, const Vec4& normal, double major_radius, double minor_radius,
                int mesh_u, int mesh_v);
// 4 mesh_u (8 mesh_v - 2) triangles; see SceneWriter::superquadric for the
// shape.
Mesh superquadric_mesh(const Vec4& center, double radius_x, double radius_y, double radius_z,
                       double lat_exponent, double lon_exponent, int mesh_u, int mesh_v);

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
