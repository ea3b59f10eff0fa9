// The four setters of the output context.
#include "scenelib/output.h"

namespace scenelib {

// Later statements read what these setters store; the stream and name are kept as bare pointers,
// so both must outlive their use.
void set_output_stream(std::FILE* stream) { output_context.stream = stream; }

void set_surface_name(const char* name) { output_context.surface_name = name; }

void set_output_format(SceneFormat format) {
    output_context.format = static_cast<std::int16_t>(format);
}

void set_output_format(std::int16_t code) { output_context.format = code; }

void set_mesh_resolution(std::int16_t u, std::int16_t v) {
    // One bad count rejects both, so (8, 0) changes nothing; a zero mesh_u would make
    // write_cone_mesh divide by zero.
    if (u > 0 && v > 0) {
        output_context.mesh_u = u;
        output_context.mesh_v = v;
    }
}

}  // namespace scenelib
