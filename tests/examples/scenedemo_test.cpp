// scenedemo's command line: the format names it takes and how it refuses
// the others.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "scenelib/scenelib.h"
#include "support/programs.h"

namespace demotest {
namespace {

// The library's names for its formats, by code.
std::vector<std::string> format_names() {
    std::vector<std::string> names;
    // Format codes run from 0 without gaps, which the cast relies on. A format added to the
    // library therefore joins the expected messages and the showcase test with no edit here.
    for (int code = 0; code < scenelib::format_count(); ++code)
        names.push_back(scenelib::format_name(static_cast<scenelib::SceneFormat>(code)));
    return names;
}

// Puts a space before each name and a newline after the last: {"nff", "glb"} gives " nff glb\n".
// The texts it is appended to therefore end in a bare colon.
std::string listed(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += " " + name;
    return list + "\n";
}

// These strings are initialised in the order they stand, and usage copies names, so names has to
// stay above it.
const std::string names = listed(format_names());
const std::string usage = "usage: scenedemo [--meshes] FORMAT, where FORMAT is one of:" + names;

struct Refused {
    const char* why;
    std::vector<std::string> args;
    std::string message;
};

// googletest finds this by argument-dependent lookup, so it has to stay in Refused's namespace. A
// failure then shows the case's word instead of the struct's raw bytes.
void PrintTo(const Refused& refused, std::ostream* out) { *out << refused.why; }

// The closing newline comes from names, so the result is the whole of the expected standard error.
std::string unknown(const char* name) {
    return "scenedemo: unknown format \"" + std::string(name) + "\"; FORMAT is one of:" + names;
}

class RefusedCommandLine : public ::testing::TestWithParam<Refused> {};

// The comparison is exact, so a warning or a stray line beside the message fails too. Status 2
// sets a refused command line apart from the 1 of a failed write.
TEST_P(RefusedCommandLine, PrintsTheFormatNamesOnStandardErrorWithStatus2) {
    platformtest::ScratchDir dir;
    const ProgramRun run = run_program(dir.path(), SCENEDEMO_EXE, GetParam().args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, GetParam().message);
}

// The lambda makes why the test's name suffix, so each why must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenedemo, RefusedCommandLine,
                         ::testing::Values(Refused{"no_format", {}, usage},
                                           Refused{
                                               "unknown_format", {"povray3"}, unknown("povray3")},
                                           Refused{"format_in_capitals", {"NFF"}, unknown("NFF")},
                                           Refused{"flag_without_format", {"--meshes"}, usage},
                                           Refused{"flag_after_format", {"nff", "--meshes"}, usage},
                                           Refused{"two_formats", {"nff", "polyray"}, usage}),
                         [](const auto& info) { return std::string(info.param.why); });

TEST(Scenedemo, FormatNoneWritesNothing) {
    platformtest::ScratchDir dir;
    for (const char* mode : {"", "--meshes"}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> args;
        // The empty mode stands for no flag at all; pushed as it is, it would reach scenedemo as
        // an empty argument.
        if (*mode) args.push_back(mode);
        args.push_back("none");
        const ProgramRun run = run_program(dir.path(), SCENEDEMO_EXE, args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
}

// Vivid, QRT and Rayshade have no reader here; every format at least writes
// its scene and ends cleanly, which under the sanitizers also runs every
// writer the showcase uses.
TEST(Scenedemo, EveryTextFormatWritesTheShowcaseAndEndsCleanly) {
    platformtest::ScratchDir dir;
    for (const std::string& format : format_names()) {
        // This format writes nothing, so it would fail the check for a final newline below.
        if (format == "none") continue;
        for (const char* mode : {"", "--meshes"}) {
            SCOPED_TRACE(format + " " + mode);
            std::vector<std::string> args;
            if (*mode) args.push_back(mode);
            args.push_back(format);
            const ProgramRun run = run_program(dir.path(), SCENEDEMO_EXE, args);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, "");
            // glb is bytes: its file opens with the container's magic.
            // The other binary formats at least write something.
            scenelib::SceneFormat code;
            // An assertion rather than an expectation, because code has no value until the lookup
            // succeeds and is read below. It also holds every listed name to being one the library
            // accepts back.
            ASSERT_TRUE(scenelib::format_from_name(format.c_str(), &code));
            if (format == "glb")
                EXPECT_EQ(run.out.substr(0, 4), "glTF");
            else if (!scenelib::format_writes_text(code))
                EXPECT_FALSE(run.out.empty());
            else
                EXPECT_TRUE(!run.out.empty() && run.out.back() == '\n');
        }
    }
}

TEST(Scenedemo, AFullOutputIsReportedWithStatus1) {
    platformtest::ScratchDir dir;
    const std::string err = (dir.path() / "err").string();
    // /dev/full is Linux's device on which each write fails with ENOSPC. The shell does the
    // redirecting, and the quotes keep a scratch path with spaces in one piece.
    const std::string command = std::string(SCENEDEMO_EXE) + " nff > /dev/full 2> '" + err + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, so it is taken apart with the wait
    // macros.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::FILE* file = std::fopen(err.c_str(), "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(scenetest::read_all(file),
              "scenedemo: writing the scene failed: No space left on device\n");
    std::fclose(file);
}

}  // namespace
}  // namespace demotest
