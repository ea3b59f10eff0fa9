// The module-wide functions: one writer over the module-wide context.
#include "scenelib/writer.h"

namespace scenelib {

// Gives callers plain functions that take pointers and forward to a single writer built over one
// shared context. The setters change that context directly, while the write functions dereference
// their arguments and pass them on, so every vector pointer handed to them must be non-null. The
// stream starts out null, so set it before writing text.
OutputContext output_context = {
    nullptr, nullptr, 0, static_cast<std::int16_t>(SceneFormat::povray1), 4, 4,
};

namespace {

Writer& module_writer() {
    // Built on the first call and reused afterwards, so all write functions share one writer.
    static Writer writer(output_context);
    return writer;
}

}  // namespace

void set_output_stream(std::FILE* stream) { output_context.stream = stream; }

// Keeps the pointer, not a copy of the characters, so the string must outlive its use as the
// current name.
void set_surface_name(const char* name) { output_context.surface_name = name; }

void set_output_format(SceneFormat format) {
    output_context.format = static_cast<std::int16_t>(format);
}

// Stores the code unchecked, even when it matches no SceneFormat value.
void set_output_format(std::int16_t code) { output_context.format = code; }

void set_mesh_resolution(std::int16_t u, std::int16_t v) {
    // Both or neither: (8, 0) leaves the earlier pair in place.
    if (u > 0 && v > 0) {
        output_context.mesh_u = u;
        output_context.mesh_v = v;
    }
}

// up is read as input, then overwritten with the vector the writer returns.
void write_viewpoint(const Vec4* from, const Vec4* at, Vec4* up, double angle, double aspect,
                     double hither, std::int16_t x_res, std::int16_t y_res) {
    *up = module_writer().viewpoint({*from, *at, *up, angle, aspect, hither, x_res, y_res});
}

void write_light(const Light* light) { module_writer().light(*light); }

void write_background(const Vec4* color) { module_writer().background(*color); }

// highlight_angle is in degrees; 30 gives a Phong exponent of 1, since cos 60 is already one half.
void write_surface(const Vec4* color, double ambient, double diffuse, double reflection,
                   double specular, double highlight_angle, double transmission, double ior) {
    module_writer().surface(*color, ambient, diffuse, reflection, specular, highlight_angle,
                            transmission, ior);
}

void write_polygon(std::int16_t vertex_count, const Vec4* vertices) {
    module_writer().polygon(vertex_count, vertices);
}

void write_patch(std::int16_t vertex_count, const Vec4* vertices, const Vec4* normals) {
    module_writer().patch(vertex_count, vertices, normals);
}

void write_cone(Vec4* base, Vec4* apex, std::int16_t approximate) {
    module_writer().cone(*base, *apex, approximate != 0);
}

void write_cone_mesh(const Vec4* base, const Vec4* apex) {
    module_writer().cone_mesh(*base, *apex);
}

void write_box(const Vec4* corner1, const Vec4* corner2) {
    module_writer().box(*corner1, *corner2);
}

// The radius travels in w: {1, 2, 3, 0.5} is centred at (1, 2, 3) with radius 0.5.
void write_sphere(const Vec4* sphere, std::int16_t approximate) {
    module_writer().sphere(*sphere, approximate != 0);
}

void write_sphere_mesh(const Vec4* sphere) { module_writer().sphere_mesh(*sphere); }

void write_torus(const Vec4* center, Vec4* normal, double major_radius, double minor_radius,
                 std::int16_t approximate) {
    module_writer().torus(*center, *normal, major_radius, minor_radius, approximate != 0);
}

void write_torus_mesh(const Vec4* center, Vec4* normal, double major_radius, double minor_radius) {
    module_writer().torus_mesh(*center, *normal, major_radius, minor_radius);
}

// With both exponents 1 the shape is an ellipsoid.
void write_superquadric(const Vec4* center, double radius_x, double radius_y, double radius_z,
                        double lat_exponent, double lon_exponent) {
    module_writer().superquadric(*center, radius_x, radius_y, radius_z, lat_exponent, lon_exponent);
}

}  // namespace scenelib
