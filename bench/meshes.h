// The triangles that the library's meshes hand to write_patch, from the
// shapes' own generators.  The replays in replay.h format these
// very doubles, so a baseline and the library write the same numbers;
// writers_bench checks that the texts agree byte for byte before it times
// anything.
#pragma once

#include <functional>

#include "scenelib/scenelib.h"

namespace bench {

using scenelib::Vec4;

// Receives one triangle: three vertices and their three normals.
using TriangleSink = std::function<void(const Vec4* vertices, const Vec4* normals)>;

// The triangles of write_superquadric at the mesh resolution (mesh_u, mesh_v).
void superquadric_triangles(const Vec4& centre, double radius_x, double radius_y, double radius_z,
                            double lat_exponent, double lon_exponent, int mesh_u, int mesh_v,
                            const TriangleSink& sink);
// The triangles of write_sphere_mesh.
void sphere_triangles(const Vec4& sphere, int mesh_u, int mesh_v, const TriangleSink& sink);
// The triangles of write_torus_mesh; normal is taken by value, as the
// library makes the caller's record unit.
void torus_triangles(const Vec4& center, Vec4 normal, double major_radius, double minor_radius,
                     int mesh_u, int mesh_v, const TriangleSink& sink);

}  // namespace bench
