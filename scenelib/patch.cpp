// Triangles with a normal at every corner, the output of every mesh.
#include "scenelib/output.h"

namespace scenelib {

// Callers hand over corners and normals as parallel arrays, normals[k] belonging to vertices[k].
// Formats without smooth triangles here fall back to a flat polygon and lose the normals; nff
// takes any corner count, while the rest insist on three.
void write_patch(std::int16_t vertex_count, const Vec4* vertices, const Vec4* normals) {
    const int n = vertex_count;
    switch (active_format()) {
    case SceneFormat::none:
    case SceneFormat::qrt:
        write_polygon(vertex_count, vertices);
        break;
    case SceneFormat::nff:
        emit("pp %d\n", n);
        for (int k = 0; k < n; ++k) {
            emit_xyz_xyz("%g %g %g %g %g %g\n", vertices[k], normals[k]);
        }
        break;
    case SceneFormat::povray1:
        // The loop below reads exactly three corners whatever n is, so the count is tested before
        // any text of the statement is emitted.
        if (n != 3) fail_on_stream("Smooth triangles must have 3 vertices\n");
        emit("object { smooth_triangle { ");
        for (int k = 0; k < 3; ++k) {
            emit_xyz_xyz("<%g %g %g> <%g %g %g> ", vertices[k], normals[k]);
        }
        emit_povray_triangle_end();
        break;
    case SceneFormat::povray2:
        if (n != 3) fail_on_stream("Smooth triangles must have 3 vertices\n");
        emit("object { smooth_triangle { ");
        for (int k = 0; k < 3; ++k) {
            emit_xyz_xyz("<%g, %g, %g>, <%g, %g, %g>", vertices[k], normals[k]);
            // Commas go between corners and the blank after each one: k = 0 and 1 end in ", " but
            // k = 2 ends in a blank alone, ready for the triangle's end.
            if (k < 2) emit(",");
            emit(" ");
        }
        emit_povray_triangle_end();
        break;
    case SceneFormat::polyray:
        if (n != 3) fail_on_stream("Patches must have 3 vertices, input was %d\n", n);
        emit("object { patch ");
        for (int k = 0; k < 3; ++k) {
            emit_xyz_xyz("<%g, %g, %g>, <%g, %g, %g>", vertices[k], normals[k]);
            if (k < 2) emit(", ");
        }
        emit_surface_reference();
        emit(" }\n");
        break;
    case SceneFormat::vivid:
        if (n != 3) fail_on_stream("Patches must have 3 vertices, input was %d\n", n);
        emit("patch = {");
        for (int k = 0; k < 3; ++k) {
            // Each corner closes its own items with semicolons, so no separator is needed between
            // corners.
            emit_xyz_xyz(" vertex = %g %g %g; normal = %g %g %g;", vertices[k], normals[k]);
        }
        emit(" }\n");
        break;
    case SceneFormat::rayshade:
        if (n != 3) fail_on_stream("Smooth triangles must have 3 vertices, not %d\n", n);
        // Rayshade applies the default white surface to a triangle without
        // a name, so the current surface is named here as on every other
        // Rayshade primitive, after a blank.
        emit("triangle");
        if (output_context.surface_name != nullptr) emit(" %s", output_context.surface_name);
        emit("\n");
        for (int k = 0; k < 3; ++k) {
            emit_xyz_xyz("%g %g %g %g %g %g ", vertices[k], normals[k]);
        }
        emit("\n");
        break;
    }
}

// Swapping corners 1 and 2 reverses the winding: (0,0,0), (1,0,0), (0,1,0) runs counterclockwise
// seen from +z, and after the swap from -z. The normals are reordered in step, not negated, so
// each stays with its corner.
void write_outward_patch(const Vec4 (&vertices)[3], const Vec4 (&normals)[3]) {
    const Vec4 outward_vertices[3] = {vertices[0], vertices[2], vertices[1]};
    const Vec4 outward_normals[3] = {normals[0], normals[2], normals[1]};
    write_patch(3, outward_vertices, outward_normals);
}

}  // namespace scenelib
