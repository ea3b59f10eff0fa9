// scenedemo: one showcase scene, written to standard output in the format
// named on the command line.
//
//   scenedemo povray2 > demo.pov
//   scenedemo polyray > demo.pi && polyray demo.pi
//
// Every writer of the library appears: camera, background, lights,
// surfaces, a floor polygon, a smooth patch, a box, a superquadric, and the
// four curved primitives (cone, cylinder, sphere, torus) twice: in the
// back row in the format's own statement where it has one, in the front row
// as the library's triangle mesh.
//
// With --meshes it writes only the front row's sphere mesh and the
// superquadric, white on black through a square 128 by 128 camera: the
// scene in which two renderers can be held against each other pixel by
// pixel.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "scenelib/scenelib.h"

using namespace scenelib;

namespace {

void list_formats() {
    for (int code = 0; code < format_count(); ++code)
        std::fprintf(stderr, " %s", format_name(static_cast<SceneFormat>(code)));
    std::fputs("\n", stderr);
}

int usage() {
    std::fputs("usage: scenedemo [--meshes] FORMAT, where FORMAT is one of:", stderr);
    list_formats();
    return 2;
}

int unknown_format(const char* name) {
    std::fprintf(stderr, "scenedemo: unknown format \"%s\"; FORMAT is one of:", name);
    list_formats();
    return 2;
}

// The two objects that --meshes keeps.
const Vec4 sphere_in_front = {1.5, -1.5, 1.0, 1.0};  // centre, radius in w
const Vec4 superquadric_centre = {0.0, 5.0, 1.4, 1.0};

void write_superquadric_piece() {
    // Exponents below 1 square a profile off, above 1 pinch it.
    write_superquadric(&superquadric_centre, 1.2, 1.2, 1.2, 0.5, 1.6);
}

// Cone, cylinder, sphere and torus side by side along x; the records are
// locals because the POV-Ray 1.0 cone and the torus mesh may change them.
void write_curved_row(double y, std::int16_t approximate) {
    Vec4 cone_base = {-4.5, y, 0.0, 1.0};
    Vec4 cone_apex = {-4.5, y, 2.0, 0.3};
    write_cone(&cone_base, &cone_apex, approximate);

    Vec4 cylinder_base = {-1.5, y, 0.0, 0.7};
    Vec4 cylinder_top = {-1.5, y, 2.0, 0.7};
    write_cone(&cylinder_base, &cylinder_top, approximate);

    const Vec4 sphere = {sphere_in_front.x, y, sphere_in_front.z, sphere_in_front.w};
    write_sphere(&sphere, approximate);

    const Vec4 torus_centre = {4.5, y, 1.0, 1.0};
    Vec4 torus_axis = {0.0, -1.0, 1.0, 0.0};  // tipped towards the camera
    write_torus(&torus_centre, &torus_axis, 0.9, 0.3, approximate);
}

void write_showcase() {
    set_mesh_resolution(6, 6);

    const Vec4 from = {0.0, -13.0, 7.0, 1.0};
    const Vec4 at = {0.0, 1.5, 1.0, 1.0};
    Vec4 up = {0.0, 0.0, 1.0, 0.0};
    write_viewpoint(&from, &at, &up, 45.0, 4.0 / 3.0, 0.01, 320, 240);

    const Vec4 sky = {0.1, 0.15, 0.3, 0.0};
    write_background(&sky);
    const Light key = {-10.0, -12.0, 15.0, 1.0};
    const Light fill = {12.0, -8.0, 6.0, 0.4};
    write_light(&key);
    write_light(&fill);

    // Arguments of write_surface: colour, ambient, diffuse, reflection,
    // specular, highlight angle (degrees), transmission, index of refraction.
    const Vec4 stone = {0.7, 0.7, 0.65, 0.0};
    write_surface(&stone, 0.2, 0.8, 0.0, 0.0, 0.0, 0.0, 1.0);
    const Vec4 floor[4] = {
        {-8.0, -5.0, 0.0, 1.0}, {8.0, -5.0, 0.0, 1.0}, {8.0, 8.0, 0.0, 1.0}, {-8.0, 8.0, 0.0, 1.0}};
    write_polygon(4, floor);

    const Vec4 red = {0.9, 0.2, 0.15, 0.0};
    write_surface(&red, 0.15, 0.7, 0.0, 0.5, 5.0, 0.0, 1.0);
    write_curved_row(2.0, 0);
    write_curved_row(sphere_in_front.y, 1);

    const Vec4 steel = {0.6, 0.65, 0.7, 0.0};
    write_surface(&steel, 0.1, 0.5, 0.4, 0.8, 3.0, 0.0, 1.0);
    const Vec4 box_low = {-5.0, 4.5, 0.0, 1.0};
    const Vec4 box_high = {-3.0, 6.5, 2.0, 1.0};
    write_box(&box_low, &box_high);

    const Vec4 glass = {0.8, 0.9, 1.0, 0.0};
    write_surface(&glass, 0.1, 0.3, 0.1, 0.6, 2.0, 0.7, 1.5);
    write_superquadric_piece();

    // One smooth triangle whose corner normals lean outwards, so that it
    // shades like a piece of a curved sheet.
    const Vec4 green = {0.2, 0.8, 0.3, 0.0};
    write_surface(&green, 0.2, 0.7, 0.0, 0.3, 10.0, 0.0, 1.0);
    const Vec4 corners[3] = {{3.0, 5.0, 0.2, 1.0}, {6.0, 5.0, 0.2, 1.0}, {4.5, 5.5, 2.8, 1.0}};
    const Vec4 normals[3] = {{-0.5, -1.0, 0.0, 0.0}, {0.5, -1.0, 0.0, 0.0}, {0.0, -1.0, 0.5, 0.0}};
    write_patch(3, corners, normals);
}

void write_meshes_only() {
    const Vec4 from = {6.0, -9.0, 4.5, 1.0};
    const Vec4 at = {0.9, 1.0, 1.1, 1.0};
    Vec4 up = {0.0, 0.0, 1.0, 0.0};
    write_viewpoint(&from, &at, &up, 26.0, 1.0, 0.01, 128, 128);

    const Vec4 black = {0.0, 0.0, 0.0, 0.0};
    write_background(&black);
    const Light light = {-10.0, -12.0, 15.0, 1.0};
    write_light(&light);

    // Ambient light keeps the shadowed sides off black.
    const Vec4 white = {1.0, 1.0, 1.0, 0.0};
    write_surface(&white, 0.4, 0.6, 0.0, 0.0, 0.0, 0.0, 1.0);
    write_sphere(&sphere_in_front, 1);
    write_superquadric_piece();
}

}  // namespace

int main(int argc, char** argv) {
    bool meshes_only = false;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--meshes") == 0) {
        meshes_only = true;
        ++arg;
    }
    if (arg + 1 != argc) return usage();
    SceneFormat format;
    if (!format_from_name(argv[arg], &format)) return unknown_format(argv[arg]);

    set_output_stream(stdout);
    set_output_format(format);
    if (meshes_only)
        write_meshes_only();
    else
        write_showcase();
    // The library never flushes or checks the caller's stream: that is ours.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "scenedemo: cannot write the scene: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
