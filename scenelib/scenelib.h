// scenelib: writes ray-tracing scenes as text in nine renderer formats.
//
// Two ways to write a scene, the same text either way:
//
// - A SceneWriter (below) is one scene: its stream, format, current
//   surface name, surface counter and mesh resolution are its own.  Its
//   members take vectors by value or reference, and a call that cannot go
//   on throws a SceneError and writes nothing of itself.  Pick it for new
//   code, for several scenes at once (one writer per scene, one thread
//   each if need be) and wherever the program must survive a bad call.
// - The module-wide functions (write_viewpoint, ... further down) share
//   one module-wide writer whose setters change it for every later call;
//   a call that cannot go on writes one line and ends the process with
//   status 1.  They suit a program that writes one scene at a time on one
//   thread and keeps its surface names running across scenes, as the
//   animation driver does.  They are not safe to call from two threads.
//
// Numbers are written as C "%g" (six significant digits) in the C locale
// whatever locale the host program has selected; counts as "%d".  Each
// call hands its text to the stream when it ends (a large mesh in pieces
// as it goes); the library never opens, flushes or closes a stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "vecmath/vecmath.h"

namespace scenelib {

using vecmath::Mat4;
using vecmath::mat_direction_frame;
using vecmath::mat_identity;
using vecmath::mat_multiply;
using vecmath::mat_print;
using vecmath::mat_rotation_axis;
using vecmath::mat_rotation_xyz;
using vecmath::mat_scale;
using vecmath::mat_translation;
using vecmath::mat_zero;
using vecmath::random_gaussian;
using vecmath::Vec4;
using vecmath::vec_normalize;
using vecmath::vec_quarter_turn;
using vecmath::vec_transform;

// The format codes, 0 to format_count() - 1.  Any other code (negative
// ones included) writes nothing.
enum class SceneFormat : std::int16_t {
    none = 0,
    nff = 1,
    povray1 = 2,
    polyray = 3,
    vivid = 4,
    qrt = 5,
    rayshade = 6,
    povray2 = 7,
    // pbrt-v4.  write_viewpoint writes the options and WorldBegin, so in
    // this format the viewpoint is written first (and once); hither is not
    // written.  A point light of intensity i is "rgb I" i with "float
    // scale" pi d^2, d its distance to the viewpoint's look-at point:
    // pbrt's lights fall off with d^2, the other formats' not at all, and
    // so the point the camera looks at is lit as brightly as in those.  The
    // background is an "infinite" light, which also lights the scene evenly
    // (where the others have an ambient term).
    // A surface is named layers: diffuse (reflectance diffuse * colour),
    // mixed by specular with the same under a coat (coateddiffuse, its
    // roughness giving the highlight angle's width), then by reflection
    // with a mirror (conductor) and by transmission with glass (dielectric,
    // eta ior); ambient has no counterpart.  Sphere and cylinder are pbrt's
    // shapes; polygons, patches, boxes and the meshes triangle meshes.
    pbrt = 8,
    // X3D 3.3 in the Classic VRML encoding (.x3dv), as X_ITE, Blender and
    // MeshLab read it.  write_viewpoint writes the file's header, so in this
    // format the viewpoint comes first.  Point lights without falloff, their
    // intensity held to [0, 1]; surfaces as Materials (ambient as the
    // emissive colour; X3D has no mirror reflection or refraction); Sphere,
    // Box, Cylinder and a Cone whose one end is a point natively, every
    // other primitive as triangle sets with normals.
    x3d = 9,
};

// The format's name ("none", "nff", "povray1", ...), or null for an
// unknown code.
const char* format_name(SceneFormat format);
// The format named name (as format_name spells it, lower case); false,
// with *format untouched, for any other name.
bool format_from_name(const char* name, SceneFormat* format);
// The number of known formats: their codes run from 0 to one below it.
int format_count();

// A white point light: position in x, y, z, intensity in the fourth place
// (0 stands for 1, except in Rayshade, which writes it as stored).
struct Light {
    double x, y, z, intensity;
};

// --- The writer object ---------------------------------------------------

// Why a SceneWriter call could not go on: what() is the message the
// module-wide functions print for the same fault, without its newline.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One scene written on one stream.  Each member writes what the
// module-wide function of the same name (write_...) writes, with the
// differences said here.  Nothing mutable is shared between two writers:
// two threads may each use their own.  A writer may be moved, not copied;
// one moved from may only be assigned to or destroyed.
class SceneWriter {
public:
    // stream is not owned and never closed; null stands for standard
    // output.  Throws a SceneError for a format code the library does not
    // know.  Initially no surface name and a mesh resolution of 4 by 4;
    // the surface counter starts at 0 (txt000) for each writer.
    SceneWriter(std::FILE* stream, SceneFormat format);
    ~SceneWriter();
    SceneWriter(SceneWriter&&) noexcept;
    SceneWriter& operator=(SceneWriter&&) noexcept;

    SceneFormat format() const;
    // Throws a SceneError for a code the library does not know.
    void set_format(SceneFormat format);
    // A copy is kept; empty for no current surface.
    void set_surface_name(std::string name);
    const std::string& surface_name() const;
    // Each of u and v from 1 to 32767; anything else throws a SceneError.
    void set_mesh_resolution(int u, int v);
    int mesh_u() const;
    int mesh_v() const;

    // Returns the up vector written: in the POV-Ray formats the one the
    // camera was built with (length 2 tan(angle/2)), elsewhere up itself.
    Vec4 viewpoint(const Vec4& from, const Vec4& at, const Vec4& up, double angle, double aspect,
                   double hither, int x_res, int y_res);
    void light(const Light& light);
    void background(const Vec4& color);
    // Returns the generated name, which becomes the current surface name,
    // or "" (and no current surface) where the format names no surfaces.
    std::string surface(const Vec4& color, double ambient, double diffuse, double reflection,
                        double specular, double highlight_angle, double transmission, double ior);
    // A negative count, or corners missing for a positive one, throws a
    // SceneError.
    void polygon(int vertex_count, const Vec4* vertices);
    void polygon(const std::vector<Vec4>& vertices);
    // Also throws where the format's patch is a triangle and the count is
    // not 3, and when the two vectors differ in size.
    void patch(int vertex_count, const Vec4* vertices, const Vec4* normals);
    void patch(const std::vector<Vec4>& vertices, const std::vector<Vec4>& normals);
    // base and apex are only read: in POV-Ray 1.0 the narrower end is
    // written as the base whichever it is.
    void cone(const Vec4& base, const Vec4& apex, bool approximate = false);
    void cone_mesh(const Vec4& base, const Vec4& apex);
    void box(const Vec4& corner1, const Vec4& corner2);
    // center x, y, z, radius w.
    void sphere(const Vec4& sphere, bool approximate = false);
    void sphere_mesh(const Vec4& sphere);
    // normal is only read: the mesh uses it made unit, the native tori
    // write it as given.  A mesh about an axis shorter than 1e-8 throws.
    void torus(const Vec4& center, const Vec4& normal, double major_radius, double minor_radius,
               bool approximate = false);
    void torus_mesh(const Vec4& center, const Vec4& normal, double major_radius,
                    double minor_radius);
    void superquadric(const Vec4& center, double radius_x, double radius_y, double radius_z,
                      double lat_exponent, double lon_exponent);

private:
    struct State;
    template <class Call>
    void run(Call&& call);

    std::unique_ptr<State> state_;
};

// --- The module-wide functions -------------------------------------------
// One module-wide writer: a writer that cannot go on writes one line and
// ends the process with status 1; no writer returns a status.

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
// aspect the picture's width over its height.  POV-Ray and Polyray are
// left-handed (their right is up x (at - from)), so their pictures are the
// mirror image of the right-handed readers'.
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
// Position and unit normal at tube angle a and sweep angle b of the torus
// in its own frame, carried into the scene by frame.
void torus_point(const Mat4* frame, double a, double b, double major_radius, double minor_radius,
                 Vec4* position, Vec4* normal);

// --- Superquadric --------------------------------------------------------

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

}  // namespace scenelib
