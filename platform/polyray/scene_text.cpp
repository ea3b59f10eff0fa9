/*
 * Gives the scene reader one view of a file's bytes, either straight from a private mapping or
 * from a string filled by read. The constructor picks the route, and only the mapped one fills the
 * file-wide guard record and installs the SIGBUS handler. From then on a fault inside the mapping
 * ends the process from within the handler, while other SIGBUS signals go to the earlier
 * disposition. The destructor undoes both, and does nothing for a copied text.
 */
#include "scene_text.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace polyray {
namespace {

// What the fault handler needs about the one mapping it guards, all of it
// set before the handler is installed.
struct Guarded {
    std::uintptr_t begin = 0, end = 0;
    int fd = -1;
    off_t size = 0;
    const char* output = nullptr;
    const std::string* shrank = nullptr;
    const std::string* io_error = nullptr;
    struct sigaction previous {};
};
Guarded guarded;

void write_all(int fd, const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, text, size);
        // A write may be interrupted or take only part of the line, so the rest is retried; any
        // other failure gives up, as the handler has nowhere to report it.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Only what may be called in a signal handler: fstat, write, unlink, _exit.
void on_bus_error(int signal, siginfo_t* info, void*) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const bool sent = info->si_code <= 0;  // by kill or raise, not by a fault
    if (sent || at < guarded.begin || at >= guarded.end) {
        // Not a page of the scene: the signal does what it did before.  A
        // fault happens again on return; a signal that was sent is sent again.
        const int saved = errno;
        sigaction(SIGBUS, &guarded.previous, nullptr);
        // SIGBUS is blocked while its handler runs, so the raised signal stays pending until the
        // return and then meets the restored disposition.
        if (sent) raise(signal);
        errno = saved;
        return;
    }
    struct stat st {};
    // A file now smaller than when it was mapped explains the fault; otherwise the page could not
    // be read.
    const bool shrank = ::fstat(guarded.fd, &st) == 0 && st.st_size < guarded.size;
    const std::string& line = shrank ? *guarded.shrank : *guarded.io_error;
    write_all(STDERR_FILENO, line.data(), line.size());
    if (guarded.output) ::unlink(guarded.output);
    ::_exit(1);
}

}  // namespace

SceneText::SceneText(const char* path, const char* output) : path_(path) {
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) fail_reading(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail_reading(errno, fd);
    if (S_ISDIR(st.st_mode)) fail_reading(EISDIR, fd);
    // mmap refuses a length of zero, so an empty file takes the read path below and yields an
    // empty text.
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (at != MAP_FAILED) {
            const std::string start = std::string("polyray: cannot read ") + path + ": ";
            shrank_message_ = start + "the file shrank while it was read\n";
            io_error_message_ = start + std::strerror(EIO) + "\n";
            mapped_ = static_cast<char*>(at);
            mapped_fd_ = fd;
            text_ = {mapped_, size};
            guarded.begin = reinterpret_cast<std::uintptr_t>(mapped_);
            guarded.end = guarded.begin + size;
            guarded.fd = fd;
            guarded.size = st.st_size;
            // Only the pointer is kept, so the caller's string must outlive the mapping.
            guarded.output = output;
            guarded.shrank = &shrank_message_;
            guarded.io_error = &io_error_message_;
            struct sigaction action {};
            action.sa_sigaction = on_bus_error;
            action.sa_flags = SA_SIGINFO;
            sigemptyset(&action.sa_mask);
            sigaction(SIGBUS, &action, &guarded.previous);
            ::madvise(at, size, MADV_SEQUENTIAL);
            return;
        }
    }
    char chunk[65536];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0) copy_.append(chunk, got);
    if (got < 0) fail_reading(errno, fd);
    ::close(fd);
    // The view is taken after the last append, since growing the string can move its bytes.
    text_ = copy_;
}

SceneText::~SceneText() {
    if (!mapped_) return;
    // The handler goes first, while the record it reads is still filled in.
    sigaction(SIGBUS, &guarded.previous, nullptr);
    guarded = Guarded{};
    ::munmap(mapped_, text_.size());
    ::close(mapped_fd_);
}

void SceneText::done_with(std::size_t offset) {
    if (!mapped_) return;
    // Rounds down to a page start, which madvise requires: with 4096-byte pages, offset 10000
    // releases 8192 bytes and keeps the page still being read.
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    ::madvise(mapped_, offset / page * page, MADV_DONTNEED);
}

void SceneText::fail_reading(int error, int fd) {
    // A constructor that throws gets no destructor call, so the descriptor is closed here.
    if (fd >= 0) ::close(fd);
    throw SceneTextError{std::string("polyray: cannot read ") + path_ + ": " +
                         std::strerror(error)};
}

}  // namespace polyray
