// A scene drawn in headless Chromium by one of the viewer pages of
// examples/ (examples/x3d/view.html with X_ITE, examples/gltf/view.html with
// three.js), and the picture it drew read back.
//
// A small HTTP server on 127.0.0.1 (a port the system picks) serves the page,
// its reader beside it and the scene; the page, once the scene is drawn,
// posts the canvas's pixels back to the same server.  Chromium is found
// through SCENELIB_CHROMIUM or as chromium on PATH; the reader is the one
// that npm installed into the page's node_modules.
#pragma once

#include <filesystem>
#include <string>

#include "platform/targa_file.h"

namespace browsertest {

// A viewer page: its folder (view.html and node_modules), what draws there,
// a file of that reader's which npm ci installs (relative to the folder),
// and the name the scene is served under.
struct Page {
    std::filesystem::path dir;
    std::string reader;
    std::string reader_file;
    std::string scene_name;
};

// What keeps the page from being drawn here, or "" when nothing does: no
// Chromium, or no reader beside the page.
std::string missing_reader(const Page& page);

struct BrowserPicture {
    platformtest::Picture image;  // empty when the scene was not drawn
    std::string error;            // why not, with the end of Chromium's log
};

// Draws scene (the file's bytes) through the page in a canvas of width by
// height pixels.
BrowserPicture draw_in_browser(const Page& page, const std::string& scene, int width, int height);

// Writes picture as NAME.tga (uncompressed) beside the test program in the
// build tree (BROWSER_PICTURE_DIR), for a person to look at, and returns
// its full path.
std::filesystem::path keep_picture(const platformtest::Picture& picture, const std::string& name);

}  // namespace browsertest

// Skips the test under SCENELIB_SKIP_RENDERERS=1 when the page cannot be
// drawn here, and fails it otherwise, as for the other renderers.
#define BROWSERTEST_REQUIRE_PAGE(page)                                                             \
    do {                                                                                           \
        const std::string missing = ::browsertest::missing_reader(page);                           \
        if (!missing.empty()) {                                                                    \
            if (::demotest::renderers_may_be_skipped())                                            \
                GTEST_SKIP() << missing << " (SCENELIB_SKIP_RENDERERS=1)";                         \
            FAIL() << missing << ", or set SCENELIB_SKIP_RENDERERS=1 to skip the renderer checks"; \
        }                                                                                          \
    } while (false)
