// scenelib: writes ray-tracing scenes in the formats of many renderers.
//
// Reference of the writer object (read this first; the declarations
// follow below it):
//
//   SceneWriter w(stream, SceneFormat::polyray);   // one scene on a FILE*
//   w.viewpoint(from, at, up, angle, aspect, hither, x_res, y_res);
//   w.light({x, y, z, intensity});                 // a white point light
//   w.background(color);                           // r, g, b in x, y, z
//   w.surface(color, ambient, diffuse, reflection, specular, highlight_angle,
//             transmission, ior);                  // for what follows
//   w.polygon(vertices);  w.patch(vertices, normals);
//   w.cone(base, apex);   w.box(corner1, corner2);  w.sphere(sphere);
//   w.torus(center, normal, major_radius, minor_radius);
//   w.superquadric(center, rx, ry, rz, lat_exponent, lon_exponent);
//   w.set_mesh_resolution(u, v);                   // of the meshes above
//   w.mesh(superquadric_mesh(...));                // any Mesh (scenelib/mesh.h)
//   w.finish();                                    // the end: glb writes its file
//
//   SceneWriter f(std::filesystem::path("a.pov"), SceneFormat::povray2);
//                 // a temporary file beside a.pov, put in place by finish()
//                 // or, at the latest, when f goes out of scope
//
// Positions, directions and colours are Vec4 {x, y, z, w}: w carries a
// cone end's or a sphere's radius and is otherwise not read.  A call that
// cannot go on throws a SceneError and writes nothing of itself: a bad
// argument (named in the message), or a write that failed (the system's
// reason, its errno in error_number()).
//
// format_name(), format_from_name(), format_count(), format_info() and
// all_formats() describe the formats.
//
// Stop here if you only want the API; what follows is its declaration.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scenelib/mesh.h"
#include "scenelib/types.h"

namespace scenelib {

// The format's name ("none", "nff", "povray1", ...), or null for an
// unknown code.
const char* format_name(SceneFormat format);
// The format named name (as format_name spells it, lower case); false,
// with *format untouched, for any other name.
bool format_from_name(const char* name, SceneFormat* format);
// The number of known formats: their codes run from 0 to one below it.
int format_count();
// Whether the format writes text (false for glb, whose scene is bytes).
bool format_writes_text(SceneFormat format);

// What a format is, as its readers see it.
struct FormatInfo {
    SceneFormat code;
    const char* name;
    // The file name's ending its readers look for, with the dot (".pov");
    // "" for the format none, which writes no scene.
    const char* extension;
    // The file's own frame is right-handed.
    bool right_handed;
    // Its readers show the mirror image of POV-Ray's picture of the same
    // scene: the caller's coordinates go unchanged into a right-handed
    // frame.  (NFF is right-handed, but Tachyon reads its camera
    // left-handed, as POV-Ray does; X3D and glb mirror the caller's
    // coordinates into their right-handed frame.)
    bool mirrored;
    // The scene is bytes rather than text.
    bool binary;
    // The scene-level calls of which the format states nothing, by name,
    // separated by ", ": "viewpoint, light, background" in the mesh
    // formats, which have no camera (the viewpoint's up only turns their
    // frame); "" where it states every one.
    const char* leaves_out;
};
// The description of a code, or nothing for a code the library does not
// know.
std::optional<FormatInfo> format_info(SceneFormat format);
// Every format, in the order of their codes.
std::vector<FormatInfo> all_formats();

// One scene written on one stream.  Each member writes what the
// module-wide function of the same name (write_...) writes, with the
// differences said here.  Nothing mutable is shared between two writers:
// two threads may each use their own.  A writer may be moved, not copied;
// one moved from may only be assigned to or destroyed.
//
// Unlike the module-wide functions, each member checks its arguments before
// it writes anything and throws a SceneError that names the call and the
// argument ("sphere: radius -1 is not positive"): every number finite and
// 0 or 1e-100 to 1e100 in size (so that no product, square or quotient the
// formats form overflows into "inf" or "nan"); a viewpoint with from apart
// from at, up neither zero nor along the view, the angle between 0 and 180
// degrees, aspect and resolution positive; radii positive where the shape
// needs them (sphere, torus, superquadric); a cone with a length and a
// radius; a torus axis that is not zero; superquadric exponents not
// negative; ior positive and a highlight angle that has a Phong exponent;
// a surface name the format can carry (set_surface_name).  A shape whose
// mesh arithmetic still overflows is refused before its text.  Kept as
// given: a negative light intensity, a spindle torus (minor radius above
// the major), a polygon without area.
class SceneWriter {
public:
    // stream is not owned and never closed; null stands for standard
    // output.  Throws a SceneError for a format code the library does not
    // know.  Initially no surface name and a mesh resolution of 4 by 4;
    // the surface counter starts at 0 (txt000) for each writer.
    SceneWriter(std::FILE* stream, SceneFormat format);
    // The same, with a second stream for the scene's materials where the
    // format keeps them in a file of their own: OBJ writes its MTL text on
    // materials (not owned, never closed; flushed by finish()) and, where
    // materials_name is not empty, refers to it with "mtllib
    // materials_name" (a name relative to the OBJ file, without control
    // characters such as a line break: one with them throws a SceneError).  The other formats
    // write nothing on it.  Without it an OBJ scene has only the usemtl
    // names of its surfaces.
    SceneWriter(std::FILE* stream, SceneFormat format, std::FILE* materials,
                const std::string& materials_name);
    // A scene written to a file: into a temporary file beside path, which
    // finish() (or the destructor) renames over path, so that a scene that
    // fails half-way (a write error, an exception unwinding past the
    // writer, abandon()) leaves whatever was at path as it was and removes
    // the temporary file.  A path that names something other than a
    // regular file (a device such as /dev/stdout, a pipe) is written
    // directly and never replaced.  Throws a SceneError with the system's
    // reason when the file cannot be made, naming the folder where the
    // temporary file could not be.  For OBJ (the format given here) the
    // materials go to NAME.mtl beside NAME.obj (path with its extension
    // replaced), made and put in place by the same rules, which the OBJ
    // file names with mtllib; a path that is not a regular file gets no
    // MTL file, and only the usemtl names.
    SceneWriter(const std::filesystem::path& path, SceneFormat format);
    // Finishes the scene as finish() does, unless it is finished, finish()
    // or a write has already failed, or an exception is unwinding the stack
    // past the writer (then a path writer leaves its file as it was).  A
    // failure it meets cannot be thrown from here: it is one line on
    // standard error ("~SceneWriter: writing a.pov failed: ...").  Call
    // finish() to have it as a SceneError.
    ~SceneWriter();
    SceneWriter(SceneWriter&&) noexcept;
    SceneWriter& operator=(SceneWriter&&) noexcept;

    SceneFormat format() const;
    // Throws a SceneError for a code the library does not know.
    void set_format(SceneFormat format);
    // A copy is kept; empty for no current surface.  The name must be one
    // the format can write: in POV-Ray, Polyray, Rayshade and X3D letters,
    // digits and '_', not beginning with a digit (their identifiers, which
    // have no escapes); in pbrt anything but the control characters it has
    // no escape for (quotes and backslashes are escaped); in the formats
    // that name no surfaces anything, as it is not written.  Otherwise,
    // and in set_format for a format that cannot carry the current name,
    // a SceneError says why and nothing changes.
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

    // Any mesh, the caller's own included, with the current surface: one
    // statement in a format with an indexed mesh (pbrt's trianglemesh,
    // X3D's IndexedTriangleSet, glb), elsewhere the patch of each triangle
    // in order.  Positions and normals must be as many, the normals of unit
    // length (within 1e-6), every number finite and every index below the
    // number of corners; otherwise a SceneError names the fault.
    void mesh(const Mesh& mesh);

    // The end of the scene: writes what the format keeps for it (glb's
    // whole file; nothing in the text formats, whose text is already out),
    // flushes the stream and, for a writer to a path, closes the file and
    // puts it in place.  Any call after it, finish included, throws a
    // SceneError.  A writer destroyed unfinished finishes itself (see the
    // destructor).
    //
    // Every call checks the stream after its write: the first write that
    // fails throws a SceneError carrying the system's reason (and its
    // errno in error_number()), and so does every call after it.
    void finish();
    bool finished() const;
    // Ends the writer without finishing the scene: nothing more reaches the
    // stream, and a writer to a path removes its temporary file and leaves
    // whatever was at path as it was.  Any call after it throws.
    void abandon();

private:
    struct State;
    template <class Call>
    void run(const char* name, Call&& call);
    void refuse_after_finish(const char* call) const;

    std::unique_ptr<State> state_;
};

}  // namespace scenelib
