// The rename stand-in, run as a program in a scratch directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "help_text.h"
#include "platform/help_check.h"

namespace fs = std::filesystem;

namespace {

// A status of -1 means the command did not end with an exit code, so it can match none of the
// codes the tests expect.
struct RenResult {
    int status = -1;
    std::string err;
};

// Each test gets its own new directory, so the tests can share names such as out.tga without
// seeing each other's files.
class Ren : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/ren_test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Runs ren with args in the scratch directory.
    RenResult ren(const std::vector<std::string>& args) {
        // The shell changes directory first, so the bare names in args resolve there, and && keeps
        // ren from running anywhere else if that fails. Quoting keeps an argument with spaces
        // whole, but an argument must not contain a single quote itself.
        std::string command = "cd '" + dir_.string() + "' && '" REN_EXE "'";
        for (const std::string& arg : args) command += " '" + arg + "'";
        command += " 2>'" + (dir_ / ".stderr").string() + "'";
        const int status = std::system(command.c_str());
        RenResult result;
        // std::system returns a wait status, not an exit code, so it has to be unpacked before a
        // test can compare it with 0 or 1.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(dir_ / ".stderr");
        std::ostringstream text;
        text << in.rdbuf();
        result.err = text.str();
        fs::remove(dir_ / ".stderr");
        return result;
    }

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before ren runs.
    void write(const char* name, const char* text) { std::ofstream(dir_ / name) << text; }
    // A file that cannot be opened reads as "", the same as an empty one, so the tests write some
    // text and look for that.
    std::string read(const char* name) {
        std::ifstream in(dir_ / name);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir_;
};

TEST_F(Ren, RenamesTheFirstArgumentToTheSecond) {
    write("out.tga", "image");
    const RenResult result = ren({"out.tga", "out007.tga"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(fs::exists(dir_ / "out.tga"));
    EXPECT_EQ(read("out007.tga"), "image");
}

TEST_F(Ren, ReplacesAnImageOfTheNewName) {
    write("out.tga", "new");
    write("out000.tga", "old");
    EXPECT_EQ(ren({"out.tga", "out000.tga"}).status, 0);
    EXPECT_EQ(read("out000.tga"), "new");
}

TEST_F(Ren, MissingSourceIsReportedOnOneLine) {
    const RenResult result = ren({"out.tga", "out001.tga"});
    EXPECT_EQ(result.status, 1);
    // The whole text is compared, final newline included, so a second line of output would fail
    // here too.
    EXPECT_EQ(result.err, "ren: cannot rename out.tga to out001.tga: No such file or directory\n");
    EXPECT_FALSE(fs::exists(dir_ / "out001.tga"));
}

TEST_F(Ren, WrongArgumentCountIsReported) {
    write("out.tga", "image");
    // The counts tried are 0, 1 and 3, on either side of the two that ren takes. The first element
    // spells out its type because the braced lists after it give the loop none to deduce.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"out.tga"}, {"out.tga", "a.tga", "b.tga"}}) {
        SCOPED_TRACE(args.size());
        const RenResult result = ren(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "ren: needs two names, FROM and TO, but was given " +
                                  std::to_string(args.size()) + "\n");
    }
    // One check after the loop covers all three runs: out.tga must have kept both its name and its
    // content.
    EXPECT_EQ(read("out.tga"), "image");
}

TEST(RenHelp, HelpGoesToStandardOutput) {
    platformtest::expect_help(REN_EXE, "ren", standin::ren_help, "out.tga");
}

}  // namespace
