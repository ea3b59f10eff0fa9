// What a format is to the library: the statements it has of its own, one
// row of the table of formats, and the shared pieces the statements are
// given.  Internal to the library; CONTRIBUTING.md says how a format is
// added.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "scenelib/output.h"

namespace scenelib {

// The camera as the caller describes it.
struct Camera {
    Vec4 from, at, up;
    double angle, aspect, hither;
    int x_res, y_res;
};

// A light's intensity as most formats write it: a stored 0 (either sign)
// means full white.
inline double light_intensity(const Light& light) {
    return light.intensity == 0.0 ? 1.0 : light.intensity;
}

// A surface definition: the caller's values, the Phong exponent
// derived from the highlight angle, and the generated name in a format
// that names surfaces (null elsewhere).
struct Surface {
    const char* name;
    Vec4 color;
    double ambient, diffuse, reflection, specular, highlight_angle, phong_exponent, transmission,
        ior;
};

// The corners of a polygon that survive its duplicate pass (polygon.cpp),
// in order, without copying them: iterating replays the pass over the
// caller's array.
class Corners {
public:
    Corners(const Vec4* vertices, int count);

    int size() const { return size_; }
    const Vec4& front() const { return vertices_[first_]; }

    class iterator {
    public:
        const Vec4& operator*() const { return corners_->vertices_[index_]; }
        iterator& operator++() {
            if (++kept_ < corners_->size_) find_next();
            return *this;
        }
        bool operator!=(const iterator& other) const { return kept_ != other.kept_; }

    private:
        friend class Corners;
        iterator(const Corners* corners, int kept) : corners_(corners), kept_(kept) {}
        bool find_next();

        const Corners* corners_;
        int kept_;       // the current corner's place among those kept
        int index_ = 0;  // and in the caller's array
        int next_ = 0;   // where the pass goes on
    };
    iterator begin() const;
    iterator end() const { return iterator(this, size_); }

private:
    const Vec4* vertices_;
    int count_;
    int first_ = 0;
    int size_ = 0;
};

// What a format states natively.  Where a bit is missing the writer uses
// the shared fallback: faces for a box, the meshes for the curved
// primitives, a fan of triangles for a polygon, the polygon for a patch,
// patches for a mesh.
namespace native {
constexpr unsigned polygon = 1u << 0;
constexpr unsigned patch = 1u << 1;
constexpr unsigned box = 1u << 2;
// Any cone, truncated or not, and the cylinder.
constexpr unsigned cone = 1u << 3;
constexpr unsigned sphere = 1u << 4;
constexpr unsigned torus = 1u << 5;
// Surfaces are definitions with generated names that later primitives
// refer to.
constexpr unsigned named_surfaces = 1u << 6;
// For a format without the cone bit: the cone statement only for a
// cylinder (two equal radii), or only for a cone with one end a point
// (one radius 0); every other cone is the mesh.
constexpr unsigned cylinder = 1u << 7;
constexpr unsigned pointed_cone = 1u << 8;
// A mesh of shared corners in one statement (the meshes of the curved
// primitives and the caller's own); elsewhere each triangle is a patch.
constexpr unsigned mesh = 1u << 9;
}  // namespace native

// Who a format is: its code (its place in the table of formats), its name,
// what it states natively, and the message its patch ends with when the
// patch is not a triangle (a printf format of the vertex count, null where
// a patch may have any number of corners).
struct FormatDescription {
    SceneFormat code;
    const char* name;
    unsigned natively;
    const char* patch_count_failure;
};

// Whatever a format keeps while a scene is written, for a format that can
// only write its file at the scene's end (one per writer, made at its
// first statement).
class FormatState {
public:
    virtual ~FormatState() = default;
};

// One format: its description and its statements.  The scene-level
// statements are every format's to write (an empty body says the format
// has none); a primitive's statement is called only where the description
// promises it, and format_instance checks at compile time that a format
// defines every statement its bits promise.
class Format {
public:
    explicit Format(const FormatDescription& description) : description_(description) {}
    virtual ~Format() = default;
    Format(const Format&) = delete;
    Format& operator=(const Format&) = delete;

    SceneFormat code() const { return description_.code; }
    const char* name() const { return description_.name; }
    unsigned natively() const { return description_.natively; }
    bool has(unsigned statement) const { return (description_.natively & statement) != 0; }
    const char* patch_count_failure() const { return description_.patch_count_failure; }

    // up is rebuilt here in the formats whose camera needs it; the writer
    // reports what was written.
    virtual void viewpoint(Output&, Camera&) const = 0;
    virtual void light(Output&, const Light&) const = 0;
    virtual void background(Output&, const Vec4& color) const = 0;
    virtual void surface(Output&, const Surface&) const = 0;

    // native::polygon: at least three corners.
    virtual void polygon(Output&, const Corners&) const {}
    // Without native::polygon: one triangle of the fan that stands in for
    // a polygon.
    virtual void triangle(Output&, const Vec4& /*a*/, const Vec4& /*b*/, const Vec4& /*c*/) const {}
    // native::patch: the count is checked against patch_count_failure
    // before this is called.
    virtual void patch(Output&, int /*vertex_count*/, const Vec4* /*vertices*/,
                       const Vec4* /*normals*/) const {}
    // Only the cones the bits name.  A format may exchange the two ends it
    // is given (POV-Ray 1.0).
    virtual void cone(Output&, Vec4& /*base*/, Vec4& /*apex*/) const {}
    virtual void box(Output&, const Vec4& /*corner1*/, const Vec4& /*corner2*/) const {}
    virtual void sphere(Output&, const Vec4& /*sphere*/) const {}
    virtual void torus(Output&, const Vec4& /*center*/, const Vec4& /*normal*/,
                       double /*major_radius*/, double /*minor_radius*/) const {}
    // native::mesh: a whole mesh, its corners checked.
    virtual void mesh(Output&, const Mesh&) const {}
    // Around the triangles that stand in for a box or a cone that is not
    // native (not around the meshes asked for, nor a torus); optional.
    virtual void begin_group(Output&) const {}
    virtual void end_group(Output&) const {}

    // Why the format cannot carry a caller's surface name ("" where it
    // can): each format that names surfaces says what its names may be.
    virtual std::string surface_name_fault(const std::string& /*name*/) const { return ""; }

    // Whether the scene is text (every format but the binary ones).
    virtual bool writes_text() const { return true; }

    // The state a format keeps until the end of a scene (null for a format
    // that writes each statement as it comes), and what it writes there.
    virtual std::unique_ptr<FormatState> open_scene() const { return nullptr; }
    virtual void finish(Output&) const {}

private:
    FormatDescription description_;
};

// "" for a name of letters, digits and '_' that does not begin with a
// digit, as the scene languages' identifiers are; otherwise why not.
std::string identifier_fault(const std::string& name);

namespace format_checks {
// Whether F declares the statement itself rather than inheriting Format's.
template <class Own, class Inherited>
constexpr bool declares(Own, Inherited) {
    return !std::is_same<Own, Inherited>::value;
}
}  // namespace format_checks

// The one instance of format F, which has a constexpr FormatDescription
// named description and a constructor taking nothing.  A statement that
// the description promises and F does not define stops the build here.
template <class F>
const Format& format_instance() {
    using format_checks::declares;
    constexpr unsigned n = F::description.natively;
    static_assert(!(n & native::polygon) || declares(&F::polygon, &Format::polygon),
                  "a format with native::polygon defines polygon");
    static_assert((n & native::polygon) || declares(&F::triangle, &Format::triangle),
                  "a format without native::polygon defines triangle, for the fan");
    static_assert(!(n & native::patch) || declares(&F::patch, &Format::patch),
                  "a format with native::patch defines patch");
    static_assert(!(n & native::box) || declares(&F::box, &Format::box),
                  "a format with native::box defines box");
    static_assert(!(n & (native::cone | native::cylinder | native::pointed_cone)) ||
                      declares(&F::cone, &Format::cone),
                  "a format with a native cone defines cone");
    static_assert(!(n & native::sphere) || declares(&F::sphere, &Format::sphere),
                  "a format with native::sphere defines sphere");
    static_assert(!(n & native::torus) || declares(&F::torus, &Format::torus),
                  "a format with native::torus defines torus");
    static_assert(!(n & native::mesh) || declares(&F::mesh, &Format::mesh),
                  "a format with native::mesh defines mesh");
    static_assert(
        declares(&F::open_scene, &Format::open_scene) == declares(&F::finish, &Format::finish),
        "a format that keeps a state to the end of the scene defines finish");
    static const F format;
    return format;
}

// The format of a code, or null for a code the table does not know (such a
// code writes nothing).  The table is built from the files of
// scenelib/formats/, each defining <file name>_format().
const Format* find_format(int code);

}  // namespace scenelib
