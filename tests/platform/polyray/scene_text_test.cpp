// The scene file's text as polyray maps it, and what happens when the file
// shrinks under the mapping: one line and status 1, never SIGBUS.
#include "scene_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/child_process.h"

namespace platformtest {
namespace {

// Three pages and a bit of comment, so that pages lie wholly past a shorter end.
std::string long_text() {
    std::string text;
    while (text.size() < 3 * 4096 + 100) text += "// a line of the scene that is long enough\n";
    return text;
}

TEST(PolyraySceneText, HoldsTheWholeFile) {
    ScratchDir dir;
    const std::string text = long_text();
    write_file(dir / "scene.pi", text);
    write_file(dir / "empty.pi", "");
    for (const char* name : {"scene.pi", "empty.pi"}) {
        SCOPED_TRACE(name);
        const polyray::SceneText scene((dir / name).c_str());
        EXPECT_EQ(scene.text(), read_file(dir / name));
    }
}

TEST(PolyraySceneText, AFileCutShortWhileItIsReadEndsWithOneLine) {
    ScratchDir dir;
    const std::string path = (dir / "scene.pi").string();
    const std::string output = (dir / "out.tga").string();
    write_file(path, long_text());
    write_file(output, "an earlier frame");
    EXPECT_EXIT(
        {
            const polyray::SceneText scene(path.c_str(), output.c_str());
            if (::truncate(path.c_str(), 100) != 0) std::_Exit(3);
            std::size_t sum = 0;
            for (const char c : scene.text()) sum += static_cast<unsigned char>(c);
            std::_Exit(sum == 0 ? 4 : 5);
        },
        ::testing::ExitedWithCode(1),
        ::testing::Eq("polyray: cannot read " + path + ": the file shrank while it was read\n"));
    EXPECT_FALSE(std::filesystem::exists(output));
}

// What SIGBUS did before a SceneText: end with status 42.
void exit_42(int) { std::_Exit(42); }

// A SIGBUS that is not about the scene's pages is not taken for one: it
// does what it did before.  Once the text is gone, so does every SIGBUS.
TEST(PolyraySceneText, OtherBusErrorsAreLeftAlone) {
    ScratchDir dir;
    write_file(dir / "scene.pi", long_text());
    const std::string path = (dir / "scene.pi").string();
    EXPECT_EXIT(
        {
            std::signal(SIGBUS, exit_42);
            const polyray::SceneText scene(path.c_str());
            std::raise(SIGBUS);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(42), "");

    struct sigaction before {};
    sigaction(SIGBUS, nullptr, &before);
    { const polyray::SceneText scene(path.c_str()); }
    struct sigaction after {};
    sigaction(SIGBUS, nullptr, &after);
    EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
    EXPECT_EQ(after.sa_flags & SA_SIGINFO, before.sa_flags & SA_SIGINFO);
}

TEST(PolyraySceneText, AFileThatCannotBeOpenedIsOneLine) {
    ScratchDir dir;
    const std::string missing = (dir / "missing.pi").string();
    try {
        const polyray::SceneText scene(missing.c_str());
        ADD_FAILURE() << "opened " << missing;
    } catch (const polyray::SceneTextError& error) {
        EXPECT_EQ(error.message, "polyray: cannot read " + missing + ": No such file or directory");
    }
}

}  // namespace
}  // namespace platformtest
