// X3D scene text drawn by X_ITE in headless Chromium through
// examples/x3d/view.html (examples/browser/browser.h), and the picture it
// drew read back.
#pragma once

#include <string>

#include "examples/browser/browser.h"

namespace x3dtest {

using browsertest::BrowserPicture;
using browsertest::keep_picture;

inline const browsertest::Page& x3d_page() {
    static const browsertest::Page page{X3D_VIEW_DIR, "X_ITE",
                                        "node_modules/x_ite/dist/x_ite.min.js", "scene.x3dv"};
    return page;
}

inline std::string missing_reader() { return browsertest::missing_reader(x3d_page()); }

// Draws scene_text (an .x3dv file) in a canvas of width by height pixels.
inline BrowserPicture draw_in_browser(const std::string& scene_text, int width, int height) {
    return browsertest::draw_in_browser(x3d_page(), scene_text, width, height);
}

}  // namespace x3dtest

#define X3DTEST_REQUIRE_BROWSER() BROWSERTEST_REQUIRE_PAGE(::x3dtest::x3d_page())
