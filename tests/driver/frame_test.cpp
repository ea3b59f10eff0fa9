/*
 * Checks frames of a scene as text, as files and by the exponents that shape them. The text tests
 * compare frame_text's output with expected statements or with another frame; the file tests
 * compare write_frame_file's result with that same text, or with the expected error and failed
 * step. Both depend on the library's module-wide state, so the file tests clear the surface name
 * after writing. The last test needs no output and checks the exponent schedule alone.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "scenelib/internal/module_wide_state.h"
#include "support/frame_text.h"
#include "support/programs.h"

using drivertest::frame_text;

namespace {

// A newline at the very end adds no empty line, so the size is the number of statements.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// With both exponents 1 the object is a sphere, so each patch corner must lie 1.5 from the origin.
TEST(WriteFrame, SphereFrame) {
    const std::string text = frame_text(1.0, 1.0, 0);
    const std::string before_patches =
        std::string(drivertest::frame_header) + drivertest::floor_surface("txt000") +
        drivertest::floor_polygon("txt000") + drivertest::object_surface("txt001");
    // Must stop the test on a mismatch: substr below throws if the text is shorter than this
    // prefix.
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

// The third argument is the number of the first surface name, so the frames use txt006 and txt007
// against txt008 and txt009.
TEST(WriteFrame, FramesWithTheSameExponentsDifferOnlyInTheirSurfaceNames) {
    const std::string first = frame_text(0.3, 2.5, 6);
    std::string second = frame_text(0.3, 2.5, 8);
    // Ends because the replacement never contains the name searched for.
    for (std::size_t at; (at = second.find("txt008")) != std::string::npos;)
        second.replace(at, 6, "txt006");
    for (std::size_t at; (at = second.find("txt009")) != std::string::npos;)
        second.replace(at, 6, "txt007");
    EXPECT_EQ(second, first);
    // Guards against a frame that ignores its exponents, which would pass the comparison above.
    EXPECT_NE(frame_text(0.3, 2.4, 6), first);
}

TEST(WriteFrameFile, WritesTheWholeFrameAndLeavesStandardOutputSelected) {
    const scenetest::ScratchDir dir;
    const std::string path = (dir / "frame.pi").string();
    // Names are numbered from this shared counter; starting at 0 matches the frame_text call
    // below.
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
    // The first path fails at opening, its folder being absent; /dev/full opens but refuses the
    // data with ENOSPC.
    const FrameFileFailure cases[] = {
        {(dir / "missing" / "frame.pi").string(), ENOENT, "open"},
        {"/dev/full", ENOSPC, "write"},
    };
    for (const FrameFileFailure& c : cases) {
        SCOPED_TRACE(c.path);
        const char* failed_step = nullptr;
        EXPECT_EQ(write_frame_file(c.path.c_str(), 1.0, 1.0, &failed_step), c.error);
        EXPECT_STREQ(failed_step, c.step);
        // The output must return to stdout after a failure too, whichever step failed.
        EXPECT_EQ(scenelib::output_stream(), stdout);
        scenelib::set_surface_name(nullptr);
    }
}

// The exponents of all sixty frames, ten in each of the six sequences, as
// "latitude longitude" the way "%g" writes them.
const char* const sequence_exponents[6] = {
    // Both grow from 1 towards 3.
    "1 1, 1.2 1.2, 1.4 1.4, 1.6 1.6, 1.8 1.8, 2 2, 2.2 2.2, 2.4 2.4, 2.6 2.6, 2.8 2.8",
    // The longitude's shrinks back from 3.
    "3 3, 3 2.8, 3 2.6, 3 2.4, 3 2.2, 3 2, 3 1.8, 3 1.6, 3 1.4, 3 1.2",
    // The latitude's shrinks from 3 towards 0.3 at longitude 1.
    "3 1, 2.7 1, 2.4 1, 2.1 1, 1.8 1, 1.5 1, 1.2 1, 0.9 1, 0.6 1, 0.3 1",
    // The longitude's from 1 towards 0 at latitude 0.
    "0 1, 0 0.9, 0 0.8, 0 0.7, 0 0.6, 0 0.5, 0 0.4, 0 0.3, 0 0.2, 0 0.1",
    // The latitude's grows from 0 at longitude 0.
    "0 0, 0.1 0, 0.2 0, 0.3 0, 0.4 0, 0.5 0, 0.6 0, 0.7 0, 0.8 0, 0.9 0",
    // The longitude's grows from 0 at latitude 1.
    "1 0, 1 0.1, 1 0.2, 1 0.3, 1 0.4, 1 0.5, 1 0.6, 1 0.7, 1 0.8, 1 0.9",
};

// A sequence stops one step short of its end value, which the next one opens with: the first ends
// at 2.8 and the second starts at 3.
TEST(FrameExponents, EveryFrameOfTheSixSequences) {
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE("sequence " + std::to_string(k));
        std::string text;
        for (int i = 0; i < 10; ++i) {
            // No expected exponent is negative, so an output left unset shows up as -1 in the
            // text.
            double lat = -1.0, lon = -1.0;
            frame_exponents(k, i, 10, &lat, &lon);
            // Six significant digits hide rounding in the last places, but a tiny remainder where
            // 0 is expected would still show.
            char pair[64];
            std::snprintf(pair, sizeof pair, "%s%g %g", i == 0 ? "" : ", ", lat, lon);
            text += pair;
        }
        EXPECT_EQ(text, sequence_exponents[k]);
    }
}

}  // namespace
