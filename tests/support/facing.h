// Which side of its triangles a reader takes as the front, for the tests
// of the formats whose readers draw one side (X3D, glb): the library's
// meshes whose outside is known, and the test that every triangle's front
// faces it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "scenelib/scenelib.h"
#include "support/scene_capture.h"

namespace scenetest {

// A triangle as a reader draws it, in the caller's coordinates: its corners
// and the normal of the side the reader takes as its front (its length
// twice the area).
struct FrontTriangle {
    scenelib::Vec4 corner[3];
    scenelib::Vec4 front;
};

// A library mesh whose outside is known: away from its centre (the
// superquadrics, the sphere and the cone are star-shaped about it) or, for
// a torus, away from the circle of radius ring about axis through centre.
struct ClosedShape {
    const char* what;
    Scene write;
    scenelib::Vec4 centre;
    scenelib::Vec4 axis;  // unit; the torus's only
    double ring;          // 0 but for the torus
};

inline double dot3(const scenelib::Vec4& a, const scenelib::Vec4& b) {
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

// The way out of the shape at p.
inline scenelib::Vec4 outside_of(const ClosedShape& shape, const scenelib::Vec4& p) {
    scenelib::Vec4 out = vecmath::vec_difference(p, shape.centre);
    if (shape.ring > 0.0) {
        scenelib::Vec4 across =
            vecmath::vec_difference(out, vecmath::vec_scaled(dot3(out, shape.axis), shape.axis));
        vecmath::vec_normalize(&across);
        out = vecmath::vec_difference(out, vecmath::vec_scaled(shape.ring, across));
    }
    return out;
}

// The meshes at 8 by 8, the creased superquadrics of exponents above 2
// among them, whose normals at a crease disagree with its faces.
inline std::vector<ClosedShape> closed_shapes() {
    const scenelib::Vec4 centre{1, -2, 0.5, 1};
    const scenelib::Vec4 none{0, 0, 0, 0};
    const auto superquadric = [centre](double lat, double lon) {
        return [centre, lat, lon](scenelib::SceneWriter& w) {
            w.set_mesh_resolution(8, 8);
            w.superquadric(centre, 1.5, 1, 2, lat, lon);
        };
    };
    return {
        {"superquadric_3_3", superquadric(3, 3), centre, none, 0},
        {"superquadric_2_5_0_5", superquadric(2.5, 0.5), centre, none, 0},
        {"superquadric_0_5_1_6", superquadric(0.5, 1.6), centre, none, 0},
        {"superquadric_1_1", superquadric(1, 1), centre, none, 0},
        {"sphere",
         [centre](scenelib::SceneWriter& w) {
             w.set_mesh_resolution(8, 8);
             w.sphere({centre.x, centre.y, centre.z, 2}, true);
         },
         centre, none, 0},
        {"cone",
         [](scenelib::SceneWriter& w) {
             w.set_mesh_resolution(8, 8);
             w.cone({1, -2, -0.5, 1}, {1, -2, 1.5, 0.5}, true);
         },
         centre, none, 0},
        {"torus",
         [centre](scenelib::SceneWriter& w) {
             w.set_mesh_resolution(8, 8);
             w.torus(centre, {0, 0.6, 0.8, 0}, 2, 0.5, true);
         },
         centre, scenelib::Vec4{0, 0.6, 0.8, 0}, 2},
    };
}

// The triangles (of some area) whose front does not face the outside of
// shape, as "k: front . out" lines; "" when every one faces it.
inline std::string facing_inside(const ClosedShape& shape,
                                 const std::vector<FrontTriangle>& triangles) {
    std::string found;
    for (std::size_t k = 0; k < triangles.size(); ++k) {
        const FrontTriangle& t = triangles[k];
        if (dot3(t.front, t.front) == 0.0) continue;
        const scenelib::Vec4 middle{(t.corner[0].x + t.corner[1].x + t.corner[2].x) / 3,
                                    (t.corner[0].y + t.corner[1].y + t.corner[2].y) / 3,
                                    (t.corner[0].z + t.corner[1].z + t.corner[2].z) / 3, 1};
        const double facing = dot3(t.front, outside_of(shape, middle));
        if (!(facing > 0.0)) found += std::to_string(k) + ": " + std::to_string(facing) + "\n";
    }
    return found;
}

// A triangle that runs clockwise seen from +z, with normals +z that say
// otherwise, through each statement that takes a caller's triangles.
struct TriangleCall {
    const char* what;
    Scene write;
};

inline std::vector<TriangleCall> clockwise_triangle_calls() {
    const std::vector<scenelib::Vec4> corners = {{0, 0, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}};
    const std::vector<scenelib::Vec4> normals(3, scenelib::Vec4{0, 0, 1, 0});
    scenelib::Mesh mesh;
    mesh.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    mesh.normals.assign(3, {0, 0, 1});
    mesh.triangles = {{0, 1, 2}};
    return {
        {"patch", [=](scenelib::SceneWriter& w) { w.patch(corners, normals); }},
        {"polygon", [=](scenelib::SceneWriter& w) { w.polygon(corners); }},
        {"mesh", [=](scenelib::SceneWriter& w) { w.mesh(mesh); }},
    };
}

}  // namespace scenetest
