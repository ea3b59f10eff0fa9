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
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "scene.h"

namespace polyray {

constexpr int max_resolution = 4096;  // pixels along either side
// The default limits on the size of a scene; the program sets its own from
// the machine's memory (limits_for_memory).
constexpr std::size_t max_objects = 1000000;  // objects other than patches
constexpr std::size_t max_points = 4000000;   // their vertices, centres and axes
constexpr std::size_t max_patches = 4000000;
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

// How much one scene may hold.  Each count is checked before the item is
// stored, so a scene over a limit is refused at the line that passes it,
// before the memory the rest would take is spent.
struct Limits {
    std::size_t objects = max_objects;
    std::size_t points = max_points;
    std::size_t patches = max_patches;
};

// The limits under which a scene, with the tracer's hierarchy over it,
// takes at most half of `memory` bytes: a patch costs at most 256 bytes
// (about 100 in a mesh, whose corners are shared), another object at most
// 512 and each of its points 64.
Limits limits_for_memory(std::uint64_t memory);

// `filename` only names the text in messages.  `done_with`, when set, is
// called now and then with an offset into `text` before which the reader
// will not look again, so that a caller can let go of that part.
ReadResult read_scene(std::string_view text, std::string_view filename,
                      const Limits& limits = Limits{},
                      const std::function<void(std::size_t)>& done_with = {});

}  // namespace polyray
