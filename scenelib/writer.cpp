// The writers of one scene: the format's own statement where its row in
// the table says it has one, the shared fallback everywhere else.  The
// meshes are in meshes.cpp, the polygon pass in polygon.cpp.
#include "scenelib/internal/writer.h"

#include <cmath>
#include <new>
#include <utility>

namespace scenelib {

namespace {

// Whether the format's own statement stands for this cone.
bool states_cone(const Format& format, const Vec4& base, const Vec4& apex) {
    if (format.has(native::cone)) return true;
    if (base.w == apex.w) return format.has(native::cylinder);
    return (base.w == 0.0 || apex.w == 0.0) && format.has(native::pointed_cone);
}

}  // namespace

// The exponent n with cos^n(2a) = 1/2: the highlight falls to half its
// height at twice the given angle.  From 45 degrees on cos(2a) <= 0 and
// the highlight is as wide as it gets.
double phong_exponent(double highlight_angle) {
    const double a = (highlight_angle * vecmath::pi) / 180.0;
    if (a <= 0.0) return 100000.0;
    if (a < vecmath::quarter_pi) return -(std::log(2.0) / std::log(std::cos(a * 2.0)));
    return 1e-6;
}

SceneStatements* SceneDispatcher::ensure_scene() {
    const Format* current = find_format(context_.format);
    if (current == nullptr) return nullptr;
    if (current != format_) {
        if (format_ != nullptr) finish();
        scene_ = current->open_scene();
        format_ = current;
    }
    return scene_.get();
}

void SceneDispatcher::finish() {
    if (format_ != nullptr) scene_->finish(out_);
    format_ = nullptr;
    scene_ = OpenedScene();
}

Vec4 SceneDispatcher::viewpoint(const Camera& camera) {
    Camera written = camera;
    context_.look_at = camera.at;
    if (SceneStatements* scene = ensure_scene()) scene->viewpoint(out_, written);
    return written.up;
}

void SceneDispatcher::light(const Light& light) {
    if (SceneStatements* scene = ensure_scene()) scene->light(out_, light);
}

void SceneDispatcher::background(const Vec4& color) {
    if (SceneStatements* scene = ensure_scene()) scene->background(out_, color);
}

void SceneDispatcher::set_own_surface_name(std::string name) {
    own_name_ = std::move(name);
    context_.surface_name = own_name_.empty() ? nullptr : own_name_.c_str();
}

// A fresh name for the next definition, unique for the writer's life:
// txt000 to txt999, then every digit of the counter (txt1000, ...) rather
// than six characters that would repeat txt100.  A kept name is a node of
// its own, so a later name never moves an earlier one that a primitive may
// still refer to.  The name is made in scratch_ (and, where names are
// kept, put at the front of the list); keep_name() makes it the current
// one once its surface is written, and drop_name() takes it back if that
// failed, so that a refused surface leaves the current name and the
// counter as they were.
const char* SceneDispatcher::generate_name() {
    const long long counter = static_cast<long long>(context_.surface_counter);
    try {
        scratch_.clear();
        const FragmentArg arg(counter);
        format_append(scratch_, "txt%03d", &arg, 1);
        if (names_kept_) names_.emplace_front(scratch_);
    } catch (const std::bad_alloc&) {
        out_.fail("Failed to allocate texture name %d\n", counter);
    }
    return names_kept_ ? names_.front().c_str() : scratch_.c_str();
}

const char* SceneDispatcher::keep_name() {
    ++context_.surface_counter;
    if (names_kept_) return names_.front().c_str();
    own_name_.swap(scratch_);
    return own_name_.c_str();
}

void SceneDispatcher::drop_name() {
    if (names_kept_) names_.pop_front();
}

const char* SceneDispatcher::surface(const Vec4& color, double ambient, double diffuse,
                                     double reflection, double specular, double highlight_angle,
                                     double transmission, double ior) {
    const double p = phong_exponent(highlight_angle);
    SceneStatements* const scene = ensure_scene();
    const bool named = scene != nullptr && format_->has(native::named_surfaces);
    const char* name = named ? generate_name() : nullptr;
    if (scene != nullptr) {
        const Surface surface{name,     color,           ambient, diffuse,      reflection,
                              specular, highlight_angle, p,       transmission, ior};
        try {
            scene->surface(out_, surface);
        } catch (...) {
            if (named) drop_name();
            throw;
        }
    }
    if (named) name = keep_name();
    context_.surface_name = name;
    if (!names_kept_ && name == nullptr) own_name_.clear();
    return name;
}

void SceneDispatcher::patch(int vertex_count, const Vec4* vertices, const Vec4* normals) {
    SceneStatements* const scene = ensure_scene();
    if (scene == nullptr) return;
    if (format_->has(native::patch)) {
        if (format_->patch_count_failure() != nullptr && vertex_count != 3)
            out_.fail(format_->patch_count_failure(), vertex_count);
        scene->patch(out_, vertex_count, vertices, normals);
    } else {
        polygon(vertex_count, vertices);
    }
}

void SceneDispatcher::cone(Vec4& base, Vec4& apex, bool approximate) {
    if (approximate) {
        cone_mesh(base, apex);
        return;
    }
    SceneStatements* const scene = ensure_scene();
    if (scene == nullptr) return;
    if (states_cone(*format_, base, apex)) {
        scene->cone(out_, base, apex);
    } else {
        scene->begin_group(out_);
        cone_mesh(base, apex);
        scene->end_group(out_);
    }
}

void SceneDispatcher::box(const Vec4& corner1, const Vec4& corner2) {
    SceneStatements* const scene = ensure_scene();
    if (scene == nullptr) return;
    if (format_->has(native::box)) {
        scene->box(out_, corner1, corner2);
    } else {
        scene->begin_group(out_);
        box_faces(corner1, corner2);
        scene->end_group(out_);
    }
}

void SceneDispatcher::sphere(const Vec4& sphere, bool approximate) {
    if (approximate) {
        sphere_mesh(sphere);
        return;
    }
    SceneStatements* const scene = ensure_scene();
    if (scene == nullptr) return;
    if (format_->has(native::sphere))
        scene->sphere(out_, sphere);
    else
        sphere_mesh(sphere);
}

void SceneDispatcher::torus(const Vec4& center, Vec4& normal, double major_radius,
                            double minor_radius, bool approximate) {
    if (approximate) {
        torus_mesh(center, normal, major_radius, minor_radius);
        return;
    }
    SceneStatements* const scene = ensure_scene();
    if (scene == nullptr) return;
    if (format_->has(native::torus))
        scene->torus(out_, center, normal, major_radius, minor_radius);
    else
        torus_mesh(center, normal, major_radius, minor_radius);
}

namespace {

// The text formats' way with a shape: each triangle a patch as it comes.
class PatchSink final : public TriangleSink {
public:
    explicit PatchSink(SceneDispatcher& writer) : writer_(writer) {}
    void triangle(const Vec4 (&positions)[3], const Vec4 (&normals)[3]) override {
        writer_.patch(3, positions, normals);
    }

private:
    SceneDispatcher& writer_;
};

}  // namespace

// Looks at a mesh's corners without keeping them.
class FiniteCorners final : public TriangleSink {
public:
    void triangle(const Vec4 (&positions)[3], const Vec4 (&normals)[3]) override {
        for (int k = 0; k < 3; ++k) {
            const Vec4& p = positions[k];
            const Vec4& n = normals[k];
            finite_ = finite_ && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
                      std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z);
        }
    }
    bool finite() const { return finite_; }

private:
    bool finite_ = true;
};

void SceneDispatcher::shape(const char* call, bool bounded,
                            const std::function<void(TriangleSink&)>& generate) {
    if (check_meshes_ && !bounded) {
        FiniteCorners corners;
        generate(corners);
        if (!corners.finite()) {
            out_.fail("%s: %s\n", call, mesh_overflow_fault);
        }
    }
    SceneStatements* const scene = ensure_scene();
    if (scene != nullptr && format_->has(native::mesh)) {
        Mesh gathered;
        try {
            MeshBuilder builder;
            generate(builder);
            gathered = builder.take();
        } catch (const std::bad_alloc&) {
            out_.fail("Failed to allocate mesh data\n");
        }
        if (!gathered.triangles.empty()) scene->mesh(out_, gathered);
        return;
    }
    PatchSink sink(*this);
    generate(sink);
}

void SceneDispatcher::cone_mesh(const Vec4& base, const Vec4& apex) {
    shape("cone", false,
          [&](TriangleSink& sink) { cone_triangles(base, apex, context_.mesh_u, sink); });
}

void SceneDispatcher::sphere_mesh(const Vec4& sphere) {
    // Unit normals, and corners within twice the largest number.
    shape("sphere", true, [&](TriangleSink& sink) {
        // Before any patch of this sphere is written.
        if (!sphere_triangles(sphere, context_.mesh_u, context_.mesh_v, sink))
            out_.fail_on_stderr("Failed to allocate polygon data\n");
    });
}

void SceneDispatcher::torus_mesh(const Vec4& center, Vec4& normal, double major_radius,
                                 double minor_radius) {
    // A NaN length is not below the limit and passes.
    if (vec_normalize(&normal) < 1e-8) out_.fail_on_stderr("Bad torus normal\n");
    shape("torus", false, [&](TriangleSink& sink) {
        torus_triangles(center, normal, major_radius, minor_radius, context_.mesh_u,
                        context_.mesh_v, sink);
    });
}

void SceneDispatcher::superquadric(const Vec4& center, double radius_x, double radius_y,
                                   double radius_z, double lat_exponent, double lon_exponent) {
    // Up to 2 no power of a cosine or sine exceeds 1, so no normal's
    // component exceeds the reciprocal of a radius; above it the powers of
    // the near-zero cosines at the poles can overflow.
    const bool bounded = lat_exponent <= 2.0 && lon_exponent <= 2.0;
    shape("superquadric", bounded, [&](TriangleSink& sink) {
        superquadric_triangles(center, radius_x, radius_y, radius_z, lat_exponent, lon_exponent,
                               context_.mesh_u, context_.mesh_v, sink);
    });
}

void SceneDispatcher::box_faces(const Vec4& p, const Vec4& q) {
    Vec4 faces[6][4];
    scenelib::box_faces(p, q, faces);
    for (const auto& face : faces) polygon(4, face);
}

void SceneDispatcher::mesh(const Mesh& mesh) {
    SceneStatements* const scene = ensure_scene();
    if (scene == nullptr || mesh.triangles.empty()) return;
    if (format_->has(native::mesh)) {
        scene->mesh(out_, mesh);
        return;
    }
    const auto corner = [](const std::array<double, 3>& v, double w) {
        return Vec4{v[0], v[1], v[2], w};
    };
    for (const auto& t : mesh.triangles) {
        const Vec4 positions[3] = {corner(mesh.positions[t[0]], 1.0),
                                   corner(mesh.positions[t[1]], 1.0),
                                   corner(mesh.positions[t[2]], 1.0)};
        const Vec4 normals[3] = {corner(mesh.normals[t[0]], 0.0), corner(mesh.normals[t[1]], 0.0),
                                 corner(mesh.normals[t[2]], 0.0)};
        patch(3, positions, normals);
    }
}

}  // namespace scenelib
