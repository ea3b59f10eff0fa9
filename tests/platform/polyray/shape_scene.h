// Scenes built in memory for the tracer's tests: one object of each kind
// the Polyray reader produces, added by its geometry alone.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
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

// ---- random objects of every kind, for the tests that compare the parts of
// the tracer over many scenes; a fixed seed gives the same ones every run.

class RandomSolids {
public:
    explicit RandomSolids(std::uint32_t seed) : engine_(seed) {}

    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(engine_);
    }
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
    Vec3 point(double half_width) {
        return {uniform(-half_width, half_width), uniform(-half_width, half_width),
                uniform(-half_width, half_width)};
    }
    // Uniform over the directions.
    Vec3 direction() {
        std::normal_distribution<double> normal;
        for (;;) {
            const Vec3 v{normal(engine_), normal(engine_), normal(engine_)};
            const double length = std::sqrt(dot(v, v));
            if (length > 1e-6) return v * (1.0 / length);
        }
    }

    static constexpr int kind_count = 7;
    // Kind 0 sphere, 1 box, 2 cone, 3 cylinder, 4 torus, 5 polygon, 6 patch,
    // somewhere within `spread` of the origin.
    Solid of_kind(int kind, double spread) {
        const Vec3 centre = point(spread);
        switch (kind) {
        case 0:
            return sphere(centre, uniform(0.2, 1.5));
        case 1:
            return box(centre + point(1.5), centre + point(1.5));
        case 2:
        case 3: {
            const Vec3 apex = centre + direction() * uniform(0.3, 3.0);
            const double base_radius = uniform(0.1, 1.5);
            return cone(centre, base_radius, apex, kind == 3 ? base_radius : uniform(0.0, 1.5));
        }
        case 4: {
            // Now and then a tube thicker than the hole is wide.
            const double major = uniform(0.4, 2.0);
            return torus(centre, direction() * uniform(0.5, 2.0), major,
                         uniform(0.05, 1.2) * major);
        }
        case 5: {
            // A star-shaped polygon of up to eight corners in a random plane.
            const Vec3 normal = direction();
            const Vec3 across = std::fabs(normal.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
            const Vec3 u = unit(cross(normal, across)), v = cross(normal, u);
            const int corners = integer(3, 8);
            std::vector<Vec3> vertices;
            for (int i = 0; i < corners; ++i) {
                const double angle = (i + uniform(0.1, 0.9)) * 6.283185307179586 / corners;
                const double radius = uniform(0.3, 2.0);
                vertices.push_back(centre + u * (radius * std::cos(angle)) +
                                   v * (radius * std::sin(angle)));
            }
            return polygon(vertices);
        }
        default:
            return patch({centre + point(1.2), centre + point(1.2), centre + point(1.2)},
                         {direction(), direction() * 2.0, direction() * 0.5});
        }
    }

private:
    static Vec3 unit(Vec3 v) { return v * (1.0 / std::sqrt(dot(v, v))); }
    std::mt19937 engine_;
};

inline std::string text_of(Vec3 v) {
    return "<" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ">";
}

}  // namespace tracertest
