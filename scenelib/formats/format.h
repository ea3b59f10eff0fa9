// What a format is to the library: its description (one row of the table
// of formats), the statements of a scene written in it, and the shared
// pieces the statements are given.  Internal to the library;
// CONTRIBUTING.md says how a format is added.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "scenelib/internal/output.h"
#include "scenelib/types.h"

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

// How a format's frame meets POV-Ray's left-handed one.
enum class Handedness {
    // No frame: the format writes no scene.
    none,
    // Left-handed, as POV-Ray's: its readers show POV-Ray's picture.
    left,
    // Right-handed, the caller's coordinates written unchanged: its
    // readers show the mirror image of POV-Ray's picture.
    right,
    // Right-handed by its definition, but its reader takes the camera
    // left-handed (Tachyon, NFF's), and shows POV-Ray's picture.
    right_read_left,
    // Right-handed, the change from the library's coordinates (the mirror
    // of vecmath::mat_right_handed) stated in the file or made in its data:
    // its readers show POV-Ray's picture.
    right_converted,
};

// Whether a format's scene is text or bytes.
enum class Encoding { text, binary };

// What a format's file is: the ending of its name (with the dot; "" where
// the format writes no scene), its frame and its encoding.
struct FileKind {
    const char* extension;
    Handedness handedness;
    Encoding encoding;
};

// Who a format is: its code (its place in the table of formats), its name,
// its file, what it states natively, and the message its patch ends with
// when the patch is not a triangle (a printf format of the vertex count,
// null where a patch may have any number of corners).
struct FormatDescription {
    SceneFormat code;
    const char* name;
    FileKind file;
    unsigned natively;
    const char* patch_count_failure;
    // The scene-level calls whose statement writes nothing in this format,
    // as their names separated by ", " ("" where it states every one).
    const char* leaves_out = "";
};

// The statements of one scene in one format, called in the order of the
// writer's calls.  The scene-level statements are every format's to write
// (an empty body says the format has none); a primitive's statement is
// called only where the format's description promises it, and
// format_instance checks at compile time that the statements define
// every one the bits promise.  A format that writes each statement as it
// comes keeps no state here, and one object serves every scene; a format
// that needs the whole scene before its first byte (glb) keeps it here, in
// an object of each scene's own, and writes its file in finish().
class SceneStatements {
public:
    virtual ~SceneStatements() = default;

    // up is rebuilt here in the formats whose camera needs it; the writer
    // reports what was written.
    virtual void viewpoint(Output&, Camera&) = 0;
    virtual void light(Output&, const Light&) = 0;
    virtual void background(Output&, const Vec4& color) = 0;
    virtual void surface(Output&, const Surface&) = 0;

    // native::polygon: at least three corners.
    virtual void polygon(Output&, const Corners&) {}
    // Without native::polygon: one triangle of the fan that stands in for
    // a polygon.
    virtual void triangle(Output&, const Vec4& /*a*/, const Vec4& /*b*/, const Vec4& /*c*/) {}
    // native::patch: the count is checked against patch_count_failure
    // before this is called.
    virtual void patch(Output&, int /*vertex_count*/, const Vec4* /*vertices*/,
                       const Vec4* /*normals*/) {}
    // Only the cones the bits name.  A format may exchange the two ends it
    // is given (POV-Ray 1.0).
    virtual void cone(Output&, Vec4& /*base*/, Vec4& /*apex*/) {}
    virtual void box(Output&, const Vec4& /*corner1*/, const Vec4& /*corner2*/) {}
    virtual void sphere(Output&, const Vec4& /*sphere*/) {}
    virtual void torus(Output&, const Vec4& /*center*/, const Vec4& /*normal*/,
                       double /*major_radius*/, double /*minor_radius*/) {}
    // native::mesh: a whole mesh, its corners checked.
    virtual void mesh(Output&, const Mesh&) {}
    // Around the triangles that stand in for a box or a cone that is not
    // native (not around the meshes asked for, nor a torus); optional.
    virtual void begin_group(Output&) {}
    virtual void end_group(Output&) {}

    // The end of the scene: what the format kept for it (nothing where
    // each statement was written as it came).  No statement follows.
    virtual void finish(Output&) {}

    // Why the format cannot carry a caller's surface name ("" where it
    // can): each format that names surfaces hides this with what its names
    // may be.  Asked of the format, before any scene.
    static std::string surface_name_fault(const std::string& /*name*/) { return ""; }
};

// The statements a scene was opened with: a scene's own object, deleted
// with the handle, or the one object every scene of a format that keeps no
// state shares.
class OpenedScene {
public:
    static OpenedScene own(std::unique_ptr<SceneStatements> statements) {
        OpenedScene opened;
        opened.statements_ = statements.get();
        opened.owned_ = std::move(statements);
        return opened;
    }
    static OpenedScene shared(SceneStatements& statements) {
        OpenedScene opened;
        opened.statements_ = &statements;
        return opened;
    }
    OpenedScene() = default;

    SceneStatements* get() const { return statements_; }
    SceneStatements* operator->() const { return statements_; }
    explicit operator bool() const { return statements_ != nullptr; }

private:
    SceneStatements* statements_ = nullptr;
    std::unique_ptr<SceneStatements> owned_;
};

// One format: its description, and the statements of each scene written
// in it (open_scene).  format_instance builds it from a format's file.
class Format {
public:
    explicit Format(const FormatDescription& description) : description_(description) {}
    virtual ~Format() = default;
    Format(const Format&) = delete;
    Format& operator=(const Format&) = delete;

    const FormatDescription& description() const { return description_; }
    SceneFormat code() const { return description_.code; }
    const char* name() const { return description_.name; }
    unsigned natively() const { return description_.natively; }
    bool has(unsigned statement) const { return (description_.natively & statement) != 0; }
    const char* patch_count_failure() const { return description_.patch_count_failure; }
    bool binary() const { return description_.file.encoding == Encoding::binary; }

    // Why the format cannot carry a caller's surface name, or "".
    virtual std::string surface_name_fault(const std::string& name) const = 0;
    // The statements of a new scene in this format.  Throws std::bad_alloc
    // where a scene's own object cannot be made.
    virtual OpenedScene open_scene() const = 0;

private:
    FormatDescription description_;
};

// "" for a name of letters, digits and '_' that does not begin with a
// digit, as the scene languages' identifiers are; otherwise why not.
std::string identifier_fault(const std::string& name);

namespace format_checks {
// Whether S declares the statement itself rather than inheriting
// SceneStatements'.
template <class Own, class Inherited>
constexpr bool declares(Own, Inherited) {
    return !std::is_same<Own, Inherited>::value;
}

// A statement that the description promises and S does not define stops
// the build here, with a message that names it.
template <class S>
constexpr bool defines_what_it_promises() {
    constexpr unsigned n = S::description.natively;
    using B = SceneStatements;
    static_assert(!(n & native::polygon) || declares(&S::polygon, &B::polygon),
                  "a format with native::polygon defines polygon");
    static_assert((n & native::polygon) || declares(&S::triangle, &B::triangle),
                  "a format without native::polygon defines triangle, for the fan");
    static_assert(!(n & native::patch) || declares(&S::patch, &B::patch),
                  "a format with native::patch defines patch");
    static_assert(!(n & native::box) || declares(&S::box, &B::box),
                  "a format with native::box defines box");
    static_assert(!(n & (native::cone | native::cylinder | native::pointed_cone)) ||
                      declares(&S::cone, &B::cone),
                  "a format with a native cone defines cone");
    static_assert(!(n & native::sphere) || declares(&S::sphere, &B::sphere),
                  "a format with native::sphere defines sphere");
    static_assert(!(n & native::torus) || declares(&S::torus, &B::torus),
                  "a format with native::torus defines torus");
    static_assert(!(n & native::mesh) || declares(&S::mesh, &B::mesh),
                  "a format with native::mesh defines mesh");
    return true;
}
}  // namespace format_checks

// The format of statements S, which has a constexpr FormatDescription
// named description and a constructor taking nothing.
template <class S>
class FormatOf final : public Format {
    static_assert(std::is_base_of<SceneStatements, S>::value,
                  "a format's statements derive from SceneStatements");
    static_assert(format_checks::defines_what_it_promises<S>(), "");

public:
    FormatOf() : Format(S::description) {}
    std::string surface_name_fault(const std::string& name) const override {
        return S::surface_name_fault(name);
    }
    OpenedScene open_scene() const override {
        if constexpr (keeps_scene) {
            return OpenedScene::own(std::make_unique<S>());
        } else {
            static S shared;
            return OpenedScene::shared(shared);
        }
    }

    // Whether S keeps the scene until its end (it defines finish), so that
    // each scene needs an object of its own.
    static constexpr bool keeps_scene =
        format_checks::declares(&S::finish, &SceneStatements::finish);
};

// The one format of statements S.  Where S defines finish, it keeps the
// scene until then, and each scene gets a new S; otherwise its
// statements keep no state, and every scene shares one S.
template <class S>
const Format& format_instance() {
    static const FormatOf<S> format;
    return format;
}

// The format of a code, or null for a code the table does not know (such a
// code writes nothing).  The table is built from the files of
// scenelib/formats/, each defining <file name>_format().
const Format* find_format(int code);
// How many formats the table holds: their codes run from 0 to one below.
int known_format_count();

}  // namespace scenelib
