// Running scenedemo and the renderers that read its text: a program in a
// scratch directory with both of its output streams captured, and the
// lookup of an outside program on PATH.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/programs.h"

namespace demotest {

using scenetest::ProgramRun;
using scenetest::run_program;

// The full path of an executable named name on PATH, or "" when there is none.
inline std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        const std::filesystem::path candidate =
            std::filesystem::path(dir.empty() ? "." : dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return "";
}

// Developers without the Debian renderers set SCENELIB_SKIP_RENDERERS=1;
// everywhere else a missing renderer is a failure, so that CI cannot pass
// without having run them.
inline bool renderers_may_be_skipped() {
    const char* skip = std::getenv("SCENELIB_SKIP_RENDERERS");
    return skip && std::string(skip) == "1";
}

// How two object masks of one picture size agree: the pixels where both
// say the same, and the pixels each calls an object.
struct MaskAgreement {
    int agree = 0, in_first = 0, in_second = 0;
    double fraction = 0.0;
};

inline MaskAgreement compare_masks(const std::vector<bool>& first,
                                   const std::vector<bool>& second) {
    MaskAgreement result;
    for (std::size_t k = 0; k < first.size() && k < second.size(); ++k) {
        result.agree += first[k] == second[k];
        result.in_first += first[k];
        result.in_second += second[k];
    }
    if (!first.empty()) result.fraction = static_cast<double>(result.agree) / first.size();
    return result;
}

}  // namespace demotest

// Sets `path` to the renderer `name` found on PATH; when there is none,
// skips the test under SCENELIB_SKIP_RENDERERS=1 and fails it otherwise.
#define DEMOTEST_REQUIRE_PROGRAM(path, name, package)                                    \
    const std::string path = ::demotest::find_on_path(name);                             \
    if (path.empty()) {                                                                  \
        if (::demotest::renderers_may_be_skipped())                                      \
            GTEST_SKIP() << name " is not on PATH (SCENELIB_SKIP_RENDERERS=1)";          \
        FAIL() << name " is not on PATH: install the Debian package " package            \
                       ", or set SCENELIB_SKIP_RENDERERS=1 to skip the renderer checks"; \
    }
