// Scenes built in memory for the tracer's tests: one object of each kind
// the Polyray reader produces, added by its geometry alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene.h"
#include "shapes.h"

namespace tracertest {

using polyray::Vec3;

// One object as the reader stores it: for a patch, the points are its three
// corners and `normals` the normals written at them.
struct Solid {
    std::string kind;  // names the object in messages
    polyray::Shape shape = polyray::Shape::sphere;
    std::vector<Vec3> points;
    double a = 0.0, b = 0.0;
    bool patch = false;
    std::vector<Vec3> normals;
};

inline Solid sphere(Vec3 centre, double radius) {
    return {"sphere", polyray::Shape::sphere, {centre}, radius, 0.0, false, {}};
}
inline Solid box(Vec3 corner, Vec3 opposite) {
    return {"box", polyray::Shape::box, {corner, opposite}, 0.0, 0.0, false, {}};
}
inline Solid cone(Vec3 base, double base_radius, Vec3 apex, double apex_radius) {
    return {base_radius == apex_radius ? "cylinder" : "cone",
            polyray::Shape::cone,
            {base, apex},
            base_radius,
            apex_radius,
            false,
            {}};
}
inline Solid torus(Vec3 centre, Vec3 axis, double major, double minor) {
    return {"torus", polyray::Shape::torus, {centre, axis}, major, minor, false, {}};
}
inline Solid polygon(std::vector<Vec3> vertices) {
    return {"polygon", polyray::Shape::polygon, std::move(vertices), 0.0, 0.0, false, {}};
}
inline Solid patch(std::vector<Vec3> corners, std::vector<Vec3> normals) {
    return {"patch", polyray::Shape::sphere, std::move(corners), 0.0, 0.0,
            true,    std::move(normals)};
}

// Adds the object with the default surface; patches come after the other
// objects in the tracer's numbering, whatever order they were added in.
inline void add(polyray::Scene& scene, const Solid& solid) {
    if (scene.surfaces.empty()) scene.surfaces.push_back(polyray::default_surface());
    if (solid.patch) {
        polyray::Patch p{};
        for (int i = 0; i < 3; ++i) {
            p.vertex[i] = static_cast<std::uint32_t>(scene.vertices.size());
            scene.vertices.push_back(solid.points[i]);
            p.normal[i] = static_cast<std::uint32_t>(scene.normals.size());
            scene.normals.push_back(solid.normals[i]);
        }
        scene.patches.push_back(p);
        return;
    }
    polyray::Object object;
    object.shape = solid.shape;
    object.first = scene.points.size();
    object.count = solid.points.size();
    object.a = solid.a;
    object.b = solid.b;
    scene.points.insert(scene.points.end(), solid.points.begin(), solid.points.end());
    scene.objects.push_back(object);
}

inline polyray::Scene scene_of(const std::vector<Solid>& solids) {
    polyray::Scene scene;
    for (const Solid& solid : solids) add(scene, solid);
    return scene;
}

inline std::string text_of(Vec3 v) {
    return "<" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ">";
}

}  // namespace tracertest
