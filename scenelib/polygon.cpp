// Flat polygons: one statement in NFF, Polyray, Vivid and Rayshade, a fan
// of triangles in POV-Ray and QRT.
#include <cstdint>

#include "scenelib/output.h"

namespace scenelib {

namespace {

// The corners that survive the duplicate pass, as indices into the
// caller's array, which stays untouched.  A vertex count is 16 bits, so one
// table covers every polygon; the writers are not reentrant.
std::int16_t kept[INT16_MAX];

Vec4 difference(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0}; }

// One pass over the corners, dropping each one that lies closer than 1e-8
// to its successor in the working list (the last one is compared with the
// first one kept).  After a removal the corner that moves into its place
// is passed over without a comparison, so P, P, P, Q keeps one repeat.
// Since removals only ever happen at the current place, the successor is
// simply the next corner of the caller's array, which keeps the pass
// linear.  Returns the number of corners kept.
int drop_repeated_corners(int count, const Vec4* vertices) {
    int n = 0;
    int j = 0;
    while (j < count) {
        const Vec4& successor = j + 1 < count ? vertices[j + 1] : vertices[n > 0 ? kept[0] : j];
        Vec4 d = difference(vertices[j], successor);
        if (vec_normalize(&d) < 1e-8) {
            if (j + 1 < count) kept[n++] = static_cast<std::int16_t>(j + 1);
            j += 2;
        } else {
            kept[n++] = static_cast<std::int16_t>(j);
            j += 1;
        }
    }
    return n;
}

void write_fan(int n, const Vec4* vertices, SceneFormat format) {
    const Vec4& first = vertices[kept[0]];
    for (int i = 1; i + 1 < n; ++i) {
        const Vec4* corner[3] = {&first, &vertices[kept[i]], &vertices[kept[i + 1]]};
        switch (format) {
        case SceneFormat::povray1:
            emit("object { triangle { ");
            for (const Vec4* c : corner) emit_xyz("<%g %g %g> ", *c);
            emit_povray_triangle_end();
            break;
        case SceneFormat::povray2:
            emit("object { triangle { ");
            for (int k = 0; k < 3; ++k) {
                emit_xyz("<%g, %g, %g>", *corner[k]);
                if (k < 2) emit(",");
                emit(" ");
            }
            emit_povray_triangle_end();
            break;
        default:  // QRT: a corner and the two edges leaving it.
            emit("TRIANGLE ( ");
            emit_xyz("loc = (%g, %g, %g), ", first);
            emit_xyz("vect1 = (%g, %g, %g), ", difference(*corner[1], first));
            emit_xyz("vect2 = (%g, %g, %g) ", difference(*corner[2], first));
            emit(" );\n");
            break;
        }
    }
}

}  // namespace

void write_polygon(std::int16_t vertex_count, const Vec4* vertices) {
    const SceneFormat format = active_format();
    if (format == SceneFormat::none) return;
    const int n = vertex_count > 0 ? drop_repeated_corners(vertex_count, vertices) : 0;
    if (n < 3) return;

    switch (format) {
    case SceneFormat::nff:
        emit("p %d\n", n);
        for (int i = 0; i < n; ++i) emit_xyz("%g %g %g\n", vertices[kept[i]]);
        break;
    case SceneFormat::polyray:
        emit("object { polygon %d,", n);
        for (int i = 0; i < n; ++i) {
            emit_xyz(" <%g, %g, %g>", vertices[kept[i]]);
            if (i + 1 < n) emit(", ");
        }
        emit_surface_reference();
        emit(" }\n");
        break;
    case SceneFormat::vivid:
        emit("polygon = { points = %d;", n);
        for (int i = 0; i < n; ++i) emit_xyz(" vertex = %g %g %g;", vertices[kept[i]]);
        emit(" }\n");
        break;
    case SceneFormat::rayshade:
        emit("polygon ");
        emit_surface_reference();
        for (int i = 0; i < n; ++i) emit_xyz("%g %g %g ", vertices[kept[i]]);
        emit("\n");
        break;
    case SceneFormat::povray1:
    case SceneFormat::povray2:
    case SceneFormat::qrt:
        write_fan(n, vertices, format);
        break;
    case SceneFormat::none:
        break;
    }
}

}  // namespace scenelib
