// polyray SCENE: reads a Polyray scene as our library writes it and renders
// it to "out.tga" in the working directory.
//
// Any failure prints one line on standard error and ends with status 1, and
// leaves no out.tga behind: not a partial one, and not the image of an
// earlier run that a caller could take for this scene's.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "render.h"
#include "scene_reader.h"
#include "targa.h"

namespace {

constexpr const char* output_name = "out.tga";
constexpr std::size_t max_scene_bytes = std::size_t{256} << 20;

[[noreturn]] void fail(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    ::unlink(output_name);
    std::exit(1);
}

std::string read_file(const char* path) {
    std::FILE* in = std::fopen(path, "rb");
    if (!in) fail(std::string("polyray: cannot read ") + path + ": " + std::strerror(errno));
    std::string text;
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        if (text.size() + got > max_scene_bytes) {
            std::fclose(in);
            fail(std::string("polyray: ") + path + " is larger than the limit of " +
                 std::to_string(max_scene_bytes >> 20) + " MiB");
        }
        text.append(chunk, got);
    }
    const bool failed = std::ferror(in) != 0;
    const int error = errno;
    std::fclose(in);
    if (failed) fail(std::string("polyray: cannot read ") + path + ": " + std::strerror(error));
    return text;
}

// The image goes to a temporary file beside out.tga that is renamed into
// place only when complete.
void write_output(const polyray::Image& image) {
    char temp_name[] = "out.tga.XXXXXX";
    const int fd = ::mkstemp(temp_name);
    if (fd < 0)
        fail(std::string("polyray: cannot write ") + output_name + ": " + std::strerror(errno));
    // mkstemp makes the file private to us; give it the mode any new file
    // of ours would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    std::FILE* out = ::fdopen(fd, "wb");
    if (!out) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp_name);
        fail(std::string("polyray: cannot write ") + output_name + ": " + std::strerror(error));
    }
    const bool written = polyray::write_targa(out, image);
    int error = errno;
    const bool closed = std::fclose(out) == 0;
    if (written && !closed) error = errno;
    if (!written || !closed) {
        ::unlink(temp_name);
        fail(std::string("polyray: cannot write ") + output_name + ": " + std::strerror(error));
    }
    if (std::rename(temp_name, output_name) != 0) {
        error = errno;
        ::unlink(temp_name);
        fail(std::string("polyray: cannot write ") + output_name + ": " + std::strerror(error));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr,
                     "usage: polyray SCENE (renders the Polyray scene file SCENE to out.tga)\n");
        return 1;
    }
    try {
        const std::string text = read_file(argv[1]);
        const polyray::ReadResult result = polyray::read_scene(text, argv[1]);
        if (!result.ok()) fail(result.error);
        write_output(polyray::render(result.scene));
    } catch (const std::bad_alloc&) {
        fail("polyray: out of memory");
    }
    return 0;
}
