// The Khronos validator on the library's glb files: scenedemo's two scenes
// and writer call sequences that reach the awkward cases (degenerate views,
// triangles without area, normals without direction, names to escape).
// None may have an error or a warning; an info or a hint is accepted only
// of a kind named here.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "examples/gltf/gltf_test.h"
#include "support/every_call.h"

namespace gltftest {
namespace {

using scenelib::Light;
using scenelib::SceneWriter;
using scenelib::Vec4;

// The infos and hints a file may draw, and why each is accepted.
const std::set<std::string> accepted_notes = {
    // A surface defined and never used is still a material (one for each
    // surface call, as the other formats define it).
    "UNUSED_OBJECT",
};

struct Case {
    const char* why;
    std::vector<std::string> scenedemo_args;  // scenedemo's scene, or
    void (*calls)(SceneWriter&);              // the calls of one writer
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.why; }

class GlbValidator : public ::testing::TestWithParam<Case> {};

TEST_P(GlbValidator, ReportsNoErrorAndNoWarning) {
    GLTFTEST_REQUIRE_VALIDATOR(node);
    const Case& c = GetParam();
    const std::string bytes =
        c.calls != nullptr ? glb_bytes(c.calls) : scenedemo_text(c.scenedemo_args);
    const Validation v = validate(node, bytes);
    ASSERT_EQ(v.failure, "");
    std::string issues;
    for (const Issue& i : v.issues)
        issues += "  " + std::to_string(i.severity) + " " + i.code + " " + i.pointer + ": " +
                  i.message + "\n";
    if (!issues.empty()) std::printf("the validator's notes:\n%s", issues.c_str());
    EXPECT_EQ(v.errors, 0) << issues;
    EXPECT_EQ(v.warnings, 0) << issues;
    for (const Issue& i : v.issues) {
        if (i.severity >= 2) {
            EXPECT_EQ(accepted_notes.count(i.code), 1u) << issues;
        }
    }
}

void every_call(SceneWriter& w) { scenetest::write_scene(w); }

// Shapes whose triangles lose area or whose normals lose direction.
void awkward_geometry(SceneWriter& w) {
    w.viewpoint({0, 0, 10, 1}, {0, 0, 0, 1}, {0, -1, 0, 0}, 60, 0.75, 0.5, 8, 8);
    w.set_surface_name("caf\xc3\xa9 \"no\xe9l\"");
    w.set_mesh_resolution(1, 1);
    w.box({0, 0, 0, 1}, {1, 0, 1, 1});
    w.polygon({{0, 0, 0, 1}, {1, 1, 1, 1}, {2, 2, 2, 1}});
    w.polygon({{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 2, 0, 1}, {1, 0.5, 0, 1}, {0, 2, 0, 1}});
    w.polygon({{0, 0, 0, 1}, {1, 1, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}});
    w.patch({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    w.patch({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0.5, 2, 0, 1}, {0, 1, 0, 1}},
            {{0, 0, 3, 0}, {0, 0, 3, 0}, {0, 0, 3, 0}, {0, 0, 3, 0}, {0, 0, 3, 0}});
    w.set_mesh_resolution(3, 3);
    w.torus({0, 0, 0, 1}, {0, 0, 1, 0}, 1, 1, true);
    w.sphere({5, 5, 5, 1e-30}, true);
    w.superquadric({0, 0, 0, 1}, 1, 1, 1, 0, 0);
    w.superquadric({0, 0, 0, 1}, 1, 1, 1, 3, 3);
    w.cone({0, 0, 0, 0}, {0, 0, 1, 1e-30}, true);
}

void geometry_only(SceneWriter& w) {
    w.polygon({{-1, -1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}, {-1, 1, 0, 1}});
    w.superquadric({0, 0, 1, 1}, 1, 1, 1, 1, 1);
}

void camera_only(SceneWriter& w) {
    w.viewpoint({0, 5, 0, 1}, {0, 0, 0, 1}, {0, 0, -1, 0}, 170, 3, 1e-6, 8, 8);
}

void background_only(SceneWriter& w) { w.background({1, 1, 1, 0}); }

void unused_surface(SceneWriter& w) {
    w.surface({1, 1, 1, 0}, 0, 1, 0, 0, 0, 0, 1);
    w.surface({1, 0, 0, 0}, 0, 1, 0, 0, 0, 0, 1);
    w.sphere({0, 0, 0, 1}, true);
}

INSTANTIATE_TEST_SUITE_P(Glb, GlbValidator,
                         ::testing::Values(Case{"showcase", {"glb"}, nullptr},
                                           Case{"showcase_meshes", {"--meshes", "glb"}, nullptr},
                                           Case{"every_call", {}, every_call},
                                           Case{"awkward_geometry", {}, awkward_geometry},
                                           Case{"geometry_only", {}, geometry_only},
                                           Case{"camera_only", {}, camera_only},
                                           Case{"background_only", {}, background_only},
                                           Case{"unused_surface", {}, unused_surface}),
                         [](const auto& info) { return std::string(info.param.why); });

// The validator sees what is wrong: a file whose POSITION extremes are off
// by one step is an error (so that the test above could fail).
TEST(GlbValidator, FindsAWrongMinimum) {
    GLTFTEST_REQUIRE_VALIDATOR(node);
    std::string bytes = glb_bytes([](SceneWriter& w) {
        w.polygon({{-1, -1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}, {-1, 1, 0, 1}});
    });
    const std::size_t at = bytes.find("\"min\":[-1,");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 10, "\"min\":[-2,");
    const Validation v = validate(node, bytes);
    ASSERT_EQ(v.failure, "");
    EXPECT_EQ(v.errors, 1);
    ASSERT_EQ(v.issues.size(), 1u);
    EXPECT_EQ(v.issues[0].code, "ACCESSOR_MIN_MISMATCH");
}

}  // namespace
}  // namespace gltftest
