// scenelib's shapes as data: the meshes of the curved shapes (the Mesh
// record itself is in scenelib/types.h).
#pragma once

#include "scenelib/types.h"

namespace scenelib {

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

}  // namespace scenelib
