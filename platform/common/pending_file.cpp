#include "pending_file.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace standin {
namespace {

constexpr int ending_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// What the handler reads: the name is complete before `temp_exists` is
// set, and both change only while the ending signals are blocked.
char temp_name[PATH_MAX];
volatile std::sig_atomic_t temp_exists = 0;

// Only async-signal-safe calls: unlink, then the signal's default action.
void remove_temp_and_end(int number) {
    if (temp_exists) ::unlink(temp_name);
    ::signal(number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, number);
    ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    ::raise(number);
    ::_exit(128 + number);  // not reached: the default action ends the process
}

sigset_t ending_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : ending_signals) sigaddset(&set, s);
    return set;
}

// Keeps the ending signals waiting while the file and the handler's record
// of it change together.
class SignalsHeld {
public:
    SignalsHeld() {
        const sigset_t set = ending_set();
        ::pthread_sigmask(SIG_BLOCK, &set, &before_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

// A signal the process was started with ignored (nohup, a background job
// of a shell without job control) stays ignored.
void handle_ending_signals() {
    struct sigaction action {};
    action.sa_handler = remove_temp_and_end;
    action.sa_mask = ending_set();
    for (const int s : ending_signals) {
        struct sigaction old {};
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            ::sigaction(s, &action, nullptr);
    }
}

}  // namespace

PendingFile::PendingFile(const std::string& path) {
    handle_ending_signals();
    const SignalsHeld held;
    file_ = std::make_unique<scenelib::AtomicFile>(path);
    const std::string& name = file_->temporary();
    if (file_->fd() < 0) {
        error_ = file_->error();
    } else if (name.size() >= sizeof temp_name) {
        // Longer than the name the handler can hold.
        ::close(file_->fd());
        file_->discard();
        error_ = ENAMETOOLONG;
    } else if (!name.empty()) {
        std::memcpy(temp_name, name.c_str(), name.size() + 1);
        temp_exists = 1;
    }
}

PendingFile::~PendingFile() {
    const SignalsHeld held;
    file_.reset();
    temp_exists = 0;
}

int PendingFile::commit() {
    const SignalsHeld held;
    const int error = file_->commit();
    temp_exists = 0;
    return error;
}

}  // namespace standin
