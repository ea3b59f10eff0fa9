// Reads the Polyray text our scene library writes: the viewpoint block,
// background, lights, "define NAME texture { surface { ... } }" and the
// objects polygon, patch, sphere, box, cone, cylinder and torus, each with an
// optional texture name.  Any white space and comments ("//" to the end of
// the line, "/* ... */") may stand between tokens.  A scene needs a
// viewpoint and at least one object.
//
// The reader takes arbitrary bytes: whatever it cannot read, and whatever
// exceeds the limits below, comes back as one message instead of a scene.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "scene.h"

namespace polyray {

constexpr int max_resolution = 4096;  // pixels along either side
constexpr std::size_t max_objects = 1000000;
constexpr std::size_t max_points = 4000000;  // vertices, normals, centres... in all
constexpr int max_polygon_vertices = 32767;  // the largest count the library can write
constexpr std::size_t max_lights = 1000;
constexpr std::size_t max_surfaces = 100000;
constexpr double max_magnitude = 1e12;  // largest absolute value of any number

struct ReadResult {
    Scene scene;
    // Empty on success; otherwise "FILE:LINE: what is wrong", without newline.
    std::string error;
    bool ok() const { return error.empty(); }
};

// `filename` only names the text in messages.
ReadResult read_scene(std::string_view text, std::string_view filename);

}  // namespace polyray
