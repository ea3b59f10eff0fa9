// superq: renders the 60 frames of the superquadric animation with the
// outside programs polyray, ren and dta, run in the working directory.
//
// Every frame rewrites "superq.pi"; a scene file that cannot be opened or
// written ends the run at once with status 1, before that frame's commands.
// A command that fails is reported and the run goes on; the status is 1
// when any command failed, 0 otherwise.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/frame.h"

namespace {

const char* const scene_file = "superq.pi";

// The "frame N of M" line on a terminal, rewritten in place.  Messages
// first end it so that they stand on lines of their own.
class Progress {
public:
    Progress() : shown_(isatty(STDERR_FILENO) != 0) {}
    void frame(int number, int count) {
        if (!shown_) return;
        std::fprintf(stderr, "\rframe %d of %d", number, count);
        std::fflush(stderr);
        open_ = true;
    }
    void end_line() {
        if (!open_) return;
        std::fputc('\n', stderr);
        open_ = false;
    }

private:
    bool shown_;
    bool open_ = false;
};

Progress progress;

// Runs one command line to completion; false, with a line on standard
// error, when it could not be run or did not end with status 0.
bool run(const char* command) {
    const int status = std::system(command);
    if (status == 0) return true;
    progress.end_line();
    if (status == -1) {
        std::fprintf(stderr, "superq: could not run \"%s\": %s\n", command, std::strerror(errno));
    } else if (WIFEXITED(status)) {
        std::fprintf(stderr, "superq: \"%s\" failed with status %d\n", command,
                     WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "superq: \"%s\" was ended by signal %d\n", command, WTERMSIG(status));
    } else {
        std::fprintf(stderr, "superq: \"%s\" failed with status %d\n", command, status);
    }
    return false;
}

// The frame's scene, complete and closed, or the end of the run.
void write_scene_file(double lat_exponent, double lon_exponent) {
    const char* failed_step = nullptr;
    const int error = write_frame_file(scene_file, lat_exponent, lon_exponent, &failed_step);
    if (error == 0) return;
    progress.end_line();
    std::fprintf(stderr, "superq: cannot %s %s: %s\n", failed_step, scene_file,
                 std::strerror(error));
    std::exit(1);
}

}  // namespace

int main() {
    const int n = 10;
    const int frames = 6 * n;
    bool all_ran = true;
    for (int k = 0; k < 6; ++k) {
        for (int i = 0; i < n; ++i) {
            const int frame = k * n + i;
            progress.frame(frame + 1, frames);
            double lat = 0.0, lon = 0.0;
            frame_exponents(k, i, n, &lat, &lon);
            write_scene_file(lat, lon);
            all_ran = run("polyray superq.pi") && all_ran;
            char rename[64];
            std::snprintf(rename, sizeof rename, "ren out.tga out%03d.tga", frame);
            all_ran = run(rename) && all_ran;
        }
    }
    progress.end_line();
    all_ran = run("dta out*.tga") && all_ran;
    return all_ran ? 0 : 1;
}
