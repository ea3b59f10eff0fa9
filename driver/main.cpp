// superq: renders the 60 frames of the superquadric animation with the
// outside programs polyray, ren and dta, run in the working directory.
//
// Every frame rewrites "superq.pi"; a scene file that cannot be opened or
// written ends the run at once with status 1, before that frame's commands.
// A command that fails is reported and the run goes on; the status is 1
// when any command failed, 0 otherwise.  Two failures end the run at once:
// a program that is not on PATH (status 1, with one line of superq's before
// the shell is asked to run it), and an interrupt (Ctrl-C or SIGQUIT), after
// which superq ends by that same signal, as make and the shells do, so that
// whoever started it stops too.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/frame.h"
#include "driver/help.h"

namespace {

const char* const scene_file = "superq.pi";

using superq::help;
using superq::usage;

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

// The interrupt that reached superq itself, 0 for none.  While a command
// runs, std::system ignores SIGINT and SIGQUIT here, and the command's own
// end tells of them instead.
volatile std::sig_atomic_t interrupt_signal = 0;

void note_interrupt(int signal) { interrupt_signal = signal; }

void note_interrupts() {
    const int interrupts[] = {SIGINT, SIGQUIT};
    for (const int signal : interrupts) {
        struct sigaction action = {};
        sigaction(signal, nullptr, &action);
        // Started with the signal ignored (in the background of a shell
        // without job control), superq keeps ignoring it, as shells do.
        if (action.sa_handler == SIG_IGN) continue;
        action = {};
        action.sa_handler = note_interrupt;
        sigemptyset(&action.sa_mask);
        // A scene write the signal meets goes on, so the file is whole
        // when the run ends.
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

[[noreturn]] void end_by_signal(int signal) {
    progress.end_line();
    std::fputs("superq: interrupted\n", stderr);
    std::signal(signal, SIG_DFL);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, signal);
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);  // not reached: the default action ends the process
}

void stop_if_interrupted() {
    if (interrupt_signal != 0) end_by_signal(interrupt_signal);
}

bool is_interrupt(int status) {
    return status != -1 && WIFSIGNALED(status) &&
           (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT);
}

// Whether the shell will find the program `name` as it looks for one: a
// name with a slash as it stands, any other in the directories of PATH in
// turn, an empty entry meaning the working directory.  Without PATH the
// shell's own default list decides, so the command is left to it.
bool on_path(const std::string& name) {
    const auto is_file = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    };
    if (name.find('/') != std::string::npos) return is_file(name);
    const char* path = std::getenv("PATH");
    if (path == nullptr) return true;
    for (const char* entry = path;; ++entry) {
        const std::size_t length = std::strcspn(entry, ":");
        const std::string directory(entry, length);
        if (is_file((directory.empty() ? "." : directory) + "/" + name)) return true;
        entry += length;
        if (*entry == '\0') return false;
    }
}

// Every later frame would fail the same way.
[[noreturn]] void end_for_missing(const std::string& program) {
    progress.end_line();
    std::fprintf(stderr, "superq: cannot find %s on PATH; make run provides it\n", program.c_str());
    std::exit(1);
}

// Runs one command line to completion; false, with a line on standard
// error, when it could not be run or did not end with status 0.  An
// interrupt or a program that cannot be found ends the run here; the
// program, the command line's first word, is looked for before the shell
// runs it, so that the user reads one line about it and not the shell's too.
bool run(const char* command) {
    stop_if_interrupted();
    const std::string program(command, std::strcspn(command, " "));
    if (!on_path(program)) end_for_missing(program);
    const int status = std::system(command);
    if (is_interrupt(status)) end_by_signal(WTERMSIG(status));
    stop_if_interrupted();
    if (status == 0) return true;
    progress.end_line();
    if (status == -1) {
        std::fprintf(stderr, "superq: could not run \"%s\": %s\n", command, std::strerror(errno));
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        // The shell found no program after all (PATH unset, or a script
        // whose interpreter is missing) and has said so.
        end_for_missing(program);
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

bool is_help(const char* argument) {
    return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0;
}

int show_help() {
    std::printf("%s\n%s", usage, help);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "superq: cannot write the help: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && is_help(argv[1])) return show_help();
    if (argc > 1) {
        const char* unexpected = is_help(argv[1]) ? argv[2] : argv[1];
        std::fprintf(stderr, "superq: unexpected argument \"%s\" (%s)\n", unexpected, usage);
        return 2;
    }
    note_interrupts();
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
