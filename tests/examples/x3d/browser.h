// X3D scene text drawn by X_ITE in headless Chromium through
// examples/x3d/view.html, and the picture it drew read back.
//
// A small HTTP server on 127.0.0.1 (a port the system picks) serves the page,
// X_ITE beside it and the scene; the page, once the scene is drawn, posts
// the canvas's pixels back to the same server.  Chromium is found through
// SCENELIB_CHROMIUM or as chromium on PATH; X_ITE is the one that npm
// installed into examples/x3d/node_modules.
#pragma once

#include <filesystem>
#include <string>

#include "platform/targa_file.h"

namespace x3dtest {

// What keeps the page from being drawn here, or "" when nothing does: no
// Chromium, or no X_ITE beside the page.
std::string missing_reader();

struct BrowserPicture {
    platformtest::Picture image;  // empty when the scene was not drawn
    std::string error;            // why not, with the end of Chromium's log
};

// Draws scene_text (an .x3dv file) in a canvas of width by height pixels.
BrowserPicture draw_in_browser(const std::string& scene_text, int width, int height);

// Writes picture as NAME.tga (uncompressed) beside the test program in the
// build tree, for a person to look at, and returns its full path.
std::filesystem::path keep_picture(const platformtest::Picture& picture, const std::string& name);

}  // namespace x3dtest

// Skips the test under SCENELIB_SKIP_RENDERERS=1 when the page cannot be
// drawn here, and fails it otherwise, as for the other renderers.
#define X3DTEST_REQUIRE_BROWSER()                                                                  \
    do {                                                                                           \
        const std::string missing = ::x3dtest::missing_reader();                                   \
        if (!missing.empty()) {                                                                    \
            if (::demotest::renderers_may_be_skipped())                                            \
                GTEST_SKIP() << missing << " (SCENELIB_SKIP_RENDERERS=1)";                         \
            FAIL() << missing << ", or set SCENELIB_SKIP_RENDERERS=1 to skip the renderer checks"; \
        }                                                                                          \
    } while (false)
