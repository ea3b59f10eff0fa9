// scenelib's module-wide functions: one module-wide writer, changed by its
// setters for every later call.  A call that cannot go on writes one line
// and ends the process with status 1; no writer returns a status.  They
// suit a program that writes one scene at a time on one thread and keeps
// its surface names running across scenes, as the animation driver does;
// they are not safe to call from two threads.  SceneWriter
// (scenelib/scene_writer.h) writes the same text.
#pragma once

#include <cstdint>
#include <cstdio>

#include "scenelib/scene_writer.h"

namespace scenelib {

// --- Setters -------------------------------------------------------------
// Initially: standard output, POV-Ray 1.0, no surface name, resolution 4 by 4.

// Null selects standard output; any other stream is used as given.
void set_output_stream(std::FILE* stream);
// Stores the pointer, not a copy: the caller keeps the string alive and may
// change it.  Null means no current surface.
void set_surface_name(const char* name);
// Stored without a range check.
void set_output_format(SceneFormat format);
void set_output_format(std::int16_t code);
// Changes both resolutions only when u > 0 and v > 0.
void set_mesh_resolution(std::int16_t u, std::int16_t v);

// --- Scene-level writers -------------------------------------------------

// The camera at from, looking at at, with up pointing up the picture;
// angle is the field of view across the picture's height in degrees, and
// aspect the picture's width over its height.  POV-Ray, Polyray and pbrt
// (through LookAt) are left-handed, their right being up x (at - from), and
// Tachyon draws NFF the same way round; X3D and glTF readers are
// right-handed, so their pictures are the mirror image of those.
// In the two POV-Ray formats, up is working storage: on return
// it holds the up vector written (length 2 tan(angle/2)); elsewhere it is
// only read.  In pbrt it also begins the world block, and in X3D it writes
// the file's header, so in those formats it comes first.
void write_viewpoint(const Vec4* from, const Vec4* at, Vec4* up, double angle, double aspect,
                     double hither, std::int16_t x_res, std::int16_t y_res);
// One white point light.
void write_light(const Light* light);
// The colour seen where no object is hit (nothing in the POV-Ray formats;
// in pbrt a light at infinity, which also lights the scene).
void write_background(const Vec4* color);
// A surface for the objects written after it.  highlight_angle is in
// degrees: the highlight falls to half its peak where the reflected and the
// viewing direction are twice that apart, giving the Phong exponent
// -ln 2 / ln cos(2 highlight_angle) (100000 for 0 or less, 1e-6 from 45 on);
// Polyray writes the angle itself.  In the POV-Ray, Polyray,
// Rayshade, pbrt and X3D formats it is a definition with a generated name (txt000,
// txt001, ..., unique for the whole run) that becomes the current surface
// name; in every other case the current name becomes null.
void write_surface(const Vec4* color, double ambient, double diffuse, double reflection,
                   double specular, double highlight_angle, double transmission, double ior);

// --- Primitive writers ---------------------------------------------------

// A flat polygon.  Corners closer than 1e-8 to their successor are dropped
// in one pass; fewer than three left writes nothing.  POV-Ray and QRT get a
// fan of triangles.  The caller's array is not changed.
void write_polygon(std::int16_t vertex_count, const Vec4* vertices);
// A triangle with a normal at every corner.  QRT and the format none hand
// the corners to write_polygon; the POV-Ray, Polyray, Vivid and Rayshade
// formats end the run with a message when vertex_count is not 3; pbrt and
// X3D write three or more as a fan and fewer as nothing.
void write_patch(std::int16_t vertex_count, const Vec4* vertices, const Vec4* normals);

// A cone, truncated cone or cylinder from the base circle (center x, y, z,
// radius w) to the apex circle, with open ends.  approximate != 0 writes
// the band of patches of write_cone_mesh in every format.  In POV-Ray 1.0
// the caller's two records come back exchanged when apex is the narrower.
// pbrt has only the cylinder: another cone is always the mesh.
void write_cone(Vec4* base, Vec4* apex, std::int16_t approximate);
// The cone's mesh: 4 * mesh_u patches in one band around the axis, each
// corner's normal pointing straight away from the axis.
void write_cone_mesh(const Vec4* base, const Vec4* apex);

// An axis-aligned box from two opposite corners, used as given (not
// sorted into a least and a greatest corner): the format's own box where
// it has one, elsewhere its six faces through write_polygon.
void write_box(const Vec4* corner1, const Vec4* corner2);

// A sphere (center x, y, z, radius w).  approximate != 0, or the format
// none, writes the cube-sphere mesh of write_sphere_mesh.
void write_sphere(const Vec4* sphere, std::int16_t approximate);
// 12 * mesh_u * mesh_v patches with exact normals.
void write_sphere_mesh(const Vec4* sphere);

// A torus about the axis normal through center.  Native in Polyray and
// Rayshade; elsewhere, or with approximate != 0, the mesh of
// write_torus_mesh, which makes the caller's normal unit in place and ends
// the run with "Bad torus normal" for a zero axis.  An unknown format code
// writes nothing; with approximate != 0 it still runs the mesh, axis check
// included, without text.
void write_torus(const Vec4* center, Vec4* normal, double major_radius, double minor_radius,
                 std::int16_t approximate);
// 2 * mesh_u * mesh_v patches.
void write_torus_mesh(const Vec4* center, Vec4* normal, double major_radius, double minor_radius);
// --- Superquadric --------------------------------------------------------

// The point at longitude u and latitude v is (radius_x c(v)^lat c(u)^lon,
// radius_y c(v)^lat s(u)^lon, radius_z s(v)^lat) about center, each power
// keeping its base's sign: the latitude exponent shapes the profile along
// z, the longitude exponent the cross-section about z.  With equal radii
// (1, 1) is the sphere, (2, 2) the octahedron, (0, 1) the cylinder and
// (0, 0) the cube; exponents above 2 hollow the sides into a star.
// The closed mesh of 4 mesh_u columns by 4 mesh_v bands of patches,
// 4 mesh_u * (8 mesh_v - 2) in all, through write_patch.
void write_superquadric(const Vec4* center, double radius_x, double radius_y, double radius_z,
                        double lat_exponent, double lon_exponent);

// --- The end of a scene -------------------------------------------------

// Writes what the format keeps for the scene's end (glb's whole file;
// nothing in the text formats).  The next call begins a new scene.
void write_end();

}  // namespace scenelib
