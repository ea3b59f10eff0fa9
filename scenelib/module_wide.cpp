// The module-wide functions: a thin layer over one dispatcher on the
// module-wide context, which is kept here with them.
#include "scenelib/module_wide.h"

#include <cstdlib>
#include <cstring>

#include "scenelib/internal/module_wide_state.h"
#include "scenelib/internal/writer.h"

namespace scenelib {

OutputContext output_context = {
    nullptr, nullptr, 0, static_cast<std::int16_t>(SceneFormat::povray1), 4, 4,
};

std::FILE* output_stream() { return Output(output_context).stream(); }

namespace {

SceneDispatcher& module_writer() {
    static SceneDispatcher writer(output_context, SceneDispatcher::Names::kept);
    return writer;
}

// Runs one call on the module-wide writer: its text goes to the stream
// when it is done.  A call that cannot go on writes none of its text; its
// message goes to the stream and, when that is not standard error, to
// standard error as well (or to standard error only, as the failure
// says), so whoever runs the program sees why it stopped; then the run
// ends with status 1.
template <class Call>
void run(Call&& call) {
    SceneDispatcher& writer = module_writer();
    writer.run(call, [&writer](const Failure& failure) {
        const char* message = failure.message();
        std::FILE* scene = writer.out().stream();
        if (!failure.stderr_only()) std::fwrite(message, 1, std::strlen(message), scene);
        if (failure.stderr_only() || scene != stderr)
            std::fwrite(message, 1, std::strlen(message), stderr);
        std::exit(1);
    });
}

}  // namespace

void set_output_stream(std::FILE* stream) { output_context.stream = stream; }

void set_surface_name(const char* name) { output_context.surface_name = name; }

void set_output_format(SceneFormat format) {
    output_context.format = static_cast<std::int16_t>(format);
}

void set_output_format(std::int16_t code) { output_context.format = code; }

void set_mesh_resolution(std::int16_t u, std::int16_t v) {
    if (u > 0 && v > 0) {
        output_context.mesh_u = u;
        output_context.mesh_v = v;
    }
}

void write_viewpoint(const Vec4* from, const Vec4* at, Vec4* up, double angle, double aspect,
                     double hither, std::int16_t x_res, std::int16_t y_res) {
    run([&](SceneDispatcher& w) {
        *up = w.viewpoint({*from, *at, *up, angle, aspect, hither, x_res, y_res});
    });
}

void write_light(const Light* light) {
    run([&](SceneDispatcher& w) { w.light(*light); });
}

void write_background(const Vec4* color) {
    run([&](SceneDispatcher& w) { w.background(*color); });
}

void write_surface(const Vec4* color, double ambient, double diffuse, double reflection,
                   double specular, double highlight_angle, double transmission, double ior) {
    run([&](SceneDispatcher& w) {
        w.surface(*color, ambient, diffuse, reflection, specular, highlight_angle, transmission,
                  ior);
    });
}

void write_polygon(std::int16_t vertex_count, const Vec4* vertices) {
    run([&](SceneDispatcher& w) { w.polygon(vertex_count, vertices); });
}

void write_patch(std::int16_t vertex_count, const Vec4* vertices, const Vec4* normals) {
    run([&](SceneDispatcher& w) { w.patch(vertex_count, vertices, normals); });
}

void write_cone(Vec4* base, Vec4* apex, std::int16_t approximate) {
    run([&](SceneDispatcher& w) { w.cone(*base, *apex, approximate != 0); });
}

void write_cone_mesh(const Vec4* base, const Vec4* apex) {
    run([&](SceneDispatcher& w) { w.cone_mesh(*base, *apex); });
}

void write_box(const Vec4* corner1, const Vec4* corner2) {
    run([&](SceneDispatcher& w) { w.box(*corner1, *corner2); });
}

void write_sphere(const Vec4* sphere, std::int16_t approximate) {
    run([&](SceneDispatcher& w) { w.sphere(*sphere, approximate != 0); });
}

void write_sphere_mesh(const Vec4* sphere) {
    run([&](SceneDispatcher& w) { w.sphere_mesh(*sphere); });
}

void write_torus(const Vec4* center, Vec4* normal, double major_radius, double minor_radius,
                 std::int16_t approximate) {
    run([&](SceneDispatcher& w) {
        w.torus(*center, *normal, major_radius, minor_radius, approximate != 0);
    });
}

void write_torus_mesh(const Vec4* center, Vec4* normal, double major_radius, double minor_radius) {
    run([&](SceneDispatcher& w) { w.torus_mesh(*center, *normal, major_radius, minor_radius); });
}

void write_superquadric(const Vec4* center, double radius_x, double radius_y, double radius_z,
                        double lat_exponent, double lon_exponent) {
    run([&](SceneDispatcher& w) {
        w.superquadric(*center, radius_x, radius_y, radius_z, lat_exponent, lon_exponent);
    });
}

void write_end() {
    run([](SceneDispatcher& w) { w.finish(); });
}

}  // namespace scenelib
