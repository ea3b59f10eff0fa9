// Running the project's programs in tests: a scratch directory, files in
// it, a program run there with both of its output streams captured, and
// an outside program looked up on PATH.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "support/streams.h"

namespace scenetest {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.  Where none can be made, the
// program ends with a line that says why.
class ScratchDir {
public:
    ScratchDir() {
        std::error_code error;
        const std::filesystem::path under = std::filesystem::temp_directory_path(error);
        std::string pattern = (under / "scenelib-XXXXXX").string();
        if (error || ::mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "cannot make a scratch directory under %s: %s\n",
                         under.string().c_str(),
                         error ? error.message().c_str() : std::strerror(errno));
            std::exit(1);
        }
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // The names of the entries, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ProgramRun {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs program (a path) with args in dir, with the given variables added to
// its environment, and waits for it.
inline ProgramRun run_program(const std::filesystem::path& dir, const std::string& program,
                              const std::vector<std::string>& args,
                              const std::vector<std::pair<std::string, std::string>>& env = {}) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (!out || !err) std::abort();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        ::dup2(::fileno(out), 1);
        ::dup2(::fileno(err), 2);
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ProgramRun run;
    int raw = 0;
    if (pid > 0 && ::waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    run.out = read_all(out);
    run.err = read_all(err);
    std::fclose(out);
    std::fclose(err);
    return run;
}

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

}  // namespace scenetest

// The examples' tests know these by the names of their own namespace.
namespace demotest {
using scenetest::find_on_path;
using scenetest::ProgramRun;
using scenetest::renderers_may_be_skipped;
using scenetest::run_program;
}  // namespace demotest

// Sets `path` to the renderer `name` found on PATH; when there is none,
// skips the test under SCENELIB_SKIP_RENDERERS=1 and fails it otherwise.
#define DEMOTEST_REQUIRE_PROGRAM(path, name, package)                                    \
    const std::string path = ::scenetest::find_on_path(name);                            \
    if (path.empty()) {                                                                  \
        if (::scenetest::renderers_may_be_skipped())                                     \
            GTEST_SKIP() << name " is not on PATH (SCENELIB_SKIP_RENDERERS=1)";          \
        FAIL() << name " is not on PATH: install the Debian package " package            \
                       ", or set SCENELIB_SKIP_RENDERERS=1 to skip the renderer checks"; \
    }
