// polyray [-t N] SCENE: reads a Polyray scene as our library writes it and
// renders it to "out.tga" in the working directory, on N threads (one per
// hardware thread unless told).
//
// Any failure with the scene or the image prints one line on standard error
// and ends with status 1, and leaves no out.tga behind: not a partial one,
// and not the image of an earlier run that a caller could take for this
// scene's.  A usage error changes no file.  An interrupt while the image is
// written removes the temporary file it went to (see pending_file.h).

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "help.h"
#include "help_text.h"
#include "pending_file.h"
#include "render.h"
#include "scene_reader.h"
#include "scene_text.h"
#include "targa.h"

namespace {

constexpr const char* output_name = "out.tga";
constexpr unsigned max_threads = 1024;
constexpr const char* usage =
    "usage: polyray [-t N | --threads N] SCENE (renders the Polyray scene file SCENE to out.tga)\n";

[[noreturn]] void fail(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    ::unlink(output_name);
    std::exit(1);
}

// The limits that this machine's memory sets on a scene.
polyray::Limits memory_limits() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return polyray::Limits{};
    return polyray::limits_for_memory(static_cast<std::uint64_t>(pages) *
                                      static_cast<std::uint64_t>(page));
}

// Writes out.tga through a temporary file; returns 0 or the errno of the
// failure, the temporary file then removed.
int write_output(const polyray::Image& image) {
    standin::PendingFile file(output_name);
    if (file.fd() < 0) return file.error();
    std::FILE* out = ::fdopen(file.fd(), "wb");
    if (!out) {
        const int error = errno;
        ::close(file.fd());
        return error;
    }
    const bool written = polyray::write_targa(out, image);
    int error = errno;
    const bool closed = std::fclose(out) == 0;
    if (written && !closed) error = errno;
    if (!written || !closed) return error;
    return file.commit();
}

// "row N of M" on a terminal for a render that has taken more than a
// second, rewritten in place at most ten times a second.
class Progress {
public:
    Progress() : shown_(isatty(STDERR_FILENO) != 0), start_(Clock::now()), last_(start_) {}
    // The line ends showing how far the render got.
    ~Progress() {
        if (open_) std::fprintf(stderr, "\rrow %d of %d\n", done_, count_);
    }
    void rows(int done, int count) {
        done_ = done, count_ = count;
        if (!shown_) return;
        const auto now = Clock::now();
        if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(100))
            return;
        last_ = now;
        std::fprintf(stderr, "\rrow %d of %d", done, count);
        std::fflush(stderr);
        open_ = true;
    }

private:
    using Clock = std::chrono::steady_clock;
    bool shown_;
    bool open_ = false;
    int done_ = 0, count_ = 0;
    Clock::time_point start_, last_;
};

struct Arguments {
    const char* scene = nullptr;
    unsigned threads = 0;
};

// False for anything but one scene name and at most one thread count.
bool parse_arguments(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-t" || arg == "--threads") {
            if (++i == argc || args.threads != 0) return false;
            char* end = nullptr;
            errno = 0;
            const unsigned long n = std::strtoul(argv[i], &end, 10);
            if (argv[i][0] < '0' || argv[i][0] > '9' || *end != '\0' || errno != 0 || n < 1 ||
                n > max_threads) {
                std::fprintf(stderr,
                             "polyray: the thread count '%s' is not a number from 1 to %u\n",
                             argv[i], max_threads);
                std::exit(1);
            }
            args.threads = static_cast<unsigned>(n);
        } else if (args.scene == nullptr && !arg.empty() && arg[0] != '-') {
            args.scene = argv[i];
        } else {
            return false;
        }
    }
    return args.scene != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (standin::asks_for_help(argc, argv))
        return standin::print_help("polyray", standin::polyray_help);
    Arguments args;
    if (!parse_arguments(argc, argv, args)) {
        std::fputs(usage, stderr);
        return 1;
    }
    try {
        polyray::SceneText text(args.scene, output_name);
        const polyray::ReadResult result =
            polyray::read_scene(text.text(), args.scene, memory_limits(),
                                [&](std::size_t offset) { text.done_with(offset); });
        if (!result.ok()) fail(result.error);
        text.done_with(text.text().size());
        polyray::RenderOptions options;
        options.threads = args.threads;
        polyray::Image image;
        {
            Progress progress;
            options.progress = [&](int done, int count) { progress.rows(done, count); };
            image = polyray::render(result.scene, options);
        }
        if (const int error = write_output(image))
            fail(std::string("polyray: cannot write ") + output_name + ": " + std::strerror(error));
    } catch (const polyray::SceneTextError& error) {
        fail(error.message);
    } catch (const std::bad_alloc&) {
        fail("polyray: out of memory");
    }
    return 0;
}
