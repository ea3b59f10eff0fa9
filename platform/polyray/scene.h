// The scene as the Polyray reader hands it to the tracer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vec3.h"

namespace polyray {

struct Camera {
    Vec3 from{0.0, 0.0, -10.0};
    Vec3 at{0.0, 0.0, 0.0};
    Vec3 up{0.0, 1.0, 0.0};
    double angle = 45.0;   // vertical field of view, degrees
    double aspect = 1.0;   // width over height of the view
    double hither = 1e-3;  // nearest distance a primary ray may hit at
    int width = 256;
    int height = 256;
};

struct Light {
    Vec3 colour;
    Vec3 position;
};

// One "texture { surface { ... } }" definition.  The highlight, reflection
// and transmission colours are always white in the text we read.
struct Surface {
    Vec3 ambient_colour{1.0, 1.0, 1.0};
    double ambient = 0.0;
    Vec3 diffuse_colour{1.0, 1.0, 1.0};
    double diffuse = 0.0;
    double specular = 0.0;
    double microfacet_angle = 0.0;  // degrees
    double reflection = 0.0;
    double transmission = 0.0;
    double ior = 1.0;
};

// Patches are kept apart from the other objects: a mesh has millions of
// them, and each of its corners is shared by up to six (see Patch).
enum class Shape { polygon, sphere, box, cone, torus };

// The geometry of one object lives in Scene::points[first, first + count):
//   polygon   the vertices
//   sphere    the centre; a = radius
//   box       two opposite corners
//   cone      base centre, apex centre; a = base radius, b = apex radius
//             (a "cylinder" is a cone with two equal radii)
//   torus     centre, axis; a = major radius, b = minor radius
struct Object {
    Shape shape = Shape::sphere;
    std::size_t surface = 0;  // index into Scene::surfaces
    std::size_t first = 0;
    std::size_t count = 0;
    double a = 0.0;
    double b = 0.0;
    int line = 0;  // where the object was read, for messages
};

// A smooth triangle: its corners index Scene::vertices, and the normals
// at them Scene::normals, in the order they were written.  Equal corners
// and equal normals are stored once, which is what makes a mesh small.
struct Patch {
    std::uint32_t vertex[3];
    std::uint32_t normal[3];
    std::uint32_t surface;  // index into Scene::surfaces
};

struct Scene {
    Camera camera;
    Vec3 background{0.0, 0.0, 0.0};
    std::vector<Light> lights;
    // Entry 0 is the surface of objects that name none: a plain matte white.
    std::vector<Surface> surfaces;
    std::vector<Object> objects;
    std::vector<Vec3> points;
    std::vector<Patch> patches;
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;  // as written, of any length
};

// The surface objects get when they carry no texture name.
inline Surface default_surface() {
    Surface s;
    s.ambient = 0.1;
    s.diffuse = 0.7;
    return s;
}

}  // namespace polyray
