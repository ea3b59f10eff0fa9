#include "examples/showcase.h"

namespace showcase {

namespace {

using scenelib::Light;
using scenelib::SceneWriter;
using scenelib::Vec4;

// The two objects that the meshes-only scene keeps.
const Vec4 sphere_in_front = {1.5, -1.5, 1.0, 1.0};  // center, radius in w
const Vec4 superquadric_center = {0.0, 5.0, 1.4, 1.0};

void write_superquadric_piece(SceneWriter& scene) {
    // Exponents below 1 square a profile off, above 1 pinch it.
    scene.superquadric(superquadric_center, 1.2, 1.2, 1.2, 0.5, 1.6);
}

// Cone, cylinder, sphere and torus side by side along x.
void write_curved_row(SceneWriter& scene, double y, bool approximate) {
    scene.cone({-4.5, y, 0.0, 1.0}, {-4.5, y, 2.0, 0.3}, approximate);
    scene.cone({-1.5, y, 0.0, 0.7}, {-1.5, y, 2.0, 0.7}, approximate);
    scene.sphere({sphere_in_front.x, y, sphere_in_front.z, sphere_in_front.w}, approximate);
    // The torus axis is tipped towards the camera.
    scene.torus({4.5, y, 1.0, 1.0}, {0.0, -1.0, 1.0, 0.0}, 0.9, 0.3, approximate);
}

}  // namespace

void write_showcase(SceneWriter& scene) {
    scene.set_mesh_resolution(6, 6);

    scene.viewpoint({0.0, -13.0, 7.0, 1.0}, {0.0, 1.5, 1.0, 1.0}, {0.0, 0.0, 1.0, 0.0}, 45.0,
                    4.0 / 3.0, 0.01, 320, 240);
    scene.background({0.1, 0.15, 0.3, 0.0});
    scene.light(Light{-10.0, -12.0, 15.0, 1.0});
    scene.light(Light{12.0, -8.0, 6.0, 0.4});

    // Arguments of surface: colour, ambient, diffuse, reflection,
    // specular, highlight angle (degrees), transmission, index of refraction.
    scene.surface({0.7, 0.7, 0.65, 0.0}, 0.2, 0.8, 0.0, 0.0, 0.0, 0.0, 1.0);
    scene.polygon({{-8.0, -5.0, 0.0, 1.0},
                   {8.0, -5.0, 0.0, 1.0},
                   {8.0, 8.0, 0.0, 1.0},
                   {-8.0, 8.0, 0.0, 1.0}});

    scene.surface({0.9, 0.2, 0.15, 0.0}, 0.15, 0.7, 0.0, 0.5, 5.0, 0.0, 1.0);
    write_curved_row(scene, 2.0, false);
    write_curved_row(scene, sphere_in_front.y, true);

    scene.surface({0.6, 0.65, 0.7, 0.0}, 0.1, 0.5, 0.4, 0.8, 3.0, 0.0, 1.0);
    scene.box({-5.0, 4.5, 0.0, 1.0}, {-3.0, 6.5, 2.0, 1.0});

    scene.surface({0.8, 0.9, 1.0, 0.0}, 0.1, 0.3, 0.1, 0.6, 2.0, 0.7, 1.5);
    write_superquadric_piece(scene);

    // One smooth triangle whose corner normals lean outwards, so that it
    // shades like a piece of a curved sheet.
    scene.surface({0.2, 0.8, 0.3, 0.0}, 0.2, 0.7, 0.0, 0.3, 10.0, 0.0, 1.0);
    scene.patch({{3.0, 5.0, 0.2, 1.0}, {6.0, 5.0, 0.2, 1.0}, {4.5, 5.5, 2.8, 1.0}},
                {{-0.5, -1.0, 0.0, 0.0}, {0.5, -1.0, 0.0, 0.0}, {0.0, -1.0, 0.5, 0.0}});
}

void write_meshes_only(SceneWriter& scene) {
    scene.viewpoint({6.0, -9.0, 4.5, 1.0}, {0.9, 1.0, 1.1, 1.0}, {0.0, 0.0, 1.0, 0.0}, 26.0, 1.0,
                    0.01, 128, 128);
    scene.background({0.0, 0.0, 0.0, 0.0});
    scene.light(Light{-10.0, -12.0, 15.0, 1.0});

    // Ambient light keeps the shadowed sides off black.
    scene.surface({1.0, 1.0, 1.0, 0.0}, 0.4, 0.6, 0.0, 0.0, 0.0, 0.0, 1.0);
    scene.sphere(sphere_in_front, true);
    write_superquadric_piece(scene);
}

}  // namespace showcase
