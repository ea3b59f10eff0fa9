// scenedemo: one showcase scene, written to standard output in the format
// named on the command line.
//
//   scenedemo povray2 > demo.pov
//   scenedemo polyray > demo.pi && polyray demo.pi
//
// The showcase (examples/showcase.cpp) uses every writer of the library;
// with --meshes only its sphere mesh and superquadric are written, the
// scene in which two renderers can be held against each other pixel by
// pixel.
#include <cstdio>
#include <cstring>

#include "examples/showcase.h"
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

    // One writer for the one scene; a SceneError would say why a call
    // could not go on.
    try {
        SceneWriter scene(stdout, format);
        if (meshes_only)
            showcase::write_meshes_only(scene);
        else
            showcase::write_showcase(scene);
        // The end of the scene, where glb writes its whole file; a writer
        // left to finish itself could not report a failure.
        scene.finish();
    } catch (const SceneError& error) {
        std::fprintf(stderr, "scenedemo: %s\n", error.what());
        return 1;
    }
    return 0;
}
