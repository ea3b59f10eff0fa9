// Write errors reach the caller, and a writer to a path replaces its file
// only when the scene is finished: a scene that fails half-way loses
// nothing that was there.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "scenelib/scenelib.h"
#include "support/scene_capture.h"

namespace {

namespace fs = std::filesystem;
using scenelib::SceneError;
using scenelib::SceneFormat;
using scenelib::SceneWriter;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh folder for one test, with an older scene in it.
class PathWriter : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/scenelib-path-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        scene = folder / "scene.nff";
        std::ofstream(scene) << "the older scene\n";
        ::chmod(scene.c_str(), 0640);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The names in the folder: only scene.nff when nothing is left behind.
    std::string names() const {
        std::string listed;
        for (const auto& entry : fs::directory_iterator(folder))
            listed += entry.path().filename().string() + " ";
        return listed;
    }

    fs::path folder, scene;
};

void small_scene(SceneWriter& w) {
    w.light({1, 2, 3, 0});
    w.sphere({0, 0, 0, 1});
}

TEST_F(PathWriter, ReplacesTheFileOnlyInFinishKeepingItsMode) {
    SceneWriter writer(scene, SceneFormat::nff);
    small_scene(writer);
    EXPECT_EQ(contents(scene), "the older scene\n");
    writer.finish();
    EXPECT_EQ(contents(scene), "l 1 2 3\ns 0 0 0 1\n");
    EXPECT_EQ(names(), "scene.nff ");
    struct stat status;
    ASSERT_EQ(::stat(scene.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

// Each format's file, written over an older file much longer than it, is
// what the same writer puts on a stream, byte for byte and no longer: the
// room a binary format sets aside for its file ahead is all written.
TEST_F(PathWriter, EachFormatsFileIsTheStreamsBytes) {
    scenelib::Mesh quad;
    quad.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quad.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    quad.triangles = {{0, 1, 2}, {0, 2, 3}};
    const auto write = [&](SceneWriter& w) {
        small_scene(w);
        w.mesh(quad);
        w.superquadric({0, 0, 0, 1}, 1, 2, 3, 0.5, 1.5);
    };
    const fs::path file = folder / "scene.out";
    for (int code = 0; code < scenelib::format_count(); ++code) {
        const auto format = static_cast<SceneFormat>(code);
        SCOPED_TRACE(scenelib::format_name(format));
        std::ofstream(file) << std::string(3 << 20, 'x');
        scenetest::MemoryStream stream, materials;
        {
            SceneWriter w(stream.get(), format, materials.get(), "scene.mtl");
            write(w);
        }
        {
            SceneWriter w(file, format);
            write(w);
        }
        const std::string written = contents(file);
        EXPECT_EQ(written.size(), stream.text().size());
        EXPECT_TRUE(written == stream.text());
    }
}

TEST_F(PathWriter, ANewFileGetsTheModeTheUmaskGives) {
    const fs::path fresh = folder / "fresh.pi";
    const mode_t mask = ::umask(022);
    {
        SceneWriter writer(fresh, SceneFormat::polyray);
        small_scene(writer);
        writer.finish();
    }
    ::umask(mask);
    struct stat status;
    ASSERT_EQ(::stat(fresh.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(PathWriter, AFailingSceneLeavesTheOlderFileAndNothingElse) {
    try {
        SceneWriter writer(scene, SceneFormat::nff);
        small_scene(writer);
        writer.sphere({0, 0, 0, -1});  // refused: the exception leaves the scope
        FAIL() << "no SceneError";
    } catch (const SceneError& e) {
        EXPECT_STREQ(e.what(), "sphere: radius -1 is not positive");
    }
    EXPECT_EQ(contents(scene), "the older scene\n");
    EXPECT_EQ(names(), "scene.nff ");
}

// A first program that never calls finish() still gets its whole scene.
TEST_F(PathWriter, AWriterDroppedByScopeFinishesTheScene) {
    {
        SceneWriter writer(scene, SceneFormat::nff);
        small_scene(writer);
    }
    EXPECT_EQ(contents(scene), "l 1 2 3\ns 0 0 0 1\n");
    EXPECT_EQ(names(), "scene.nff ");
}

TEST_F(PathWriter, AWriterDroppedByAnExceptionOrAbandonedReplacesNothing) {
    try {
        SceneWriter writer(scene, SceneFormat::nff);
        small_scene(writer);
        throw std::runtime_error("the caller's own failure");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(contents(scene), "the older scene\n");
    EXPECT_EQ(names(), "scene.nff ");

    SceneWriter writer(scene, SceneFormat::nff);
    small_scene(writer);
    writer.abandon();
    EXPECT_EQ(contents(scene), "the older scene\n");
    EXPECT_EQ(names(), "scene.nff ");
    try {
        writer.finish();
        FAIL() << "no SceneError";
    } catch (const SceneError& e) {
        EXPECT_STREQ(e.what(), "finish: the scene is finished: no call may follow finish()");
    }
}

// What the destructor meets it cannot throw: one line on standard error.
TEST(WriteErrors, AFullDeviceDroppedByScopeSaysSoOnStandardError) {
    const scenetest::ChildResult result = scenetest::run_in_child([] {
        SceneWriter writer(fs::path("/dev/full"), SceneFormat::nff);
        small_scene(writer);
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.stderr_text,
              "~SceneWriter: writing /dev/full failed: No space left on device\n");
}

// A file that may not grow past a few bytes fails part way through the
// scene; the older file stays.
TEST_F(PathWriter, AWriteErrorLeavesTheOlderFileAndSaysWhy) {
    // The answer comes back through a pipe, which the limit on files does
    // not reach.
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    const scenetest::ChildResult result = scenetest::run_in_child([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string said = "no SceneError";
        try {
            SceneWriter writer(scene, SceneFormat::nff);
            writer.set_mesh_resolution(16, 16);
            writer.sphere_mesh({0, 0, 0, 1});
            writer.finish();
        } catch (const SceneError& e) {
            said = std::string(e.what()) + " (" + std::to_string(e.error_number()) + ")";
        }
        if (::write(answer[1], said.data(), said.size()) < 0) _exit(2);
    });
    ::close(answer[1]);
    char text[512];
    const ssize_t length = ::read(answer[0], text, sizeof text);
    ::close(answer[0]);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(
        std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0),
        "writing " + scene.string() + " failed: File too large (" + std::to_string(EFBIG) + ")");
    EXPECT_EQ(contents(scene), "the older scene\n");
    EXPECT_EQ(names(), "scene.nff ");
}

TEST_F(PathWriter, AFileThatCannotBeMadeIsRefusedWithTheReason) {
    const fs::path nowhere = folder / "no such folder" / "scene.nff";
    try {
        SceneWriter writer(nowhere, SceneFormat::nff);
        FAIL() << "no SceneError";
    } catch (const SceneError& e) {
        EXPECT_EQ(e.what(), "cannot write " + nowhere.string() +
                                ": its temporary file cannot be made in " +
                                nowhere.parent_path().string() + ": No such file or directory");
        EXPECT_EQ(e.error_number(), ENOENT);
        EXPECT_EQ(e.path(), nowhere.parent_path().string());
    }
}

// A writable file in a folder that is not: the temporary file beside it is
// what the folder refuses.  Root writes anywhere, so the child gives root
// up first.
TEST_F(PathWriter, AReadOnlyFolderIsNamedAsWhatRefusedTheTemporaryFile) {
    const fs::path locked = folder / "ro";
    fs::create_directory(locked);
    const fs::path existing = locked / "existing.glb";
    std::ofstream(existing) << "the older scene\n";
    ::chmod(existing.c_str(), 0666);
    ::chmod(locked.c_str(), 0555);
    ::chmod(folder.c_str(), 0755);
    const scenetest::ChildResult result = scenetest::run_in_child([&] {
        if (::geteuid() == 0 && ::setuid(65534) != 0) _exit(2);
        try {
            SceneWriter writer(existing, SceneFormat::glb);
        } catch (const SceneError& e) {
            std::fprintf(stderr, "%s (%d)", e.what(), e.error_number());
        }
    });
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(result.stderr_text, "cannot write " + existing.string() +
                                      ": its temporary file cannot be made in " + locked.string() +
                                      ": Permission denied (" + std::to_string(EACCES) + ")");
    EXPECT_EQ(contents(existing), "the older scene\n");
}

// Something other than a regular file is written directly: /dev/full
// takes the text and reports the full disk when it is flushed.
TEST(WriteErrors, AFullDeviceIsReportedByFinishAndEveryCallAfter) {
    SceneWriter writer(fs::path("/dev/full"), SceneFormat::nff);
    small_scene(writer);
    try {
        writer.finish();
        FAIL() << "no SceneError";
    } catch (const SceneError& e) {
        EXPECT_STREQ(e.what(), "writing /dev/full failed: No space left on device");
        EXPECT_EQ(e.error_number(), ENOSPC);
    }
    EXPECT_THROW(writer.light({0, 0, 0, 0}), SceneError);
}

// The caller's stream stays open after the failed flush: a later call
// that touched it would write into a stream the writer has given up on.
TEST(WriteErrors, AFailedFlushInFinishOnTheCallersStreamIsThrownByEveryLaterCall) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    {
        SceneWriter writer(full, SceneFormat::nff);
        small_scene(writer);  // held in the stream's buffer until the flush
        for (const auto& call : std::vector<std::function<void()>>{[&] { writer.finish(); },
                                                                   [&] {
                                                                       writer.light({0, 0, 0, 0});
                                                                   },
                                                                   [&] {
                                                                       writer.sphere({0, 0, 0, 1});
                                                                   },
                                                                   [&] { writer.finish(); }}) {
            try {
                call();
                ADD_FAILURE() << "no SceneError";
            } catch (const SceneError& e) {
                EXPECT_STREQ(e.what(), "writing the scene failed: No space left on device");
                EXPECT_EQ(e.error_number(), ENOSPC);
            }
        }
        EXPECT_FALSE(writer.finished());
    }
    std::fclose(full);
}

TEST(WriteErrors, ACallLargerThanTheStreamsBufferThrowsAtOnce) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    {
        SceneWriter writer(full, SceneFormat::polyray);
        writer.light({1, 2, 3, 0});
        writer.set_mesh_resolution(8, 8);
        try {
            writer.superquadric({0, 0, 0, 1}, 1, 1, 1, 1, 1);
            FAIL() << "no SceneError";
        } catch (const SceneError& e) {
            EXPECT_STREQ(e.what(), "writing the scene failed: No space left on device");
            EXPECT_EQ(e.error_number(), ENOSPC);
        }
        // The first failure stays the writer's answer.
        EXPECT_THROW(writer.light({1, 2, 3, 0}), SceneError);
        EXPECT_THROW(writer.finish(), SceneError);
    }
    std::fclose(full);
}

}  // namespace
