// The polyray program's failures: one line on standard error, status 1,
// and no out.tga left behind, neither a partial one nor an earlier one; its
// help; and an interrupt while it writes.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "help_text.h"
#include "platform/child_process.h"
#include "platform/help_check.h"
#include "platform/interrupt.h"

namespace platformtest {
namespace {

using Names = std::vector<std::string>;

// A usage error changes no file: an out.tga there stays as it was.
TEST(PolyrayErrors, WrongUsage) {
    ScratchDir dir;
    write_file(dir / "out.tga", "an earlier frame");
    // None of these scene files exists, yet the usage line is expected, so the arguments have to
    // be judged before any scene is opened. An empty scene name, an option without its value and a
    // repeated option all count as wrong usage, and so does --help beside another argument.
    for (const Names& args :
         {Names{}, Names{"a.pi", "b.pi"}, Names{""}, Names{"-t"}, Names{"a.pi", "--threads"},
          Names{"-t", "2", "-t", "3", "a.pi"}, Names{"-x", "a.pi"}, Names{"--help", "a.pi"}}) {
        const Outcome run = run_in(dir.path(), POLYRAY_EXE, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  "usage: polyray [-t N | --threads N] SCENE (renders the Polyray scene file "
                  "SCENE to out.tga)\n");
    }
    // The whole listing is compared, so a leftover temporary file would fail here too.
    EXPECT_EQ(dir.entries(), Names{"out.tga"});
    EXPECT_EQ(read_file(dir / "out.tga"), "an earlier frame");
}

TEST(PolyrayErrors, ThreadCountThatIsNotOneTo1024) {
    ScratchDir dir;
    // 0 and 1025 lie just outside the range. The twenty nines exceed what 64 bits can hold, so a
    // count that wrapped round or was cut short would show up here. No a.pi is written, so the
    // count must be rejected before the scene is read, or the message would be about the file.
    for (const char* count : {"0", "1025", "-1", "+2", "2x", "", "99999999999999999999"}) {
        SCOPED_TRACE(count);
        const Outcome run = run_in(dir.path(), POLYRAY_EXE, {"--threads", count, "a.pi"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("polyray: the thread count '") + count +
                               "' is not a number from 1 to 1024\n");
    }
    EXPECT_EQ(dir.entries(), Names{});
}

TEST(PolyrayErrors, HelpGoesToStandardOutput) {
    // The last argument names the file that expect_help writes beforehand and expects unchanged
    // after all its runs.
    expect_help(POLYRAY_EXE, "polyray", standin::polyray_help, "out.tga");
}

TEST(PolyrayErrors, SceneFileThatCannotBeRead) {
    ScratchDir dir;
    // On Linux a directory can be opened for reading and fails only at the read itself, so this
    // case reaches a later failure than the missing file does.
    std::filesystem::create_directory(dir / "folder.pi");
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"missing.pi", "polyray: cannot read missing.pi: No such file or directory\n"},
        {"folder.pi", "polyray: cannot read folder.pi: Is a directory\n"},
    };
    for (const auto& c : cases) {
        // Written anew for each case because the failing run is expected to remove it, unlike a
        // usage error.
        write_file(dir / "out.tga", "an earlier frame");
        const Outcome run = run_in(dir.path(), POLYRAY_EXE, {c.name});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(dir.entries(), Names{"folder.pi"});
    }
}

TEST(PolyrayErrors, SceneItCannotReadStopsItWithFileAndLine) {
    const struct {
        const char* scene;
        const char* message;
    } cases[] = {
        {"background <0, 0, 0>\nlight <1, 1, 1>, <0, 0, 0>\nobject { sphere <0, 0, 0>, 1 txt007 "
         "}\n",
         "superq.pi:3: undefined texture 'txt007'\n"},
        {"background <0, 0, 0>\n\nobject { sphere <0, 0, 0>, nan }\n",
         "superq.pi:3: malformed number 'nan'\n"},
        {"viewpoint {\n   from <1, 5, 1.5>\n   }\ncamera { }\n",
         "superq.pi:4: expected a statement (viewpoint, background, light, define or object) but "
         "found 'camera'\n"},
        {"viewpoint { resolution 100000, 64 }\n",
         "superq.pi:1: resolution 100000, 64 is outside the limits 1 to 4096\n"},
        {"object { patch <0, 0, 0>, <0, 0, 1>\n",
         "superq.pi:2: expected ',' but found end of file\n"},
        {"", "superq.pi:1: end of file without a viewpoint\n"},
        {"viewpoint {\n   resolution 64, 64\n   }\n",
         "superq.pi:4: end of file without an object\n"},
        {"viewpoint { }\n/* object { sphere <0, 0, 0>, 1 }\n",
         "superq.pi:2: comment '/*' is not closed by '*/' before the end of file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        ScratchDir dir;
        write_file(dir / "superq.pi", c.scene);
        write_file(dir / "out.tga", "the previous frame");
        const Outcome run = run_in(dir.path(), POLYRAY_EXE, {"superq.pi"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(dir.entries(), Names{"superq.pi"});
    }
}

// out.tga cannot be replaced when it is a directory; the temporary file the
// image went to first is removed.
TEST(PolyrayErrors, OutputThatCannotBeWritten) {
    ScratchDir dir;
    write_file(dir / "scene.pi", "viewpoint { resolution 8, 8 }\nobject { sphere <0, 0, 0>, 1 }\n");
    std::filesystem::create_directory(dir / "out.tga");
    const Outcome run = run_in(dir.path(), POLYRAY_EXE, {"scene.pi"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "polyray: cannot write out.tga: Is a directory\n");
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(dir.entries(), (Names{"out.tga", "scene.pi"}));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "out.tga"));
}

// Stopped while its 1024 by 1024 image is partly written, then
// interrupted: polyray ends by the signal, and neither the temporary file
// nor out.tga is left.  Started with the signal ignored, it finishes the
// image.
TEST(PolyrayErrors, AnInterruptWhileTheImageIsWrittenLeavesNoFile) {
    // Runs once per attempt, since every retry starts in an empty directory. The image comes to
    // about 3 MB (1024 * 1024 * 3 bytes), which gives the stop time to arrive before the writing
    // is over.
    const auto prepare = [](const ScratchDir& dir) {
        write_file(dir / "big.pi",
                   "viewpoint { from <0, 0, 10> at <0, 0, 0> up <0, 1, 0> resolution 1024, 1024 }\n"
                   "object { sphere <0, 0, 0>, 1 }\n");
    };
    const struct {
        int signal;
        bool ignored;
        Names left;
    } cases[] = {
        {SIGINT, false, {"big.pi"}},
        {SIGTERM, false, {"big.pi"}},
        {SIGHUP, false, {"big.pi"}},
        {SIGINT, true, {"big.pi", "out.tga"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignored ? " ignored" : ""));
        // The trailing dot matters: the prefix matches the temporary file's name but not out.tga
        // itself.
        const InterruptedRun run = interrupt_while_writing(prepare, POLYRAY_EXE, {"big.pi"},
                                                           "out.tga.", c.signal, c.ignored);
        // If no attempt caught the program writing, no signal was sent and the checks below would
        // describe an ordinary run, so the test ends here.
        ASSERT_TRUE(run.caught_writing);
        EXPECT_EQ(run.ended_by, c.ignored ? 0 : c.signal);
        // A program ended by a signal has no exit status, so the field keeps its initial -1.
        EXPECT_EQ(run.status, c.ignored ? 0 : -1);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.left, c.left);
    }
}

}  // namespace
}  // namespace platformtest
