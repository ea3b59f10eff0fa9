// Open Asset Import's summary of scenedemo's showcase in glb: its camera,
// its two lights, and each mesh with the triangles the file holds.
#include <gtest/gtest.h>

#include <string>

#include "examples/gltf/gltf_test.h"
#include "support/glb_file.h"

namespace gltftest {
namespace {

// The number after "label:" at the start of a line of assimp's summary, or
// -1 without one.
long summary_count(const std::string& text, const std::string& label) {
    const std::string line_start = "\n" + label + ":";
    const std::size_t at = ("\n" + text).find(line_start);
    if (at == std::string::npos) return -1;
    std::size_t digits = at + line_start.size() - 1;
    while (digits < text.size() && text[digits] == ' ') ++digits;
    if (digits >= text.size() || text[digits] < '0' || text[digits] > '9') return -1;
    return std::stol(text.substr(digits));
}

TEST(GlbAssimp, ListsTheShowcasesCameraLightsAndMeshes) {
    DEMOTEST_REQUIRE_PROGRAM(assimp, "assimp", "assimp-utils");
    const std::string bytes = scenedemo_text({"glb"});
    const scenetest::GlbFile file = scenetest::read_glb(bytes);
    ASSERT_EQ(file.error, "");
    scenetest::ScratchDir dir;
    scenetest::write_file(dir / "showcase.glb", bytes);
    const demotest::ProgramRun run =
        demotest::run_program(dir.path(), assimp, {"info", "showcase.glb"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    EXPECT_EQ(summary_count(run.out, "Cameras"), 1) << run.out;
    EXPECT_EQ(summary_count(run.out, "Lights"), 2) << run.out;
    const std::size_t meshes = file.json.at("meshes").size();
    EXPECT_EQ(summary_count(run.out, "Meshes"), static_cast<long>(meshes)) << run.out;
    EXPECT_EQ(summary_count(run.out, "Materials"), 5) << run.out;
    // Each mesh's line: "k (meshes[k]): [vertices / bones / faces | triangle]".
    long faces = 0;
    for (std::size_t k = 0; k < meshes; ++k) {
        const std::size_t triangles = file.primitive(k).indices.size() / 3;
        faces += static_cast<long>(triangles);
        const std::string line = "(meshes[" + std::to_string(k) + "]): [";
        const std::size_t at = run.out.find(line);
        ASSERT_NE(at, std::string::npos) << run.out;
        const std::string rest = run.out.substr(at, run.out.find('\n', at) - at);
        EXPECT_NE(rest.find(" / 0 / " + std::to_string(triangles) + " | triangle]"),
                  std::string::npos)
            << rest;
    }
    EXPECT_EQ(summary_count(run.out, "Faces"), faces) << run.out;
    for (const char* name : {"'txt000'", "'txt001'", "'txt002'", "'txt003'", "'txt004'"})
        EXPECT_NE(run.out.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace gltftest
