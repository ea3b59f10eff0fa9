// The meshes at resolution 256 by 256 run in memory that does not grow with
// the number of patches: each writer finishes under an address-space limit
// of what the process already has plus 64 MiB, writing to /dev/null.  The
// sphere's working tables (about 2 MiB at this resolution) are its only
// allocation; the torus and the superquadric compute every corner afresh.
// The stream counts the lines on their way to /dev/null, so the test also
// sees that every patch was written, one Polyray line each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "support/scene_capture.h"

#if defined(__SANITIZE_ADDRESS__)
#define LARGE_MESH_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LARGE_MESH_UNDER_ASAN 1
#endif
#endif

using scenelib::SceneFormat;
using scenelib::Vec4;

namespace {

constexpr unsigned long long headroom = 64ull << 20;

// The address space the process has mapped now, in bytes.
unsigned long long mapped_bytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long long pages = 0;
    const int got = std::fscanf(statm, "%llu", &pages);
    std::fclose(statm);
    return got == 1 ? pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) : 0;
}

// A stdio stream onto /dev/null that counts the newlines passing through.
struct CountingSink {
    int fd = -1;
    unsigned long long lines = 0;
};

ssize_t count_and_discard(void* cookie, const char* data, std::size_t size) {
    auto* sink = static_cast<CountingSink*>(cookie);
    sink->lines += static_cast<unsigned long long>(std::count(data, data + size, '\n'));
    return write(sink->fd, data, size);
}

struct LargeMesh {
    const char* name;
    unsigned long long patches;
    std::function<void()> write;
};

const LargeMesh large_meshes[] = {
    {"sphere mesh", 12ull * 256 * 256,
     [] {
         const Vec4 sphere{1, 2, 3, 2};
         scenelib::write_sphere(&sphere, 1);
     }},
    {"torus mesh", 2ull * 256 * 256,
     [] {
         const Vec4 centre{0, 0, 0, 1};
         Vec4 axis{0, 1, 1, 0};
         scenelib::write_torus(&centre, &axis, 2, 0.5, 1);
     }},
    {"superquadric mesh", 4ull * 256 * (8 * 256 - 2),
     [] {
         const Vec4 centre{0, 0, 0, 1};
         scenelib::write_superquadric(&centre, 1, 2, 3, 0.5, 3);
     }},
};

void PrintTo(const LargeMesh& mesh, std::ostream* out) { *out << mesh.name; }

class LargeMeshTest : public ::testing::TestWithParam<LargeMesh> {};

TEST_P(LargeMeshTest, FinishesUnderATightAddressSpaceLimit) {
#ifdef LARGE_MESH_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit allows";
#endif
    const LargeMesh& mesh = GetParam();
    const scenetest::ChildResult result = scenetest::run_in_child([&] {
        CountingSink counter;
        counter.fd = open("/dev/null", O_WRONLY);
        if (counter.fd < 0) std::_Exit(3);
        std::FILE* sink = fopencookie(
            &counter, "w", cookie_io_functions_t{nullptr, count_and_discard, nullptr, nullptr});
        if (sink == nullptr) std::_Exit(3);
        scenelib::set_output_stream(sink);
        scenelib::set_output_format(SceneFormat::polyray);
        scenelib::set_surface_name("txt000");
        scenelib::set_mesh_resolution(256, 256);
        const unsigned long long now = mapped_bytes();
        if (now == 0) std::_Exit(4);
        const rlimit limit{now + headroom, now + headroom};
        if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(5);
        mesh.write();
        scenelib::set_output_stream(nullptr);
        std::fclose(sink);
        std::fprintf(stderr, "%llu lines\n", counter.lines);
    });
    EXPECT_TRUE(result.exited) << mesh.name << " was killed, most likely out of memory";
    EXPECT_EQ(0, result.status) << mesh.name;
    EXPECT_EQ(std::to_string(mesh.patches) + " lines\n", result.stderr_text) << mesh.name;
    EXPECT_EQ("", result.stream_text) << mesh.name;
}

INSTANTIATE_TEST_SUITE_P(Resolution256, LargeMeshTest, ::testing::ValuesIn(large_meshes),
                         [](const ::testing::TestParamInfo<LargeMesh>& info) {
                             const std::string name = info.param.name;
                             return name.substr(0, name.find(' '));
                         });

}  // namespace
