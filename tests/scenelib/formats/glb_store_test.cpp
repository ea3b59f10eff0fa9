// glb's keeping of a whole Mesh: the threads that convert and check a large
// one write the bytes of one thread, a fault is the first in the corners'
// order whichever thread meets it, and the corner and index blocks reach
// the stream whole, or the write's failure is reported.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "scenelib/formats/shared/triangle_store.h"
#include "support/format_cases.h"
#include "support/glb_file.h"
#include "support/scene_capture.h"

// The sanitizers' runtimes reserve more address space than a tight limit
// leaves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define UNDER_A_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define UNDER_A_SANITIZER 1
#endif
#endif

namespace {

using scenelib::Mesh;
using scenelib::SceneError;
using scenelib::SceneFormat;
using scenelib::SceneWriter;
using scenetest::GlbFile;
using scenetest::read_glb;
using scenetest::Writer;
using scenetest::Xyz;

// A wavy sheet of columns by rows cells, two triangles each, its normals
// unit: every corner different, so none is shared by chance.
Mesh sheet(std::uint32_t columns, std::uint32_t rows) {
    Mesh m;
    for (std::uint32_t j = 0; j <= rows; ++j) {
        for (std::uint32_t i = 0; i <= columns; ++i) {
            const double x = i * 0.01, y = j * 0.01, z = 0.1 * std::sin(x * 7.0 + y * 3.0);
            m.positions.push_back({x - 1.0, y - 1.0, z});
            const double nx = -0.7 * std::cos(x * 7.0 + y * 3.0), ny = -0.3 * nx / 0.7,
                         length = std::sqrt(nx * nx + ny * ny + 1.0);
            m.normals.push_back({nx / length, ny / length, 1.0 / length});
        }
    }
    const auto at = [columns](std::uint32_t i, std::uint32_t j) { return j * (columns + 1) + i; };
    for (std::uint32_t j = 0; j < rows; ++j) {
        for (std::uint32_t i = 0; i < columns; ++i) {
            m.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return m;
}

// The sheet with what the store must sort out on its own, scattered over
// every part a thread may get: triangles turned the wrong way, triangles of
// no area (which leave gaps to close), normals of no direction (which take
// their faces').
Mesh odd_sheet() {
    Mesh m = sheet(60, 40);
    for (std::size_t t = 0; t < m.triangles.size(); t += 7)
        std::swap(m.triangles[t][1], m.triangles[t][2]);
    for (std::size_t t = 3; t < m.triangles.size(); t += 11) m.triangles[t][2] = m.triangles[t][1];
    for (std::size_t k = 5; k < m.normals.size(); k += 97) m.normals[k] = {0.0, 0.0, 0.0};
    return m;
}

// What glb writes for the mesh on a dispatcher of its own (no writer-object
// checks) with the store on threads threads, or the failure's message.
std::string glb_of(const Mesh& m, unsigned threads, std::string* failure = nullptr) {
    scenelib::set_mesh_threads(threads);
    scenetest::MemoryStream memory;
    {
        scenelib::OutputContext context{
            memory.get(), "txt001", 0, static_cast<std::int16_t>(SceneFormat::glb), 4, 4};
        Writer writer(context, Writer::Names::kept);
        const auto report = [failure](const scenelib::Failure& f) {
            if (failure != nullptr) *failure = f.message();
        };
        writer.run([&](Writer& w) { w.mesh(m); }, report);
        writer.run([](Writer& w) { w.finish(); }, report);
    }
    scenelib::set_mesh_threads(0);
    return memory.text();
}

TEST(GlbStore, ThreadsWriteTheBytesOfOneThread) {
    const Mesh m = odd_sheet();
    const std::string one = glb_of(m, 1);
    ASSERT_EQ(read_glb(one).error, "");
    for (const unsigned threads : {2u, 3u, 7u, 64u})
        EXPECT_TRUE(glb_of(m, threads) == one) << threads << " threads";
}

// The rule without a forced number: one thread for a small mesh, more
// from 2^19 corners or triangles on (where the machine has the cores).
TEST(GlbStore, ALargeMeshIsSplitAndWritesTheSameBytes) {
    EXPECT_EQ(scenelib::mesh_threads((1u << 19) - 1), 1u);
    scenelib::set_mesh_threads(5);
    EXPECT_EQ(scenelib::mesh_threads(10), 5u);
    scenelib::set_mesh_threads(0);
    const Mesh m = sheet(760, 700);  // 533,161 corners, 1,064,000 triangles
    ASSERT_GE(m.positions.size(), std::size_t{1} << 19);
    EXPECT_TRUE(glb_of(m, 0) == glb_of(m, 1));
}

// Read back, the blocks of corners and indices are the Mesh's numbers as
// floats, in order, across the store's block boundaries.
TEST(GlbStore, ALargeMeshReadsBackAsItsFloats) {
    const Mesh m = sheet(300, 200);
    const GlbFile file = read_glb(glb_of(m, 4));
    ASSERT_EQ(file.error, "");
    const scenetest::GlbPrimitive p = scenetest::as_given(file, 0);
    ASSERT_EQ(p.positions.size(), m.positions.size());
    ASSERT_EQ(p.indices.size(), 3 * m.triangles.size());
    std::size_t wrong = 0;
    for (std::size_t k = 0; k < m.positions.size(); ++k) {
        const auto as_floats = [](const std::array<double, 3>& v) {
            return Xyz{static_cast<float>(v[0]), static_cast<float>(v[1]),
                       static_cast<float>(v[2])};
        };
        if (p.positions[k] != as_floats(m.positions[k])) ++wrong;
        if (p.normals[k] != as_floats(m.normals[k])) ++wrong;
    }
    for (std::size_t t = 0; t < m.triangles.size(); ++t)
        for (int i = 0; i < 3; ++i)
            if (p.indices[3 * t + i] != m.triangles[t][i]) ++wrong;
    EXPECT_EQ(wrong, 0u);
}

// The address space the process has mapped now, in bytes.
unsigned long long mapped_bytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long long pages = 0;
    if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
    std::fclose(statm);
    return pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
}

// Where no thread can be started (no room for its stack), the calling
// thread does every part itself, and the bytes are the same.
TEST(GlbStore, ThreadsThatCannotStartLeaveTheirPartsToTheCaller) {
#ifdef UNDER_A_SANITIZER
    GTEST_SKIP() << "a sanitizer reserves far more address space than the limit allows";
#endif
    const Mesh m = odd_sheet();
    const std::string one = glb_of(m, 1);
    const scenetest::ChildResult result = scenetest::run_in_child([&] {
        const unsigned long long now = mapped_bytes();
        const rlimit limit{now + (2ull << 20), now + (2ull << 20)};
        if (now == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
        _exit(glb_of(m, 6) == one ? 0 : 3);
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
}

struct Fault {
    const char* why;
    std::size_t position_at, normal_at;  // the corners given a bad number
    const char* message;
};

void PrintTo(const Fault& f, std::ostream* out) { *out << f.why; }

class GlbStoreFault : public ::testing::TestWithParam<Fault> {};

constexpr const char* bad_position = "glb: a corner of the mesh is not finite as a 32-bit float\n";
constexpr const char* bad_normal = "glb: a normal of the mesh is not finite\n";

// Two faults, in the parts of different threads or in one corner: the
// message is the first corner's (its position before its normal), and the
// call stores nothing (the scene is the one without it).
TEST_P(GlbStoreFault, TheFirstCornersFaultIsReportedAndNothingStored) {
    const Fault& f = GetParam();
    Mesh m = sheet(40, 40);                 // 1,681 corners
    m.positions[f.position_at][2] = -1e39;  // finite, but not as a float
    m.normals[f.normal_at][1] = std::numeric_limits<double>::quiet_NaN();
    for (const unsigned threads : {1u, 4u}) {
        std::string message;
        const std::string bytes = glb_of(m, threads, &message);
        EXPECT_EQ(message, f.message) << threads << " threads";
        EXPECT_EQ(bytes, glb_of(Mesh{}, 1)) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, GlbStoreFault,
    ::testing::Values(
        Fault{"a normal in the second part, a position in the last", 1500, 700, bad_normal},
        Fault{"a position in the second part, a normal in the last", 700, 1500, bad_position},
        Fault{"the last two corners", 1679, 1680, bad_position},
        Fault{"one corner's position and normal", 900, 900, bad_position}),
    [](const auto& info) { return std::to_string(info.index); });

// ---- the blocks on the stream -------------------------------------------------

const Mesh& block_mesh() {
    static const Mesh m = sheet(200, 100);  // about 1 MB of corners and indices
    return m;
}

void expect_finish_fails(std::FILE* stream, const char* message, int error) {
    SceneWriter w(stream, SceneFormat::glb);
    w.mesh(block_mesh());
    try {
        w.finish();
        ADD_FAILURE() << "no SceneError";
    } catch (const SceneError& e) {
        EXPECT_STREQ(e.what(), message);
        EXPECT_EQ(e.error_number(), error);
    }
}

TEST(GlbStoreStream, AFullDeviceIsReportedForTheBlocks) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    expect_finish_fails(full, "writing the scene failed: No space left on device", ENOSPC);
    std::fclose(full);
}

// The reader goes away before the blocks arrive.
TEST(GlbStoreStream, APipeClosedEarlyIsReported) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    std::FILE* stream = ::fdopen(ends[1], "w");
    ASSERT_NE(stream, nullptr);
    expect_finish_fails(stream, "writing the scene failed: Broken pipe", EPIPE);
    std::fclose(stream);
    ::sigaction(SIGPIPE, &old, nullptr);
}

// A file size limit cuts the write short in the middle of the blocks: the
// path writer says why, keeps the file that was there and leaves no
// temporary file.
TEST(GlbStoreStream, AShortWriteLeavesTheOlderFile) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("glb_store_test." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "scene.glb";
    { std::ofstream(path) << "the older file"; }
    const scenetest::ChildResult result = scenetest::run_in_child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{300000, 300000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        SceneWriter w(path, SceneFormat::glb);
        w.mesh(block_mesh());
        try {
            w.finish();
        } catch (const SceneError& e) {
            std::fputs(e.what(), stderr);
            _exit(e.error_number() == EFBIG ? 0 : 3);
        }
        _exit(4);
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.stderr_text, "writing " + path.string() + " failed: File too large");
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the older file");
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    std::filesystem::remove_all(folder);
}

}  // namespace
