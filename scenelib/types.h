// What every layer of scenelib shares: the vector record, the format codes,
// a light, a mesh and the error a SceneWriter throws.  It includes nothing of the
// library but vecmath, so that any header, public or internal, may take it.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "vecmath/vecmath.h"

namespace scenelib {

using vecmath::Mat4;
using vecmath::Vec4;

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
    // Binary glTF 2.0 (.glb), kept whole and written at the scene's end
    // (finish(), write_end()): nothing reaches the stream before.  A root
    // node turns the viewpoint's up onto glTF's +Y.  The last viewpoint is
    // a perspective camera (yfov the angle in radians, aspectRatio, znear
    // hither, which must be positive).  A point light of intensity i is
    // i pi d^2 candela, d its distance to the look-at point, as in pbrt.  The
    // background is the scene's extras.background.  A surface is a
    // double-sided material of its generated name, its colours decoded from
    // sRGB: base colour diffuse * colour, emissive ambient * colour,
    // metallic reflection, roughness from the highlight angle (1 without a
    // highlight), KHR_materials_specular's factor specular, and
    // KHR_materials_transmission and _ior for transmission.  Every primitive
    // is triangles, polygons flat; a mesh, or a run of patches and polygons
    // of one surface, is one glTF mesh.  A number that is not finite as a
    // float, or a file past 2^32 - 1 bytes, throws.  docs/glb.md has it all.
    glb = 10,
    // The mesh files, each kept whole and written at the scene's end
    // (finish(), write_end()): every primitive as its triangles (the curved
    // ones at the mesh resolution, polygons fanned, boxes as their faces),
    // each primitive call one object, counterclockwise seen from outside.
    // They have no camera, lights or background (those calls write
    // nothing, but the last viewpoint's up sets the file's up); the scene
    // is mirrored (z -> -z) into their right-handed frame and turned so
    // that its up is the format's.  docs/mesh-formats.md has it all.
    // Wavefront OBJ (.obj), +Y up: v, vn and f v//vn lines, one o a
    // primitive, usemtl the surface's name; the materials (MTL) go to a
    // second stream or file where the writer has one.
    obj = 11,
    // PLY (.ply), binary little-endian, the caller's up: float positions
    // and normals, the surface's colour as bytes, faces of 32-bit indices.
    ply = 12,
    // Binary STL (.stl), +Z up: face normals and corners, no colour.
    stl = 13,
    // 3MF (.3mf), +Z up, millimetres: a ZIP of stored entries holding the
    // model, one object a primitive, a base material a surface.
    threemf = 14,
};

// A white point light: position in x, y, z, intensity in the fourth place
// (0 stands for 1, except in Rayshade, which writes it as stored).
struct Light {
    double x, y, z, intensity;
};

// Triangles over corners, each corner a position with its unit normal.
// The triangles run counterclockwise seen from outside (the side the
// normals point to).
struct Mesh {
    std::vector<std::array<double, 3>> positions;         // one per corner
    std::vector<std::array<double, 3>> normals;           // unit, one per corner
    std::vector<std::array<std::uint32_t, 3>> triangles;  // corner indices
};

// Why a SceneWriter call could not go on: what() is the message the
// module-wide functions print for the same fault, without its newline.
class SceneError : public std::runtime_error {
public:
    explicit SceneError(const std::string& what, int error_number = 0, std::string path = "")
        : std::runtime_error(what), error_number_(error_number), path_(std::move(path)) {}
    explicit SceneError(const char* what) : std::runtime_error(what), error_number_(0) {}
    // The errno of the write or file operation that failed (ENOSPC for a
    // full disk), or 0 where a call's arguments were at fault.
    int error_number() const noexcept { return error_number_; }
    // The file it concerns, for a writer to a path (the folder, where the
    // temporary file beside the file could not be made); "" otherwise.
    const std::string& path() const noexcept { return path_; }

private:
    int error_number_;
    std::string path_;
};

}  // namespace scenelib
