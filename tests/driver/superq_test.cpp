// The built superq run in a scratch directory, with recording stand-ins
// for polyray, ren and dta first on PATH.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/help.h"
#include "support/frame_text.h"

namespace fs = std::filesystem;

namespace {

// Each recorder appends its command line to "log" in the working
// directory.  polyray keeps a copy of the scene it was given for the
// frames in KEEP; at frame FAIL_FRAME it fails with status 2 without
// writing an image, after ending the shell that runs it by FAIL_SIGNAL
// when that is set (a signal to the script alone becomes the shell's
// status 128 + N, as the shell reports it); at SLOW_FRAME it reads the
// pipe "rendering" until the test closes it.  ren renames
// like the real one and fails when there is nothing to rename; dta writes
// out.gif and ends with DTA_STATUS.
const char* const polyray_recorder = R"(#!/bin/sh
echo "polyray $*" >> log
frame=$(($(grep -c '^polyray' log) - 1))
case " $KEEP " in *" $frame "*) cp superq.pi "seen/$frame.pi";; esac
if [ "$frame" = "${FAIL_FRAME:--1}" ]; then
    [ -n "$FAIL_SIGNAL" ] && kill -s "$FAIL_SIGNAL" $PPID
    exit 2
fi
[ "$frame" = "${SLOW_FRAME:--1}" ] && cat rendering > /dev/null
: > out.tga
)";
const char* const ren_recorder = R"(#!/bin/sh
echo "ren $*" >> log
[ -e "$1" ] || exit 1
mv "$1" "$2"
)";
const char* const dta_recorder = R"(#!/bin/sh
echo "dta $*" >> log
: > out.gif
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

// Everything that comes through fd until its writers are gone.
std::string read_until_end(int fd) {
    std::string text;
    char chunk[4096];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, got);
    return text;
}

struct RunResult {
    bool exited = false;
    int status = -1;
    int signal = 0;  // the signal that ended superq, 0 when it exited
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
        // Whatever a failed test left running in superq's group.
        if (group_ > 0) killpg(group_, SIGKILL);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    void write_script(const char* name, const char* text) {
        std::ofstream(dir_ / "bin" / name) << text;
        fs::permissions(dir_ / "bin" / name, fs::perms::owner_all);
    }

    // Starts superq with args in run/, with the recorders first on PATH and
    // env added, in a process group of its own; standard error goes to
    // stderr_fd when one is given.
    pid_t start(const std::vector<std::string>& env = {}, const std::vector<std::string>& args = {},
                int stderr_fd = -1) {
        const fs::path run_dir = dir_ / "run";
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        stderr_fd_ = stderr_fd;
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            // No core files from the runs that end by SIGQUIT.
            const rlimit no_core = {0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            // The interrupts as a terminal's foreground job has them, or
            // ignored as in the background of a shell without job control.
            std::signal(SIGINT, interrupts_ignored_ ? SIG_IGN : SIG_DFL);
            std::signal(SIGQUIT, interrupts_ignored_ ? SIG_IGN : SIG_DFL);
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
            std::vector<char*> argv = {const_cast<char*>("superq")};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(program_.c_str(), argv.data());
            _exit(126);
        }
        group_ = pid;
        return pid;
    }

    RunResult result_of(int wait_status) {
        RunResult result;
        result.exited = WIFEXITED(wait_status);
        if (result.exited) result.status = WEXITSTATUS(wait_status);
        if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
        result.out = read_file(dir_ / "stdout");
        result.err = stderr_fd_ >= 0 ? "" : read_file(dir_ / "stderr");
        return result;
    }

    RunResult finish(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return result_of(status);
    }

    RunResult run(const std::vector<std::string>& env = {}, int stderr_fd = -1) {
        return finish(start(env, {}, stderr_fd));
    }

    std::string log() { return read_file(dir_ / "run" / "log"); }
    fs::path run_dir() { return dir_ / "run"; }

    fs::path dir_;
    fs::path program_ = SUPERQ_EXE;
    bool unprivileged_ = false;        // run superq as the user nobody when started as root
    bool interrupts_ignored_ = false;  // start superq with SIGINT and SIGQUIT ignored
    int stderr_fd_ = -1;
    pid_t group_ = 0;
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

TEST_F(Superq, ACommandEndedByAnotherSignalIsReportedAndTheRunGoesOn) {
    const RunResult result = run({"FAIL_FRAME=3", "FAIL_SIGNAL=TERM"});
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "superq: \"polyray superq.pi\" was ended by signal 15\n"
              "superq: \"ren out.tga out003.tga\" failed with status 1\n");
    EXPECT_EQ(log(), expected_log(3));
}

// A program the shell cannot find, and the commands that ran before it.
struct MissingProgram {
    const char* program;
    std::size_t commands_before;
};

TEST_F(Superq, AProgramThatCannotBeFoundEndsTheRunAtOnce) {
    const MissingProgram cases[] = {{"polyray", 0}, {"ren", 1}, {"dta", 120}};
    for (const MissingProgram& c : cases) {
        SCOPED_TRACE(c.program);
        fs::remove(run_dir() / "log");
        write_script("polyray", polyray_recorder);
        write_script("ren", ren_recorder);
        write_script("dta", dta_recorder);
        fs::remove(dir_ / "bin" / c.program);
        const RunResult result = run({"PATH=" + (dir_ / "bin").string() + ":/usr/bin:/bin"});
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
        // superq's one line, and none of the shell's: the command is not run.
        EXPECT_EQ(result.err, std::string("superq: cannot find ") + c.program +
                                  " on PATH; make run provides it\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(lines_of(log()).size(), c.commands_before);
        EXPECT_FALSE(fs::exists(run_dir() / "out.gif"));
    }
}

// The programs are looked for as the shell looks for them: an empty entry
// of PATH is the working directory, and a directory of the program's name
// is passed over.
TEST_F(Superq, FindsTheProgramsWhereTheShellFindsThem) {
    const std::string bin = (dir_ / "bin").string();
    fs::create_directories(dir_ / "elsewhere" / "polyray");
    fs::rename(dir_ / "bin" / "polyray", run_dir() / "polyray");
    const std::string paths[] = {
        (dir_ / "elsewhere").string() + "::" + bin + ":/usr/bin:/bin",
        (dir_ / "elsewhere").string() + ":" + bin + ":/usr/bin:/bin:",
        ":" + bin + ":/usr/bin:/bin",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        fs::remove(run_dir() / "log");
        const RunResult result = run({"PATH=" + path});
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(log(), expected_log());
    }
}

// What -h and --help print: the usage line, then the help after it.
const std::string help_text = std::string(superq::usage) + "\n" + superq::help;

struct ArgumentCase {
    std::vector<std::string> args;
    int status;
    std::string out;
    const char* err;
};

TEST_F(Superq, ArgumentsAskForTheHelpOrAreRefusedWithoutRunning) {
    const ArgumentCase cases[] = {
        {{"-h"}, 0, help_text, ""},
        {{"--help"}, 0, help_text, ""},
        {{"--frames=3"},
         2,
         "",
         "superq: unexpected argument \"--frames=3\" (usage: superq [-h | --help])\n"},
        {{""}, 2, "", "superq: unexpected argument \"\" (usage: superq [-h | --help])\n"},
        {{"-h", "out"},
         2,
         "",
         "superq: unexpected argument \"out\" (usage: superq [-h | --help])\n"},
        {{"run", "--help"},
         2,
         "",
         "superq: unexpected argument \"run\" (usage: superq [-h | --help])\n"},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const RunResult result = finish(start({}, c.args));
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_FALSE(fs::exists(run_dir() / "superq.pi"));
        EXPECT_FALSE(fs::exists(run_dir() / "log"));
    }
}

TEST_F(Superq, AnUnwritableDirectoryStopsTheRunBeforeAnyCommand) {
    // The user nobody runs a copy of superq beside the scratch directory's
    // run/, reachable wherever the build tree lives (a home of mode 700,
    // say), and may not write into run/.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    program_ = dir_ / "superq";
    fs::copy_file(SUPERQ_EXE, program_);
    fs::permissions(program_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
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
    EXPECT_EQ(read_until_end(master), expected + "\r\n");
    close(master);
    EXPECT_EQ(lines_of(log()).size(), 121u);
}

// SIGINT from a terminal's Ctrl-C, or SIGQUIT.
class SuperqInterrupt : public Superq, public ::testing::WithParamInterface<int> {};

// The writing end of the pipe at path once a reader holds it open, or -1
// after ten seconds without one.
int open_once_read(const fs::path& path) {
    for (int tries = 0; tries < 1000; ++tries) {
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

TEST_P(SuperqInterrupt, ACommandEndedByItEndsTheRunAtOnceBySameSignal) {
    const int signal = GetParam();
    // The renderer of frame 2 is inside its reading of the pipe, where the
    // signal ends it, not in its shell (which would only note the signal
    // until its next command had run).
    const fs::path rendering = run_dir() / "rendering";
    ASSERT_EQ(mkfifo(rendering.c_str(), 0600), 0);
    const pid_t pid = start({"SLOW_FRAME=2"});
    const int renderer = open_once_read(rendering);
    ASSERT_GE(renderer, 0);
    // As a terminal sends it: to superq, the shell and the renderer at once.
    ASSERT_EQ(killpg(pid, signal), 0);
    int status = 0;
    bool ended = false;
    for (int tries = 0; tries < 100 && !ended; ++tries) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        killpg(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(renderer);
    EXPECT_TRUE(ended) << "superq still ran a second after the signal";
    const RunResult result = result_of(status);
    EXPECT_EQ(result.signal, signal);
    EXPECT_EQ(result.err, "superq: interrupted\n");
    EXPECT_EQ(result.out, "");
    // The frames before stay; nothing ran after the interrupted renderer.
    EXPECT_EQ(log(),
              "polyray superq.pi\nren out.tga out000.tga\n"
              "polyray superq.pi\nren out.tga out001.tga\n"
              "polyray superq.pi\n");
    EXPECT_TRUE(fs::exists(run_dir() / "out000.tga"));
    EXPECT_TRUE(fs::exists(run_dir() / "out001.tga"));
    EXPECT_FALSE(fs::exists(run_dir() / "out.gif"));
}

// Whether the process waits in the kernel (state S in /proc).
bool sleeping(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t name_end = stat.rfind(')');
    return name_end != std::string::npos && stat.compare(name_end, 3, ") S") == 0;
}

TEST_P(SuperqInterrupt, IgnoredFromTheStartItIsIgnoredThroughout) {
    const int signal = GetParam();
    const fs::path rendering = run_dir() / "rendering";
    ASSERT_EQ(mkfifo(rendering.c_str(), 0600), 0);
    interrupts_ignored_ = true;
    const pid_t pid = start({"SLOW_FRAME=2"});
    const int renderer = open_once_read(rendering);
    ASSERT_GE(renderer, 0);
    ASSERT_EQ(killpg(pid, signal), 0);
    close(renderer);
    const RunResult result = finish(pid);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(log(), expected_log());
}

// Whether signal waits to be delivered to the process.
bool pending(pid_t pid, int signal) {
    std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0) continue;
        if ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) return true;
    }
    return false;
}

TEST_P(SuperqInterrupt, BetweenCommandsItEndsTheRunOnceTheSceneIsWhole) {
    const int signal = GetParam();
    // The scene file is a pipe that the test reads: opened here first
    // without waiting, so that superq's open goes through at once.
    const fs::path scene_pipe = run_dir() / "superq.pi";
    ASSERT_EQ(mkfifo(scene_pipe.c_str(), 0600), 0);
    const int scene = open(scene_pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(scene, 0);
    const pid_t pid = start();
    // A frame is more than the pipe holds: once the pipe is full and superq
    // sleeps, it waits inside a write of the first frame.
    const int capacity = fcntl(scene, F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    int held = 0;
    for (int tries = 0; tries < 1000 && (held < capacity || !sleeping(pid)); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(ioctl(scene, FIONREAD, &held), 0);
    }
    ASSERT_EQ(held, capacity);
    ASSERT_TRUE(sleeping(pid));
    ASSERT_EQ(kill(pid, signal), 0);
    // Read on only once the signal has met the write, or the room made in
    // the pipe would let the write finish first.
    for (int tries = 0; tries < 1000 && pending(pid, signal); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(pending(pid, signal));
    ASSERT_EQ(fcntl(scene, F_SETFL, 0), 0);
    const std::string text = read_until_end(scene);
    close(scene);
    const RunResult result = finish(pid);
    EXPECT_EQ(result.signal, signal);
    EXPECT_EQ(result.err, "superq: interrupted\n");
    // The first frame came whole (compared without printing 100 kB).
    const std::string frame = drivertest::frame_text(1.0, 1.0, 0);
    EXPECT_EQ(text.size(), frame.size());
    EXPECT_TRUE(text == frame);
    EXPECT_FALSE(fs::exists(run_dir() / "log"));
}

INSTANTIATE_TEST_SUITE_P(Signals, SuperqInterrupt, ::testing::Values(SIGINT, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "SIGINT" : "SIGQUIT");
                         });

}  // namespace
