// The mesh files that keep the scene until its end (PLY, STL, 3MF) hold
// the (256, 256) superquadric, 2,095,104 triangles, in at most 64 bytes a
// triangle at their peak, as glb does: the writer's own Mesh of it, which
// lives only for the call, included.  Each runs in a child process that
// writes to /dev/null and reports the growth of its resident memory.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "scenelib/scenelib.h"
#include "support/scene_capture.h"

#if defined(__SANITIZE_ADDRESS__)
#define MESH_MEMORY_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MESH_MEMORY_UNDER_ASAN 1
#endif
#endif

namespace {

using scenelib::SceneFormat;

constexpr double triangles = 4.0 * 256 * (8 * 256 - 2);

// The resident memory now, in bytes.
long long resident_bytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1;
    long long pages = 0, resident = 0;
    const int got = std::fscanf(statm, "%lld %lld", &pages, &resident);
    std::fclose(statm);
    return got == 2 ? resident * 4096 : -1;
}

class MeshMemory : public ::testing::TestWithParam<SceneFormat> {};

TEST_P(MeshMemory, TheLargeSuperquadricTakesAtMost64BytesATriangle) {
#ifdef MESH_MEMORY_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer's shadow memory and redzones are not the writer's";
#endif
    const SceneFormat format = GetParam();
    const scenetest::ChildResult result = scenetest::run_in_child([format] {
        std::FILE* null = std::fopen("/dev/null", "w");
        const long long before = resident_bytes();
        if (null == nullptr || before < 0) std::_Exit(3);
        {
            scenelib::SceneWriter writer(null, format);
            writer.set_mesh_resolution(256, 256);
            writer.superquadric({0, 0, 0, 1}, 1, 2, 3, 0.5, 3);
            writer.finish();
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double grown = static_cast<double>(usage.ru_maxrss) * 1024.0 - before;
        std::fprintf(stderr, "%.1f", grown / triangles);
    });
    ASSERT_TRUE(result.exited);
    ASSERT_EQ(result.status, 0);
    EXPECT_LE(std::atof(result.stderr_text.c_str()), 64.0)
        << result.stderr_text << " bytes a triangle";
}

INSTANTIATE_TEST_SUITE_P(KeptScenes, MeshMemory,
                         ::testing::Values(SceneFormat::ply, SceneFormat::stl,
                                           SceneFormat::threemf),
                         [](const auto& info) {
                             return std::string(info.param == SceneFormat::threemf
                                                    ? "threemf"
                                                    : scenelib::format_name(info.param));
                         });

}  // namespace
