// dta FRAME.tga...: assembles the frames, taken in name order, into the
// looping animation "out.gif" beside them.
//
// Any failure with the frames or the GIF prints one line on standard error
// and ends with status 1; the GIF is written to a temporary file and renamed
// into place only when it is complete, and an out.gif of an earlier run is
// removed so that it cannot be taken for this run's.  A usage error changes
// no file.  An interrupt while the GIF is written removes the temporary file
// (see pending_file.h).

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "gif_writer.h"
#include "help.h"
#include "help_text.h"
#include "pending_file.h"
#include "targa_reader.h"

namespace {

constexpr std::size_t max_frames = 10000;

struct Failure {
    std::string message;
};

std::string directory_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

dta::Frame load(const std::string& path) {
    dta::Frame frame;
    const std::string problem = dta::read_targa(path, frame);
    if (!problem.empty()) throw Failure{"dta: " + path + ": " + problem};
    return frame;
}

void assemble(const std::vector<std::string>& frames, const std::string& output) {
    const dta::Frame first = load(frames.front());

    standin::PendingFile file(output);
    if (file.fd() < 0)
        throw Failure{"dta: cannot write " + output + ": " + std::strerror(file.error())};
    try {
        dta::GifAnimation gif(file.fd(), first.width, first.height);
        gif.add(first);
        for (std::size_t i = 1; i < frames.size(); ++i) {
            const dta::Frame frame = load(frames[i]);
            if (frame.width != first.width || frame.height != first.height)
                throw Failure{"dta: " + frames[i] + " is " + std::to_string(frame.width) + " by " +
                              std::to_string(frame.height) + ", but " + frames.front() + " is " +
                              std::to_string(first.width) + " by " + std::to_string(first.height)};
            gif.add(frame);
        }
        gif.finish();
    } catch (const dta::GifError& e) {
        throw Failure{"dta: cannot write " + output + ": " + e.what()};
    }
    if (const int error = file.commit())
        throw Failure{"dta: cannot write " + output + ": " + std::strerror(error)};
}

constexpr const char* usage_line = "usage: dta FRAME.tga... (assembles the frames into out.gif)\n";

}  // namespace

int main(int argc, char** argv) {
    if (standin::asks_for_help(argc, argv)) return standin::print_help("dta", standin::dta_help);
    if (argc < 2) {
        std::fputs(usage_line, stderr);
        return 1;
    }
    std::vector<std::string> frames(argv + 1, argv + argc);
    std::sort(frames.begin(), frames.end());
    const std::string output = directory_of(frames.front()) + "out.gif";
    try {
        if (frames.size() > max_frames)
            throw Failure{"dta: " + std::to_string(frames.size()) +
                          " frames is beyond the limit of " + std::to_string(max_frames)};
        assemble(frames, output);
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s\n", f.message.c_str());
        ::unlink(output.c_str());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "dta: out of memory\n");
        ::unlink(output.c_str());
        return 1;
    }
    return 0;
}
