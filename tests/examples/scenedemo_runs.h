// scenedemo's output, and POV-Ray's picture of a scene: what the examples'
// tests that hold a reader's picture against another's start from.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/targa_file.h"
#include "support/programs.h"

namespace demotest {

// scenedemo's output with the given options and format; a run that fails
// or says anything on standard error fails the test.
inline std::string scenedemo_text(const std::vector<std::string>& args) {
    scenetest::ScratchDir dir;
    const ProgramRun run = run_program(dir.path(), SCENEDEMO_EXE, args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return run.out;
}

struct PovrayRun {
    ProgramRun run;
    platformtest::Picture image;
};

// Renders text as scene.pov at width by height into a Targa, without
// antialiasing.  HOME points into the scratch directory, with an empty
// user configuration, so that POV-Ray neither reads nor writes the
// developer's own.
inline PovrayRun render_with_povray(const std::string& povray, const std::string& text, int width,
                                    int height) {
    scenetest::ScratchDir dir;
    std::filesystem::create_directories(dir / ".povray/3.7");
    scenetest::write_file(dir / ".povray/3.7/povray.conf", "");
    scenetest::write_file(dir / "scene.pov", text);
    PovrayRun result;
    result.run = run_program(dir.path(), povray,
                             {"+Iscene.pov", "+Oout.tga", "+FT", "+W" + std::to_string(width),
                              "+H" + std::to_string(height), "-D", "-V"},
                             {{"HOME", dir.path().string()}});
    result.image = platformtest::read_targa(dir / "out.tga");
    return result;
}

}  // namespace demotest
