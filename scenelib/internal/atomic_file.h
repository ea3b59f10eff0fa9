// A file written whole or not at all: under a temporary name beside its
// final one, renamed over it only when complete, so that nobody finds a
// partial file under the final name.  The one way the library's writers to
// a path and the stand-ins (platform/) put a file in place.  Internal to
// the library; it knows no signals (the stand-ins' PendingFile adds them).
#pragma once

#include <cstdint>
#include <string>

namespace scenelib {

class AtomicFile {
public:
    // Opens the file for writing.  For a regular file, or where none is
    // yet, that is a new temporary file beside path, "<name>.<pid>.<n>.tmp",
    // a name no other writer, in this process or another, takes at the same
    // time; it has the mode a new file gets, or the mode of the file it is
    // to replace.  A path that names something else (a device such as
    // /dev/stdout, a pipe) is opened as it is and never replaced.  On
    // failure fd() is -1 and error() the errno.
    explicit AtomicFile(const std::string& path);
    // Removes the temporary file unless it was committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The open file; the caller writes it and closes it.
    int fd() const { return fd_; }
    int error() const { return error_; }
    // Whether the path is written as it is (not a regular file), so that a
    // failure to open is the path's, not the temporary file's.
    bool in_place() const { return in_place_; }
    // The temporary file's name; "" once it is committed or removed, and
    // for a path written as it is.
    const std::string& temporary() const { return temporary_; }

    // Sets room aside for bytes more from offset on in the temporary file
    // (nothing for a path written as it is): a large file whose length is
    // known ahead is then written faster, its blocks found at once rather
    // than page by page.  Only a hint: where it fails, the writes that
    // follow meet the fault themselves.  The file is as long as the room
    // from then on, so the caller writes all of it.
    void reserve(std::uint64_t offset, std::uint64_t bytes);

    // Renames the closed temporary file over the path.  Returns 0, or the
    // errno of the failure, the temporary file then removed.
    int commit();
    // Removes the temporary file: nothing at the path changes.
    void discard();

private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    int error_ = 0;
    bool in_place_ = false;
};

}  // namespace scenelib
