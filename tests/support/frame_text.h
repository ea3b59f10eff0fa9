// The text of an animation frame: the fixed lines every frame has (what the
// driver writes and the renderer stand-in reads), the whole frame as
// write_frame writes it, and its Polyray patches read back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/frame.h"
#include "support/memory_stream.h"
#include "support/scene_capture.h"

namespace scenetest {

// The lines every frame begins with.
inline const char* const frame_header =
    "viewpoint {\n"
    "   from <1, 5, 1.5>\n"
    "   at <0, 0, 0>\n"
    "   up <0, 0, 1>\n"
    "   angle 45\n"
    "   aspect 1\n"
    "   hither 0.01\n"
    "   resolution 64, 64\n"
    "   }\n"
    "background <0, 0, 0>\n"
    "light <0.57735, 0.57735, 0.57735>, <4, 3, 2>\n"
    "light <0.57735, 0.57735, 0.57735>, <1, -4, 4>\n"
    "light <0.57735, 0.57735, 0.57735>, <-3, 1, 5>\n";

// The floor's surface definition, its polygon and the object's surface
// definition, under the names the frame gives them.
inline std::string floor_surface(const std::string& name) {
    return "define " + name +
           "\ntexture {\n   surface {\n      ambient <1, 0.75, 0.33>, 0.2\n"
           "      diffuse <1, 0.75, 0.33>, 0.8\n      }\n   }\n";
}
inline std::string floor_polygon(const std::string& name) {
    return "object { polygon 4, <30, 30, -1.5>,  <-30, 30, -1.5>,  <-30, -30, -1.5>,  "
           "<30, -30, -1.5> " +
           name + " }\n";
}
inline std::string object_surface(const std::string& name) {
    return "define " + name +
           "\ntexture {\n   surface {\n      ambient <1, 0.5, 0.8>, 0.2\n"
           "      diffuse <1, 0.5, 0.8>, 0.7\n      specular white, 0.3\n"
           "      microfacet Phong 5\n      }\n   }\n";
}

// The frame's text as write_frame writes it, its two surfaces named from
// first_name on (the module-wide counter runs on across the program, so
// the names written are numbered afresh).
inline std::string frame_text(double lat_exponent, double lon_exponent, std::uint64_t first_name) {
    MemoryStream memory;
    write_frame(memory.get(), lat_exponent, lon_exponent);
    scenelib::set_output_stream(nullptr);
    scenelib::set_surface_name(nullptr);
    return renumbered(memory.text(), first_name);
}

struct Patch {
    double corner[3][3];
    double normal[3][3];
    std::string name;
};

// Reads one Polyray patch line; false if the line is not one.
inline bool parse_patch(const std::string& line, Patch* patch) {
    double* c[3] = {patch->corner[0], patch->corner[1], patch->corner[2]};
    double* n[3] = {patch->normal[0], patch->normal[1], patch->normal[2]};
    char name[64] = {0};
    int end = 0;
    const int got = std::sscanf(
        line.c_str(),
        "object { patch <%lf, %lf, %lf>, <%lf, %lf, %lf>, <%lf, %lf, %lf>, <%lf, %lf, %lf>, "
        "<%lf, %lf, %lf>, <%lf, %lf, %lf> %63s }%n",
        &c[0][0], &c[0][1], &c[0][2], &n[0][0], &n[0][1], &n[0][2], &c[1][0], &c[1][1], &c[1][2],
        &n[1][0], &n[1][1], &n[1][2], &c[2][0], &c[2][1], &c[2][2], &n[2][0], &n[2][1], &n[2][2],
        name, &end);
    patch->name = name;
    return got == 19 && static_cast<std::size_t>(end) == line.size();
}

}  // namespace scenetest

// The driver's tests know these by the names of their own namespace.
namespace drivertest {
using scenetest::floor_polygon;
using scenetest::floor_surface;
using scenetest::frame_header;
using scenetest::frame_text;
using scenetest::object_surface;
using scenetest::parse_patch;
using scenetest::Patch;
}  // namespace drivertest
