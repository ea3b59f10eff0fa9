// Helpers for tests that compare the whole scene text a writer produces.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "scenelib/scenelib.h"
#include "support/streams.h"

namespace scenetest {

// The first code the table of formats does not know.  It moves up as
// formats are added, so a test of unknown codes takes it from the library.
inline int first_unknown_code() { return scenelib::format_count(); }

// Selects a fresh in-memory stream as the library's output for the life of
// the object, and gives back what was written to it.
class SceneCapture {
public:
    SceneCapture() : file_(open_memstream(&buffer_, &size_)) { scenelib::set_output_stream(file_); }
    ~SceneCapture() {
        scenelib::set_output_stream(nullptr);
        std::fclose(file_);
        std::free(buffer_);
    }
    SceneCapture(const SceneCapture&) = delete;
    SceneCapture& operator=(const SceneCapture&) = delete;

    std::string text() {
        std::fflush(file_);
        return std::string(buffer_, size_);
    }
    // The text so far, and a clean slate for what follows.
    std::string take() {
        std::string so_far = text();
        std::rewind(file_);
        std::fflush(file_);
        size_ = 0;
        return so_far;
    }

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

using Scene = std::function<void(scenelib::SceneWriter&)>;

// What one writer on a stream in memory writes for the calls and its
// finish().
inline std::string written(scenelib::SceneFormat format, const Scene& calls) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    {
        scenelib::SceneWriter writer(stream, format);
        calls(writer);
        writer.finish();
    }
    std::fclose(stream);
    std::string bytes(buffer, size);
    std::free(buffer);
    return bytes;
}

// Writes text in the given format with surface_name current, then the
// scene's end (for a format that writes its file there), and returns it:
// the common shape of a table-driven writer test.
inline std::string scene_text(scenelib::SceneFormat format, const std::function<void()>& write,
                              const char* surface_name = nullptr) {
    SceneCapture capture;
    scenelib::set_output_format(format);
    scenelib::set_surface_name(surface_name);
    write();
    scenelib::write_end();
    scenelib::set_surface_name(nullptr);
    return capture.text();
}

// text with its generated surface names (txt and three or more digits)
// numbered afresh from first, in the order they first appear: for
// comparing text written with the module-wide functions, whose counter
// runs on across the whole program.
inline std::string renumbered(const std::string& text, unsigned long long first) {
    std::vector<std::string> seen;
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find("txt"); at != std::string::npos; at = text.find("txt", from)) {
        std::size_t end = text.find_first_not_of("0123456789", at + 3);
        if (end == std::string::npos) end = text.size();
        out.append(text, from, at - from);
        const std::string name = text.substr(at, end - at);
        if (name.size() < 6) {
            out += name;
        } else {
            std::size_t k = 0;
            while (k < seen.size() && seen[k] != name) ++k;
            if (k == seen.size()) seen.push_back(name);
            char renamed[32];
            std::snprintf(renamed, sizeof renamed, "txt%03llu", first + k);
            out += renamed;
        }
        from = end;
    }
    out.append(text, from, std::string::npos);
    return out;
}

struct ChildResult {
    bool exited = false;
    int status = -1;          // exit status when exited
    std::string stream_text;  // what reached the library's stream
    std::string stderr_text;  // what reached standard error
};

// Runs body in a child process with the library's stream on a temporary
// file, for the writers that end the run.  A body that returns exits 0.
inline ChildResult run_in_child(const std::function<void()>& body) {
    std::FILE* stream = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(errors), STDERR_FILENO);
        scenelib::set_output_stream(stream);
        body();
        std::fflush(nullptr);
        _exit(0);
    }
    ChildResult result;
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    result.exited = WIFEXITED(wait_status);
    if (result.exited) result.status = WEXITSTATUS(wait_status);
    result.stream_text = read_all(stream);
    result.stderr_text = read_all(errors);
    std::fclose(stream);
    std::fclose(errors);
    return result;
}

}  // namespace scenetest
