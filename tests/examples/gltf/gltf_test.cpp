/*
 * Passes glb bytes to an external validator through a scratch file and reads its JSON answer back
 * into plain counts and issues.
 */
#include "examples/gltf/gltf_test.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "support/scene_capture.h"

namespace gltftest {

std::string glb_bytes(const std::function<void(scenelib::SceneWriter&)>& calls) {
    return scenetest::written(scenelib::SceneFormat::glb, calls);
}

Validation validate(const std::string& node, const std::string& bytes) {
    Validation result;
    scenetest::ScratchDir dir;
    scenetest::write_file(dir / "scene.glb", bytes);
    const demotest::ProgramRun run = demotest::run_program(
        dir.path(), node, {GLTF_VALIDATE_SCRIPT, GLTF_VIEW_DIR, (dir / "scene.glb").string()});
    // The counts are still 0 here, just as for a faultless file, so a caller must check failure
    // before relying on them.
    if (run.status != 0) {
        result.failure =
            "node validate.js ended with status " + std::to_string(run.status) + ": " + run.err;
        return result;
    }
    // A missing key throws from at() as bad JSON does from parse(), so both end in failure; counts
    // read before the throw stay set.
    try {
        const nlohmann::json report = nlohmann::json::parse(run.out);
        result.errors = report.at("numErrors");
        result.warnings = report.at("numWarnings");
        result.infos = report.at("numInfos");
        result.hints = report.at("numHints");
        // An issue may lack pointer or message, which then become empty, but not code or severity.
        for (const nlohmann::json& m : report.at("messages"))
            result.issues.push_back(
                {m.at("code"), m.at("severity"), m.value("pointer", ""), m.value("message", "")});
    } catch (const nlohmann::json::exception& e) {
        result.failure =
            std::string("the validator's report does not read: ") + e.what() + "\n" + run.out;
    }
    return result;
}

}  // namespace gltftest
