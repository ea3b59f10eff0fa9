#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "scenelib/output.h"
#include "support/frame_text.h"
#include "support/programs.h"

using drivertest::frame_text;

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(WriteFrame, SphereFrame) {
    const std::string text = frame_text(1.0, 1.0, 0);
    const std::string before_patches =
        std::string(drivertest::frame_header) + drivertest::floor_surface("txt000") +
        drivertest::floor_polygon("txt000") + drivertest::object_surface("txt001");
    ASSERT_EQ(text.substr(0, before_patches.size()), before_patches);
    const std::vector<std::string> patches = lines_of(text.substr(before_patches.size()));
    ASSERT_EQ(patches.size(), 480u);
    for (const std::string& line : patches) {
        drivertest::Patch patch;
        ASSERT_TRUE(drivertest::parse_patch(line, &patch)) << line;
        EXPECT_EQ(patch.name, "txt001");
        for (const auto& c : patch.corner)
            EXPECT_NEAR(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), 1.5, 1e-5) << line;
    }
}

TEST(WriteFrame, FramesWithTheSameExponentsDifferOnlyInTheirSurfaceNames) {
    const std::string first = frame_text(0.3, 2.5, 6);
    std::string second = frame_text(0.3, 2.5, 8);
    for (std::size_t at; (at = second.find("txt008")) != std::string::npos;)
        second.replace(at, 6, "txt006");
    for (std::size_t at; (at = second.find("txt009")) != std::string::npos;)
        second.replace(at, 6, "txt007");
    EXPECT_EQ(second, first);
    EXPECT_NE(frame_text(0.3, 2.4, 6), first);
}

TEST(WriteFrameFile, WritesTheWholeFrameAndLeavesStandardOutputSelected) {
    const scenetest::ScratchDir dir;
    const std::string path = (dir / "frame.pi").string();
    scenelib::output_context.surface_counter = 0;
    const char* failed_step = nullptr;
    EXPECT_EQ(write_frame_file(path.c_str(), 1.0, 1.0, &failed_step), 0);
    // The library holds no stream that has been closed.
    EXPECT_EQ(scenelib::output_stream(), stdout);
    scenelib::set_surface_name(nullptr);
    EXPECT_EQ(scenetest::read_file(path), frame_text(1.0, 1.0, 0));
}

struct FrameFileFailure {
    std::string path;
    int error;
    const char* step;
};

TEST(WriteFrameFile, TellsTheStepThatFailedAndItsError) {
    const scenetest::ScratchDir dir;
    const FrameFileFailure cases[] = {
        {(dir / "missing" / "frame.pi").string(), ENOENT, "open"},
        {"/dev/full", ENOSPC, "write"},
    };
    for (const FrameFileFailure& c : cases) {
        SCOPED_TRACE(c.path);
        const char* failed_step = nullptr;
        EXPECT_EQ(write_frame_file(c.path.c_str(), 1.0, 1.0, &failed_step), c.error);
        EXPECT_STREQ(failed_step, c.step);
        EXPECT_EQ(scenelib::output_stream(), stdout);
        scenelib::set_surface_name(nullptr);
    }
}

}  // namespace
