// Helpers for the tests of the stand-in programs: a scratch directory, and
// running a program in it with its standard error captured.
#pragma once

#include "support/programs.h"

namespace platformtest {

using scenetest::read_file;
using scenetest::ScratchDir;
using scenetest::write_file;

using Outcome = scenetest::ProgramRun;

// Runs `program` with `args` in `dir` and waits for it.
inline Outcome run_in(const std::filesystem::path& dir, const std::string& program,
                      const std::vector<std::string>& args) {
    return scenetest::run_program(dir, program, args);
}

}  // namespace platformtest
