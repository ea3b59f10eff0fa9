#include "scenelib/internal/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace scenelib {

namespace {

// A name beside path that no other writer takes at the same time: the
// process, a count, and a retry if it exists.  0666 under the umask: the
// mode a new file would get anyway, without reading the umask (which
// another thread's file could see changed).
int create_beside(const std::string& path, std::string& name) {
    static std::atomic<unsigned> count{0};
    const std::filesystem::path target(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name =
            (target.parent_path() / (target.filename().string() + "." + std::to_string(::getpid()) +
                                     "." + std::to_string(count++) + ".tmp"))
                .string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : path_(path) {
    struct stat existing;
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        in_place_ = true;
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) error_ = errno;
        return;
    }
    std::string name;
    fd_ = create_beside(path, name);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    temporary_ = name;
    // A file that replaces another keeps its mode.
    if (exists) ::fchmod(fd_, existing.st_mode & 07777);
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::reserve(std::uint64_t offset, std::uint64_t bytes) {
#if defined(_POSIX_ADVISORY_INFO) && _POSIX_ADVISORY_INFO > 0
    if (fd_ < 0 || temporary_.empty() || bytes == 0) return;
    const auto most = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    if (offset > most || bytes > most - offset) return;
    (void)::posix_fallocate(fd_, static_cast<off_t>(offset), static_cast<off_t>(bytes));
#else
    (void)offset;
    (void)bytes;
#endif
}

int AtomicFile::commit() {
    if (temporary_.empty()) return 0;
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        discard();
        return error;
    }
    temporary_.clear();
    return 0;
}

void AtomicFile::discard() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace scenelib
