// The glb format's limit on the size of its file.  Internal to the library
// and its tests.
#pragma once

#include <cstdint>

namespace scenelib {

// A binary glTF file states its lengths in 32 bits: it holds at most this
// many bytes, and a larger scene is refused.
constexpr std::uint64_t glb_most_bytes = 0xFFFFFFFFu;

// The size beyond which a glb scene is refused: glb_most_bytes, unless a
// test has lowered it to see the refusal without gigabytes of triangles.
// It is the calling thread's own, and a writer takes it when its scene
// opens (at the first statement).  0 restores glb_most_bytes; a value above
// it is held to it.
std::uint64_t glb_file_limit();
void set_glb_file_limit(std::uint64_t bytes);

}  // namespace scenelib
