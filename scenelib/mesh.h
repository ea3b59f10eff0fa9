// scenelib's shapes as data: the meshes of the curved shapes (the Mesh
// record itself is in scenelib/types.h).
#pragma once

#include "scenelib/types.h"

namespace scenelib {

// What a writer asks of a mesh before it writes it: positions and normals
// as many, every number finite, the normals of unit length (within 1e-6),
// every index below the number of corners.  Throws a SceneError that names
// the fault, in the very words of SceneWriter::mesh.
void check_mesh(const Mesh& mesh);
// Whether the triangles close round a volume: with corners taken as one
// where their positions are equal bit for bit, every edge belongs to
// exactly two triangles, once in each direction (so they all turn the same
// way).  A mesh without triangles is not closed.
bool is_closed(const Mesh& mesh);
// The sum of the triangles' areas.
double surface_area(const Mesh& mesh);
// The volume a closed mesh encloses: positive where the triangles run
// counterclockwise seen from outside.  Throws a SceneError for a mesh that
// is not closed.
double enclosed_volume(const Mesh& mesh);

// The meshes of the curved shapes at the mesh resolution (mesh_u, mesh_v),
// each 1 to 32767.  Their arguments are checked as SceneWriter checks its
// calls' (a SceneError names the function and the argument:
// "torus_mesh: normal (0, 0, 0) is zero"), and a shape whose arithmetic
// overflows is refused in the writer's words.
//
// Each is the surface the writer's patches approximate, made to close: a
// point of the surface is one position, bit for bit, wherever the grid
// reaches it again (a seam's last column is its first, a pole one point
// on the axis, the sphere's faces meet on shared edge points), and corners
// equal in position and normal are one corner.  Where the surface is
// smooth the normals there agree too, so the mesh is closed by index;
// at a tip or an edge (a cone's apex, the poles of a superquadric whose
// latitude exponent is 2 or more) the corners keep their own normals and
// the mesh is closed by position (is_closed).  No triangle has no area:
// the writer's degenerate patches are left out, so a Mesh has at most the
// counts below, the writer's (a sphere whose mesh_u and mesh_v differ has
// a few more).  Away from the seams and poles the corners are the
// writer's own numbers.
//
// The cone from base to apex (each x, y, z and its radius in w): 4 mesh_u
// triangles in one open band round the axis, its boundary the two rims (a
// pointed cone's tip is a point); normals straight away from the axis;
// mesh_v is not used.  The band goes round the axis in 2 mesh_u steps,
// each a quad from the base's rim to the apex's.
Mesh cone_mesh(const Vec4& base, const Vec4& apex, int mesh_u, int mesh_v);
// The cube-sphere (center x, y, z, radius w): each of the six faces of a
// cube cut into mesh_u by mesh_v cells of two triangles (u across the face
// by equal angles, v down it), 12 mesh_u mesh_v in all.  Where mesh_u and
// mesh_v differ, a face's side and its neighbour's have different points;
// the triangles along the cube's edges are then split at the neighbour's
// points, so that the sphere closes with a few more triangles.
Mesh sphere_mesh(const Vec4& sphere, int mesh_u, int mesh_v);
// 2 mesh_u mesh_v triangles about the axis normal (made unit): mesh_u
// steps round the tube (from its top over the outer equator) and mesh_v
// round the axis, so a torus at (8, 4) is a square ring of octagonal tube.
Mesh torus_mesh(const Vec4& center, const Vec4& normal, double major_radius, double minor_radius,
                int mesh_u, int mesh_v);
// The superquadric of SceneWriter::superquadric: 4 mesh_u columns round
// the z axis (the longitude, from +x towards +y) by 4 mesh_v bands from
// the south pole to the north (the latitude), 4 mesh_u (8 mesh_v - 2)
// triangles.  Exponents of 0 are the exception: at (0, 0) the grid
// collapses onto the box's corners and its axes (15 points at (4, 4)), and
// the mesh only leaves out the triangles of no area.  What is left is
// closed by position, and from a resolution of 2 on it is the box itself,
// in far fewer triangles than the count above.
Mesh superquadric_mesh(const Vec4& center, double radius_x, double radius_y, double radius_z,
                       double lat_exponent, double lon_exponent, int mesh_u, int mesh_v);

}  // namespace scenelib
