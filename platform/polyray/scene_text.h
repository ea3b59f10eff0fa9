// The text of a scene file, mapped rather than read: the text of a large
// mesh is larger than the scene made from it, and the reader tells which
// part it is done with, which then goes back to the file.  Anything that
// cannot be mapped (a pipe, say) is read into memory instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace polyray {

// Why the file could not be opened or read, as one line without newline:
// "polyray: cannot read FILE: reason".
struct SceneTextError {
    std::string message;
};

// A mapped file that shrinks while it is read would end the process by
// SIGBUS at the first page past its new end.  While a SceneText holds its
// mapping, such a fault instead prints "polyray: cannot read FILE: the file
// shrank while it was read" (or the I/O error that stopped the page from
// being read) on standard error, removes `output` when given and ends the
// process with status 1.  Only one SceneText maps a file at a time.
class SceneText {
public:
    // Throws SceneTextError.
    SceneText(const char* path, const char* output = nullptr);
    ~SceneText();
    SceneText(const SceneText&) = delete;
    SceneText& operator=(const SceneText&) = delete;

    std::string_view text() const { return text_; }
    // The pages wholly before offset leave memory; the mapping still holds
    // them, should they be read again.
    void done_with(std::size_t offset);

private:
    [[noreturn]] void fail_reading(int error, int fd = -1);

    const char* path_;
    char* mapped_ = nullptr;
    int mapped_fd_ = -1;  // kept open so that a fault can tell whether the file shrank
    std::string copy_;
    std::string_view text_;
    // The lines a fault in the mapping prints, made before it can happen.
    std::string shrank_message_, io_error_message_;
};

}  // namespace polyray
