// What a format is to the library: the statements it has of its own, one
// row of the table of formats, and the shared pieces the statements are
// given.  Internal to the library; CONTRIBUTING.md says how a format is
// added.
#pragma once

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

// The statements of one format.  Each does nothing unless the format
// overrides it; which ones the writers call is said by the format's row
// (Native) in the table, everything else falls back to the shared meshes,
// faces and triangle fans.
class Format {
public:
    virtual ~Format() = default;

    // up is rebuilt here in the formats whose camera needs it; the writer
    // reports what was written.
    virtual void viewpoint(Output&, Camera&) const {}
    virtual void light(Output&, const Light&) const {}
    virtual void background(Output&, const Vec4& /*color*/) const {}
    virtual void surface(Output&, const Surface&) const {}
    // Native polygon: at least three corners.
    virtual void polygon(Output&, const Corners&) const {}
    // One triangle of the fan that stands in for a polygon elsewhere.
    virtual void triangle(Output&, const Vec4& /*a*/, const Vec4& /*b*/, const Vec4& /*c*/) const {}
    // Native patch: checks vertex_count itself.
    virtual void patch(Output&, int /*vertex_count*/, const Vec4* /*vertices*/,
                       const Vec4* /*normals*/) const {}
    // Only the cones the row's bits name.  A format may exchange the two
    // ends it is given (POV-Ray 1.0).
    virtual void cone(Output&, Vec4& /*base*/, Vec4& /*apex*/) const {}
    virtual void box(Output&, const Vec4& /*corner1*/, const Vec4& /*corner2*/) const {}
    virtual void sphere(Output&, const Vec4& /*sphere*/) const {}
    virtual void torus(Output&, const Vec4& /*center*/, const Vec4& /*normal*/,
                       double /*major_radius*/, double /*minor_radius*/) const {}
    // Around the triangles that stand in for a box or a cone that is not
    // native (not around the meshes asked for, nor a torus).
    virtual void begin_group(Output&) const {}
    virtual void end_group(Output&) const {}
};

// What a format states natively.  Where a bit is missing the writer uses
// the shared fallback: faces for a box, the meshes for the curved
// primitives, a fan of triangles for a polygon, the polygon for a patch.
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
}  // namespace native

// One row of the table of formats.
struct FormatRow {
    SceneFormat code;
    const char* name;
    unsigned natively;
    const Format& statements;

    bool has(unsigned statement) const { return (natively & statement) != 0; }
};

// The row of a format code, or null for a code the table does not know
// (such a code writes nothing).
const FormatRow* find_format(int code);

}  // namespace scenelib
