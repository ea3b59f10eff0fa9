// The first frame of the superquadric animation as Polyray text, for the
// tests of the polyray stand-in.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scenelib/scenelib.h"
#include "support/frame_text.h"
#include "support/memory_stream.h"

namespace platformtest {

using scenetest::frame_header;

// The text the library writes while `write` runs, in the Polyray format
// with the given current surface name and mesh resolution.
template <class Write>
std::string polyray_text(const char* surface, Write write, std::int16_t resolution = 4) {
    scenetest::MemoryStream memory;
    scenelib::set_output_stream(memory.get());
    scenelib::set_output_format(scenelib::SceneFormat::polyray);
    scenelib::set_mesh_resolution(resolution, resolution);
    scenelib::set_surface_name(surface);
    write();
    scenelib::set_output_stream(nullptr);
    scenelib::set_surface_name(nullptr);
    return memory.text();
}

// Frame 0: the superquadric with both exponents 1 is the sphere of radius
// 1.5 at the origin, resting on the floor.  It comes either as the 480
// patches of the library's mesh or as one native sphere.
inline std::string frame_zero(bool as_mesh, std::int16_t mesh_resolution = 4) {
    const scenelib::Vec4 floor[4] = {
        {30, 30, -1.5, 0}, {-30, 30, -1.5, 0}, {-30, -30, -1.5, 0}, {30, -30, -1.5, 0}};
    std::string text = frame_header;
    text += scenetest::floor_surface("txt000");
    text += polyray_text("txt000", [&] { scenelib::write_polygon(4, floor); });
    text += scenetest::object_surface("txt001");
    if (as_mesh) {
        const scenelib::Vec4 centre{0, 0, 0, 1};
        text += polyray_text(
            "txt001", [&] { scenelib::write_superquadric(&centre, 1.5, 1.5, 1.5, 1.0, 1.0); },
            mesh_resolution);
    } else {
        text += "object { sphere <0, 0, 0>, 1.5 txt001 }\n";
    }
    return text;
}

}  // namespace platformtest
