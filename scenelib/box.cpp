// Axis-aligned boxes: a native statement in POV-Ray, Polyray and Rayshade,
// six four-sided polygons everywhere else.
#include "scenelib/output.h"

namespace scenelib {

namespace {

// The six faces, each built from the corners as passed (no sorting into a
// least and a greatest corner), in the order x = P.x, x = Q.x, z = P.z,
// z = Q.z, y = P.y, y = Q.y.  A flat box therefore loses the faces across
// its flat direction to the polygon writer's duplicate pass.
void write_box_faces(const Vec4& p, const Vec4& q) {
    const Vec4 faces[6][4] = {
        {{p.x, p.y, p.z, 1.0}, {p.x, q.y, p.z, 1.0}, {p.x, q.y, q.z, 1.0}, {p.x, p.y, q.z, 1.0}},
        {{q.x, p.y, q.z, 1.0}, {q.x, q.y, q.z, 1.0}, {q.x, q.y, p.z, 1.0}, {q.x, p.y, p.z, 1.0}},
        {{p.x, p.y, p.z, 1.0}, {p.x, q.y, p.z, 1.0}, {q.x, q.y, p.z, 1.0}, {q.x, p.y, p.z, 1.0}},
        {{q.x, p.y, q.z, 1.0}, {q.x, q.y, q.z, 1.0}, {p.x, q.y, q.z, 1.0}, {p.x, p.y, q.z, 1.0}},
        {{p.x, p.y, p.z, 1.0}, {p.x, p.y, q.z, 1.0}, {q.x, p.y, q.z, 1.0}, {q.x, p.y, p.z, 1.0}},
        {{q.x, q.y, p.z, 1.0}, {q.x, q.y, q.z, 1.0}, {p.x, q.y, q.z, 1.0}, {p.x, q.y, p.z, 1.0}},
    };
    for (const auto& face : faces) write_polygon(4, face);
}

}  // namespace

void write_box(const Vec4* corner1, const Vec4* corner2) {
    switch (active_format()) {
    case SceneFormat::none:
    case SceneFormat::nff:
    case SceneFormat::vivid:
        write_box_faces(*corner1, *corner2);
        break;
    case SceneFormat::povray1:
        emit_xyz_xyz("object { box { <%g %g %g> <%g %g %g> }", *corner1, *corner2);
        emit_surface_reference();
        emit(" }\n");
        break;
    case SceneFormat::povray2:
        emit_xyz_xyz("object { box { <%g, %g, %g>, <%g, %g, %g> }", *corner1, *corner2);
        emit_surface_reference();
        emit(" }\n");
        break;
    case SceneFormat::polyray:
        emit_xyz_xyz("object { box <%g, %g, %g>, <%g, %g, %g>", *corner1, *corner2);
        emit_surface_reference();
        emit(" }\n");
        break;
    case SceneFormat::qrt:
        // QRT has no box; the group gives its twelve triangles one bound.
        emit("BEGIN_BBOX\n");
        write_box_faces(*corner1, *corner2);
        emit("END_BBOX\n");
        break;
    case SceneFormat::rayshade:
        emit("box ");
        emit_surface_reference();
        emit_xyz_xyz(" %g %g %g %g %g %g\n", *corner1, *corner2);
        break;
    }
}

}  // namespace scenelib
