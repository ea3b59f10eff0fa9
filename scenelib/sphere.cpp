// Spheres: a native statement in every format that writes text, and the
// cube-sphere mesh of patches for the format none or on request.
#include <memory>
#include <new>

#include "scenelib/output.h"

namespace scenelib {

namespace {

constexpr double quarter_pi = 0.7853981633974483;

// The working tables of the mesh, on the heap because their size follows
// the mesh resolution.  Each allocation may fail; the owners release
// whatever was obtained.
struct CubeFaceGrid {
    std::unique_ptr<Vec4[]> columns;                    // u + 1 directions in the xz plane
    std::unique_ptr<Vec4[]> rows;                       // v + 1 directions in the yz plane
    std::unique_ptr<std::unique_ptr<Vec4[]>[]> points;  // u + 1 rows of v + 1

    bool allocate(int u, int v) {
        columns.reset(new (std::nothrow) Vec4[u + 1]);
        rows.reset(new (std::nothrow) Vec4[v + 1]);
        points.reset(new (std::nothrow) std::unique_ptr<Vec4[]>[u + 1]);
        if (!columns || !rows || !points) return false;
        for (int i = 0; i <= u; ++i) {
            points[i].reset(new (std::nothrow) Vec4[v + 1]);
            if (!points[i]) return false;
        }
        return true;
    }
};

// Equal angular steps from -pi/4 to pi/4.
double grid_angle(int k, int steps) { return ((k * 2.0) / steps - 1.0) * quarter_pi; }

Vec4 turned(const Vec4& direction, int axis, double angle) {
    Mat4 rotation;
    mat_rotation_xyz(&rotation, axis, angle);
    Vec4 out;
    vec_transform(&out, &direction, &rotation);
    return out;
}

// Grid point (i, j) of the face z = 1 pushed onto the unit sphere: the
// cross product of column direction i and row direction j, so that x
// grows with i and y falls with j.
void fill_face(CubeFaceGrid& grid, int u, int v) {
    for (int i = 0; i <= u; ++i)
        grid.columns[i] = turned({1.0, 0.0, 0.0, 0.0}, 1, grid_angle(i, u));
    for (int j = 0; j <= v; ++j) grid.rows[j] = turned({0.0, 1.0, 0.0, 0.0}, 0, grid_angle(j, v));
    for (int i = 0; i <= u; ++i) {
        const Vec4& a = grid.columns[i];
        for (int j = 0; j <= v; ++j) {
            const Vec4& b = grid.rows[j];
            Vec4& p = grid.points[i][j];
            p = Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0};
            vec_normalize(&p);
            p.w = 1.0;
        }
    }
}

// One triangle of the mesh: the unit grid points are the normals, and the
// vertices are those points scaled by the radius and moved to the centre.
void write_sphere_triangle(const Vec4& sphere, const Vec4& p0, const Vec4& p1, const Vec4& p2) {
    const Vec4 normals[3] = {
        {p0.x, p0.y, p0.z, 1.0}, {p1.x, p1.y, p1.z, 1.0}, {p2.x, p2.y, p2.z, 1.0}};
    Vec4 vertices[3];
    for (int k = 0; k < 3; ++k) {
        const Vec4& n = normals[k];
        vertices[k] = Vec4{n.x * sphere.w + sphere.x, n.y * sphere.w + sphere.y,
                           n.z * sphere.w + sphere.z, 1.0};
    }
    write_patch(3, vertices, normals);
}

// The face grid is turned cumulatively, a quarter turn before each face,
// so the one grid visits -x, -y, -z, +x, +y and +z in turn; the cells run
// counterclockwise seen from outside.
void write_faces(CubeFaceGrid& grid, int u, int v, const Vec4& sphere) {
    for (int f = 0; f < 6; ++f) {
        for (int i = 0; i <= u; ++i)
            for (int j = 0; j <= v; ++j) vec_quarter_turn(&grid.points[i][j], 2, f);
        for (int i = 0; i < u; ++i) {
            for (int j = 0; j < v; ++j) {
                const Vec4& c0 = grid.points[i][j];
                const Vec4& c1 = grid.points[i][j + 1];
                const Vec4& c2 = grid.points[i + 1][j + 1];
                const Vec4& c3 = grid.points[i + 1][j];
                write_sphere_triangle(sphere, c0, c1, c2);
                write_sphere_triangle(sphere, c2, c3, c0);
            }
        }
    }
}

}  // namespace

void write_sphere(const Vec4* sphere, std::int16_t approximate) {
    if (approximate != 0) {
        write_sphere_mesh(sphere);
        return;
    }
    if (format_code_unknown()) return;
    switch (active_format()) {
    case SceneFormat::none:
        write_sphere_mesh(sphere);
        break;
    case SceneFormat::nff:
        emit("s %g %g %g %g\n", sphere->x, sphere->y, sphere->z, sphere->w);
        break;
    case SceneFormat::povray1:
        emit("object { sphere { <%g %g %g> %g }", sphere->x, sphere->y, sphere->z, sphere->w);
        emit_surface_reference();
        emit(" }\n");
        break;
    case SceneFormat::povray2:
        emit("object { sphere { <%g, %g, %g>, %g }", sphere->x, sphere->y, sphere->z, sphere->w);
        emit_surface_reference();
        emit(" }\n");
        break;
    case SceneFormat::polyray:
        emit("object { sphere <%g, %g, %g>, %g", sphere->x, sphere->y, sphere->z, sphere->w);
        emit_surface_reference();
        emit(" }\n");
        break;
    case SceneFormat::vivid:
        emit("sphere = { center = %g %g %g; radius = %g; }\n", sphere->x, sphere->y, sphere->z,
             sphere->w);
        break;
    case SceneFormat::qrt:
        emit("sphere ( loc = (%g, %g, %g), radius = %g )\n", sphere->x, sphere->y, sphere->z,
             sphere->w);
        break;
    case SceneFormat::rayshade:
        // The radius comes first; the blank after the keyword (or the name)
        // and the one before the radius make two.
        emit("sphere ");
        emit_surface_reference();
        emit(" %g %g %g %g\n", sphere->w, sphere->x, sphere->y, sphere->z);
        break;
    }
}

void write_sphere_mesh(const Vec4* sphere) {
    const int u = output_context.mesh_u;
    const int v = output_context.mesh_v;
    bool allocated;
    {
        CubeFaceGrid grid;
        allocated = grid.allocate(u, v);
        if (allocated) {
            fill_face(grid, u, v);
            write_faces(grid, u, v, *sphere);
        }
    }
    // Reported once the partial tables are released, before any patch of
    // this sphere was written.
    if (!allocated) fail_on_stderr("Failed to allocate polygon data\n");
}

}  // namespace scenelib
