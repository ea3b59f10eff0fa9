// Interrupting a stand-in while it writes its output: the program runs in
// a scratch directory watched with inotify; as soon as bytes reach a file
// whose name starts with the temporary file's prefix, the program is
// stopped, and, if that file is still there, sent the signal and let go on.
// Should the program have finished the file before the stop arrived, the
// run is tried again in a fresh directory, up to five times.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "support/streams.h"

namespace platformtest {

struct InterruptedRun {
    // The signal came while the temporary file was being written; false when
    // the program had finished the file before it could be stopped.
    bool caught_writing = false;
    int ended_by = 0;               // the signal that ended the program, or 0
    int status = -1;                // its exit status when it exited
    std::string err;                // standard error
    std::vector<std::string> left;  // the directory's entries afterwards, sorted
};

// One run in `dir`.  With `ignored` the program starts with `signal`
// ignored, as under nohup.
inline InterruptedRun interrupt_once(const std::filesystem::path& dir, const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& temp_prefix, int signal, bool ignored) {
    InterruptedRun run;
    const int watch = ::inotify_init1(IN_CLOEXEC);
    std::FILE* err = std::tmpfile();
    if (watch < 0 || !err || ::inotify_add_watch(watch, dir.c_str(), IN_MODIFY) < 0) std::abort();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        ::dup2(::fileno(err), 2);
        ::dup2(::open("/dev/null", O_WRONLY), 1);
        if (ignored) ::signal(signal, SIG_IGN);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    if (pid < 0) std::abort();

    int raw = 0;
    bool ended = false;
    std::filesystem::path temp;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (temp.empty() && !ended) {
        if (std::chrono::steady_clock::now() > give_up) ::kill(pid, SIGKILL);
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 20) <= 0) {
            ended = ::waitpid(pid, &raw, WNOHANG) == pid;
            continue;
        }
        alignas(inotify_event) char events[4096];
        const ssize_t got = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            if (e->len > 0 && std::strncmp(e->name, temp_prefix.c_str(), temp_prefix.size()) == 0) {
                ::kill(pid, SIGSTOP);
                temp = dir / e->name;
                break;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    if (!ended) {
        // Stopped, or ended before the stop arrived.
        ended = ::waitpid(pid, &raw, WUNTRACED) == pid && !WIFSTOPPED(raw);
        if (!ended) {
            run.caught_writing = std::filesystem::exists(temp);
            if (run.caught_writing) ::kill(pid, signal);
            ::kill(pid, SIGCONT);
            ::waitpid(pid, &raw, 0);
        }
    }
    ::close(watch);
    if (WIFSIGNALED(raw)) run.ended_by = WTERMSIG(raw);
    if (WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    run.err = scenetest::read_all(err);
    std::fclose(err);
    return run;
}

// `prepare` puts the program's input into each fresh directory.
inline InterruptedRun interrupt_while_writing(const std::function<void(const ScratchDir&)>& prepare,
                                              const std::string& program,
                                              const std::vector<std::string>& args,
                                              const std::string& temp_prefix, int signal,
                                              bool ignored = false) {
    InterruptedRun run;
    for (int attempt = 0; attempt < 5 && !run.caught_writing; ++attempt) {
        ScratchDir dir;
        prepare(dir);
        run = interrupt_once(dir.path(), program, args, temp_prefix, signal, ignored);
        run.left = dir.entries();
    }
    return run;
}

}  // namespace platformtest
