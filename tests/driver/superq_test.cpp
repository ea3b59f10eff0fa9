// The built superq run in a scratch directory, with recording stand-ins
// for polyray, ren and dta first on PATH.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame_text.h"

namespace fs = std::filesystem;

namespace {

// Each recorder appends its command line to "log" in the working
// directory.  polyray keeps a copy of the scene it was given for the
// frames in KEEP and fails with status 2 at frame FAIL_FRAME without
// writing an image; ren renames like the real one and fails when there is
// nothing to rename; dta ends with DTA_STATUS.
const char* const polyray_recorder = R"(#!/bin/sh
echo "polyray $*" >> log
frame=$(($(grep -c '^polyray' log) - 1))
case " $KEEP " in *" $frame "*) cp superq.pi "seen/$frame.pi";; esac
[ "$frame" = "${FAIL_FRAME:--1}" ] && exit 2
: > out.tga
)";
const char* const ren_recorder = R"(#!/bin/sh
echo "ren $*" >> log
[ -e "$1" ] || exit 1
mv "$1" "$2"
)";
const char* const dta_recorder = R"(#!/bin/sh
echo "dta $*" >> log
exit ${DTA_STATUS:-0}
)";

// The frames whose scene the test reads, with their exponents.
struct FrameExponents {
    int frame;
    double lat, lon;
};
const FrameExponents frame_exponents[] = {{0, 1.0, 1.0},  {10, 3.0, 3.0}, {20, 3.0, 1.0},
                                          {30, 0.0, 1.0}, {40, 0.0, 0.0}, {50, 1.0, 0.0},
                                          {59, 1.0, 0.9}};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string numbered(const char* format, int number) {
    char text[64];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

struct RunResult {
    bool exited = false;
    int status = -1;
    std::string out, err;
};

class Superq : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/superq_test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        fs::create_directories(dir_ / "bin");
        fs::create_directories(dir_ / "run" / "seen");
        write_script("polyray", polyray_recorder);
        write_script("ren", ren_recorder);
        write_script("dta", dta_recorder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    void write_script(const char* name, const char* text) {
        std::ofstream(dir_ / "bin" / name) << text;
        fs::permissions(dir_ / "bin" / name, fs::perms::owner_all);
    }

    // Runs superq in run/ with the recorders first on PATH and env added;
    // standard error goes to stderr_fd when one is given.
    RunResult run(const std::vector<std::string>& env = {}, int stderr_fd = -1) {
        const fs::path run_dir = dir_ / "run";
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(run_dir.c_str()) != 0) _exit(125);
            const char* path = std::getenv("PATH");
            const std::string search =
                (dir_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin");
            setenv("PATH", search.c_str(), 1);
            std::string keep;
            for (const FrameExponents& f : frame_exponents) keep += std::to_string(f.frame) + " ";
            setenv("KEEP", keep.c_str(), 1);
            for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
            const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err_fd =
                stderr_fd >= 0 ? stderr_fd : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out_fd, STDOUT_FILENO);
            dup2(err_fd, STDERR_FILENO);
            // Root writes into any directory; an unprivileged user does not.
            if (unprivileged_ && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(124);
            execl(SUPERQ_EXE, "superq", static_cast<char*>(nullptr));
            _exit(126);
        }
        RunResult result;
        int status = 0;
        waitpid(pid, &status, 0);
        result.exited = WIFEXITED(status);
        if (result.exited) result.status = WEXITSTATUS(status);
        result.out = read_file(out);
        result.err = stderr_fd >= 0 ? "" : read_file(err);
        return result;
    }

    std::string log() { return read_file(dir_ / "run" / "log"); }
    fs::path run_dir() { return dir_ / "run"; }

    fs::path dir_;
    bool unprivileged_ = false;  // run superq as the user nobody when started as root
};

// The 121 command lines of a run in which the images of the given frames
// were never written, with dta given the numbered images that exist.
std::string expected_log(int missing_frame = -1) {
    std::string log, images;
    for (int frame = 0; frame < 60; ++frame) {
        log += "polyray superq.pi\n" + numbered("ren out.tga out%03d.tga\n", frame);
        if (frame != missing_frame) images += numbered(" out%03d.tga", frame);
    }
    return log + "dta" + images + "\n";
}

TEST_F(Superq, RunsEveryFrameThroughTheRendererAndTheRenameThenTheAssembler) {
    const RunResult result = run();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");

    const std::vector<std::string> commands = lines_of(log());
    ASSERT_EQ(commands.size(), 121u);
    EXPECT_EQ(commands[1], "ren out.tga out000.tga");
    EXPECT_EQ(commands[21], "ren out.tga out010.tga");
    EXPECT_EQ(commands[119], "ren out.tga out059.tga");
    EXPECT_EQ(log(), expected_log());
    // The last frame's scene stays behind.
    EXPECT_EQ(read_file(run_dir() / "superq.pi"), drivertest::frame_text(1.0, 0.9, 118));
}

TEST_F(Superq, TheRendererSeesEachFrameCompleteWithTheRunsNextNames) {
    ASSERT_EQ(run().status, 0);
    for (const FrameExponents& f : frame_exponents) {
        SCOPED_TRACE(f.frame);
        const std::string seen = read_file(run_dir() / "seen" / (std::to_string(f.frame) + ".pi"));
        const std::string floor_name = numbered("txt%03d", 2 * f.frame);
        const std::string object_name = numbered("txt%03d", 2 * f.frame + 1);
        const std::string before_patches =
            std::string(drivertest::frame_header) + drivertest::floor_surface(floor_name) +
            drivertest::floor_polygon(floor_name) + drivertest::object_surface(object_name);
        ASSERT_EQ(seen.substr(0, before_patches.size()), before_patches);

        const std::vector<std::string> patches = lines_of(seen.substr(before_patches.size()));
        EXPECT_EQ(patches.size(), 480u);
        for (const std::string& line : patches) {
            drivertest::Patch patch;
            ASSERT_TRUE(drivertest::parse_patch(line, &patch)) << line;
            ASSERT_EQ(patch.name, object_name);
            for (const auto& c : patch.corner) {
                // Six digits written: each coordinate within 5e-6 of 1.5.
                if (f.frame == 0) {
                    ASSERT_NEAR(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), 1.5, 1e-5)
                        << line;
                }
                if (f.frame == 40) {
                    ASSERT_NEAR(std::max({std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2])}), 1.5,
                                1e-5)
                        << line;
                }
            }
        }
        // The whole text is that frame's, exponents and all.
        EXPECT_EQ(seen, drivertest::frame_text(f.lat, f.lon, 2 * f.frame));
    }
}

TEST_F(Superq, FailingCommandsAreReportedAndTheRunGoesOn) {
    const RunResult result = run({"FAIL_FRAME=3", "DTA_STATUS=5"});
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "superq: \"polyray superq.pi\" failed with status 2\n"
              "superq: \"ren out.tga out003.tga\" failed with status 1\n"
              "superq: \"dta out*.tga\" failed with status 5\n");
    EXPECT_EQ(log(), expected_log(3));
}

TEST_F(Superq, ACommandThatCannotBeFoundIsReported) {
    fs::remove(dir_ / "bin" / "dta");
    const RunResult result = run({"PATH=" + (dir_ / "bin").string() + ":/usr/bin:/bin"});
    EXPECT_EQ(result.status, 1);
    // The shell says why in its own words; superq names the command.
    EXPECT_NE(result.err.find("superq: \"dta out*.tga\" failed with status 127\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(lines_of(log()).size(), 120u);
}

TEST_F(Superq, AnUnwritableDirectoryStopsTheRunBeforeAnyCommand) {
    fs::permissions(run_dir(), fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    unprivileged_ = true;
    const RunResult result = run();
    fs::permissions(run_dir(), fs::perms::owner_all);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "superq: cannot open superq.pi: Permission denied\n");
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(run_dir() / "log"));
}

TEST_F(Superq, SceneFileThatCannotBeOpenedStopsTheRunBeforeAnyCommand) {
    fs::create_directory(run_dir() / "superq.pi");
    const RunResult result = run();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "superq: cannot open superq.pi: Is a directory\n");
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(run_dir() / "log"));
}

TEST_F(Superq, SceneFileThatCannotBeWrittenStopsTheRunBeforeAnyCommand) {
    fs::create_symlink("/dev/full", run_dir() / "superq.pi");
    const RunResult result = run();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "superq: cannot write superq.pi: No space left on device\n");
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(run_dir() / "log"));
}

// Everything the program wrote to a terminal as its standard error.
std::string terminal_text(int master) {
    std::string text;
    char chunk[4096];
    for (ssize_t got; (got = read(master, chunk, sizeof chunk)) > 0;) text.append(chunk, got);
    return text;
}

TEST_F(Superq, KeepsOneProgressLineOnATerminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    const RunResult result = run({}, terminal);
    close(terminal);
    EXPECT_EQ(result.status, 0);
    std::string expected;
    for (int frame = 1; frame <= 60; ++frame) expected += numbered("\rframe %d of 60", frame);
    // The terminal turns the final newline into a carriage return and newline.
    EXPECT_EQ(terminal_text(master), expected + "\r\n");
    close(master);
    EXPECT_EQ(lines_of(log()).size(), 121u);
}

}  // namespace
