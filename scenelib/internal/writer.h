// The dispatcher of one scene's calls: each call goes to the format's own
// statement where the format's description says it has one, and to the
// shared fallback everywhere else.  Internal to the library; SceneWriter
// and the module-wide functions are thin layers over one of these.
#pragma once

#include <forward_list>
#include <functional>
#include <memory>
#include <string>

#include "scenelib/formats/format.h"
#include "scenelib/internal/shapes.h"

namespace scenelib {

// The Phong exponent of a highlight angle in degrees (the surfaces'
// "%g" of it in NFF, POV-Ray, Vivid, QRT and Rayshade).
double phong_exponent(double highlight_angle);

// One scene's calls, on a context of its own, each sent to the statement
// of the open scene (SceneStatements) or to the fallback that stands in
// for it.
class SceneDispatcher {
public:
    // What becomes of the surface names the writer generates.
    enum class Names {
        // Each is kept for the writer's life: the module-wide functions
        // hand out the pointers, and a caller may set one again later.
        kept,
        // Only the current name is kept, in the writer's own string.
        current_only,
    };

    SceneDispatcher(OutputContext& context, Names names)
        : context_(context), out_(context), names_kept_(names == Names::kept) {}
    SceneDispatcher(const SceneDispatcher&) = delete;
    SceneDispatcher& operator=(const SceneDispatcher&) = delete;

    OutputContext& context() { return context_; }
    // Whether a shape's mesh is worked out once before it is written, so
    // that one whose arithmetic overflows (a corner or normal that is not
    // finite) fails before any of its text; the writer object's calls ask
    // for it, the module-wide functions write what they compute.
    void check_meshes(bool check) { check_meshes_ = check; }
    Output& out() { return out_; }

    // Runs one call (call(*this)): its text goes to the stream when it is
    // done.  A call that cannot go on writes none of its text; the failure
    // goes to on_failure.
    template <class Call, class OnFailure>
    void run(Call&& call, OnFailure&& on_failure) {
        try {
            call(*this);
            out_.flush();
        } catch (const Failure& failure) {
            out_.discard();
            on_failure(failure);
        }
    }

    // A current surface name of the writer's own (Names::current_only);
    // empty for none.
    void set_own_surface_name(std::string name);
    const std::string& own_surface_name() const { return own_name_; }

    // Returns the up vector written (the caller's up, where the format
    // keeps it as given).
    Vec4 viewpoint(const Camera& camera);
    void light(const Light& light);
    void background(const Vec4& color);
    // Returns the generated name, or null where the format names no
    // surfaces; it becomes the current surface name.
    const char* surface(const Vec4& color, double ambient, double diffuse, double reflection,
                        double specular, double highlight_angle, double transmission, double ior);
    void polygon(int vertex_count, const Vec4* vertices);
    void patch(int vertex_count, const Vec4* vertices, const Vec4* normals);
    // POV-Ray 1.0 may exchange base and apex.
    void cone(Vec4& base, Vec4& apex, bool approximate);
    void cone_mesh(const Vec4& base, const Vec4& apex);
    void box(const Vec4& corner1, const Vec4& corner2);
    void sphere(const Vec4& sphere, bool approximate);
    void sphere_mesh(const Vec4& sphere);
    // The mesh makes normal unit in place.
    void torus(const Vec4& center, Vec4& normal, double major_radius, double minor_radius,
               bool approximate);
    void torus_mesh(const Vec4& center, Vec4& normal, double major_radius, double minor_radius);
    void superquadric(const Vec4& center, double radius_x, double radius_y, double radius_z,
                      double lat_exponent, double lon_exponent);
    // The end of the scene: what the format keeps for it (nothing in the
    // text formats).  A statement after it begins a new state.
    void finish();

    // A mesh whose corners are checked: one statement where the format has
    // one, elsewhere a patch for each triangle in order.
    void mesh(const Mesh& mesh);

private:
    // A shape's mesh from its generator: gathered into one Mesh for a
    // format with native::mesh, streamed triangle by triangle into patches
    // elsewhere (so that memory stays flat).
    // bounded: the shape's arithmetic cannot overflow for numbers within
    // the writer object's checks, so the mesh needs no first look.
    void shape(const char* call, bool bounded, const std::function<void(TriangleSink&)>& generate);
    void box_faces(const Vec4& p, const Vec4& q);
    const char* generate_name();
    const char* keep_name();
    void drop_name();
    // The statements of the scene in the format of the context's code,
    // looked up at each call: when the code has changed since the scene
    // was opened (or no scene is open), the open scene is finished and a
    // new one opened in the format of the code.  Null, with the scene left
    // open, for a code the table does not know, which writes nothing.
    SceneStatements* ensure_scene();

    OutputContext& context_;
    Output out_;
    // The format of the open scene (null before the first statement and
    // after finish), and the scene's statements.
    const Format* format_ = nullptr;
    OpenedScene scene_;
    bool names_kept_;
    bool check_meshes_ = false;
    // Every generated name with Names::kept: a primitive may still refer
    // to an earlier one.
    std::forward_list<std::string> names_;
    // The current name with Names::current_only.
    std::string own_name_;
    // Where a name is formatted before it is kept.
    std::string scratch_;
};

}  // namespace scenelib
