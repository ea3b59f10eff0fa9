// An output file written under a temporary name beside its final one and
// renamed into place only when complete (scenelib's AtomicFile, which the
// library's writers to a path use too), so that nobody finds a partial
// file under the final name: not after a failure, and not after an
// interrupt.  While the temporary file exists, SIGHUP, SIGINT, SIGQUIT and
// SIGTERM remove it and then end the process by the same signal, as their
// default action would have.
//
// One at a time in a process: the signal handlers know a single name.
#pragma once

#include <memory>
#include <string>

#include "scenelib/internal/atomic_file.h"

namespace standin {

class PendingFile {
public:
    // Creates the temporary file beside path (AtomicFile says how).  On
    // failure fd() is -1 and error() is the errno.
    explicit PendingFile(const std::string& path);
    // Removes the temporary file unless it was committed.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // The open temporary file; the caller writes it and closes it.
    int fd() const { return error_ == 0 ? file_->fd() : -1; }
    int error() const { return error_; }

    // Renames the closed temporary file onto the final path.  Returns 0, or
    // the errno of the failure, the temporary file then removed.
    int commit();

private:
    std::unique_ptr<scenelib::AtomicFile> file_;
    int error_ = 0;
};

}  // namespace standin
