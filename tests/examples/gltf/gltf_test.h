// What the glTF tests share: examples/gltf/view.html as a page for the
// browser, scenedemo's scenes, and the Khronos validator's report.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "examples/browser/browser.h"
#include "examples/masks.h"
#include "examples/scenedemo_runs.h"
#include "scenelib/scenelib.h"
#include "support/programs.h"

namespace gltftest {

inline const browsertest::Page& gltf_page() {
    static const browsertest::Page page{GLTF_VIEW_DIR, "three.js",
                                        "node_modules/three/build/three.module.js", "scene.glb"};
    return page;
}

using demotest::scenedemo_text;

// What a SceneWriter in glb writes for the calls and its finish().
std::string glb_bytes(const std::function<void(scenelib::SceneWriter&)>& calls);

struct Issue {
    std::string code;
    int severity;  // 0 error, 1 warning, 2 information, 3 hint
    std::string pointer, message;
};

struct Validation {
    std::string failure;  // why the validator gave no report, or ""
    int errors = 0, warnings = 0, infos = 0, hints = 0;
    std::vector<Issue> issues;
};

// The validator's report on bytes, run through node and validate.js.
Validation validate(const std::string& node, const std::string& bytes);

}  // namespace gltftest

#define GLTFTEST_REQUIRE_VALIDATOR(node)                                                   \
    DEMOTEST_REQUIRE_PROGRAM(node, "node", "nodejs");                                      \
    if (!std::filesystem::is_regular_file(std::filesystem::path(GLTF_VIEW_DIR) /           \
                                          "node_modules/gltf-validator/index.js")) {       \
        if (::demotest::renderers_may_be_skipped())                                        \
            GTEST_SKIP() << "gltf-validator is not installed (SCENELIB_SKIP_RENDERERS=1)"; \
        FAIL() << "gltf-validator is not installed beside " GLTF_VIEW_DIR                  \
                  "/view.html: run npm ci in that folder (make check does), or set "       \
                  "SCENELIB_SKIP_RENDERERS=1 to skip the renderer checks";                 \
    }
