/*
 * Turns a scene into pixels by running a browser against a short-lived local server.
 * draw_in_browser writes the scene to a scratch folder, starts PageServer, launches Chromium on a
 * URL that carries the picture's size and the report address, then polls until a report, the
 * browser's exit or the deadline ends the wait. The server's threads and the drawing thread meet
 * in one Report, guarded by a mutex and signalled through a condition variable. The server must be
 * listening before the URL is built, since its port is part of that URL. missing_reader is the
 * check to make first, because draw_in_browser itself does not test that a browser was found.
 */
#include "examples/browser/browser.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/programs.h"

namespace browsertest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The readers compile their shaders (X_ITE also fetches its components) on
// the first scene; in software WebGL that takes a few seconds, under a
// sanitizer longer.
constexpr auto drawing_time = std::chrono::seconds(90);

// An empty SCENELIB_CHROMIUM counts as unset. A value that is set is returned as it stands,
// without a search of PATH, so it has to be a path to the program.
std::string chromium_path() {
    const char* setting = std::getenv("SCENELIB_CHROMIUM");
    if (setting && *setting) return setting;
    return demotest::find_on_path("chromium");
}

// ---- a server for one page -----------------------------------------------

struct Report {
    // Tells "nothing posted yet" from a report that was posted with an empty body. Once it is
    // true, either error or the size and pixels have been filled in, not both.
    bool arrived = false;
    std::string error;  // the page's reason when it could not draw
    int width = 0, height = 0;
    std::string rgba;
};

// A single send may take only part of a large body, so the loop continues from the first unsent
// byte. False means that the connection failed before everything was handed over.
bool send_all(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // The browser may close a connection it no longer needs: that must
        // not end the test with SIGPIPE.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

const char* content_type(const fs::path& file) {
    // Extensions are compared exactly, case included: "view.html" matches, while "VIEW.HTML" falls
    // through to the general binary type.
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        // Browsers compile WebAssembly as it streams in only with its own type.
        {".wasm", "application/wasm"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".woff2", "font/woff2"},
        {".json", "application/json"},
        {".x3dv", "model/x3d+vrml"},
        {".glb", "model/gltf-binary"},
    };
    const std::string extension = file.extension().string();
    for (const auto& [ext, type] : types)
        if (extension == ext) return type;
    return "application/octet-stream";
}

// Finds key in a query such as "width=640&height=480". For "height" the first pair ends at 9 and
// does not match, the search resumes at 10, and "480" is returned. Values are not percent-decoded,
// and a missing key gives the same "" as an empty value.
std::string query_value(const std::string& query, const std::string& key) {
    std::size_t at = 0;
    while (at < query.size()) {
        std::size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(at, end - at);
        // Comparing with the "=" included keeps a key from matching a longer one that merely
        // starts with it.
        if (pair.compare(0, key.size() + 1, key + "=") == 0) return pair.substr(key.size() + 1);
        at = end + 1;
    }
    return "";
}

// Serves files from its folders (the first that has the file wins) and
// takes the page's report at /report.  Every answer closes its connection,
// so each connection carries one request and has a thread of its own.
class PageServer {
public:
    explicit PageServer(std::vector<fs::path> roots) : roots_(std::move(roots)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port; getsockname below reads back which one it
        // was.
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 64) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            // A failed server has no thread and keeps port 0, so callers must look at failure()
            // before they use port().
            failure_ = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
            return;
        }
        port_ = ntohs(address.sin_port);
        // Started last, when the listener and port are settled: the thread uses this object from
        // its first step.
        acceptor_ = std::thread([this] { accept_connections(); });
    }

    // The order matters. The flag makes the threads leave their loops, the join waits for the
    // acceptor, which has itself joined every connection thread, and only then is the listener
    // closed, when no thread can still be polling it.
    ~PageServer() {
        stopping_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        if (listener_ >= 0) ::close(listener_);
    }

    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    const std::string& failure() const { return failure_; }
    int port() const { return port_; }

    // Waits at most `slice` for the report; true once it is there.
    bool wait_for_report(std::chrono::milliseconds slice, Report* report) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers a report that came before the wait began as well as spurious
        // wakeups. When the time runs out, *report is left untouched.
        arrived_.wait_for(lock, slice, [this] { return report_.arrived; });
        if (!report_.arrived) return false;
        *report = report_;
        return true;
    }

private:
    void accept_connections() {
        std::vector<std::thread> connections;
        // The poll below lasts at most 50 ms, so a stop request is noticed soon even if no
        // connection comes. Finished connection threads stay in the vector until the joins at the
        // end.
        while (!stopping_) {
            pollfd waiting = {listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            connections.emplace_back([this, fd] {
                serve(fd);
                ::close(fd);
            });
        }
        for (std::thread& c : connections) c.join();
    }

    // Reads until `done` says the bytes are complete; false when the
    // connection closes, the server stops or ten seconds pass first.
    template <typename Done>
    bool read_until(int fd, std::string* bytes, Done done) {
        // The limit applies to each call, so a request's head and its body get ten seconds each.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        char buffer[65536];
        // Tested before the first recv, because the bytes wanted may already have arrived with an
        // earlier read.
        while (!done(*bytes)) {
            if (stopping_ || Clock::now() > deadline) return false;
            pollfd waiting = {fd, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes->append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    void serve(int fd) {
        std::string bytes;
        if (!read_until(fd, &bytes, [](const std::string& b) {
                return b.find("\r\n\r\n") != std::string::npos;
            }))
            return;
        // Offset of the first byte after the blank line. The read may have gone past it, so bytes
        // can already hold part of the body.
        const std::size_t body_at = bytes.find("\r\n\r\n") + 4;
        const std::string head = bytes.substr(0, body_at);
        // For "GET /view.html?scene=a HTTP/1.1" the method is "GET", the target starts at 4, the
        // "?" is at 10 within it, the path is "/view.html" and the query "scene=a".
        const std::string method = head.substr(0, head.find(' '));
        const std::size_t target_at = method.size() + 1;
        const std::string target = head.substr(target_at, head.find(' ', target_at) - target_at);
        const std::size_t query_at = target.find('?');
        const std::string path = target.substr(0, query_at);
        const std::string query = query_at == std::string::npos ? "" : target.substr(query_at + 1);

        if (method == "POST" && path == "/report") {
            // Stays 0 without a length header, and the body is then taken as empty. The leading
            // line break in each name ties the match to the start of a header line.
            std::size_t length = 0;
            for (const char* name : {"\r\nContent-Length:", "\r\ncontent-length:"}) {
                const std::size_t at = head.find(name);
                if (at != std::string::npos)
                    length = std::strtoul(head.c_str() + at + std::strlen(name), nullptr, 10);
            }
            if (!read_until(fd, &bytes,
                            [&](const std::string& b) { return b.size() >= body_at + length; }))
                return;
            take_report(query, bytes.substr(body_at, length));
            send_all(fd, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
            return;
        }
        if (method == "GET" && path.find("..") == std::string::npos) {
            for (const fs::path& root : roots_) {
                const fs::path file = root / path.substr(1);
                std::error_code error;
                // The error_code form returns false for a missing file instead of throwing, and
                // the next folder is tried.
                if (path.size() < 2 || !fs::is_regular_file(file, error)) continue;
                const std::string body = platformtest::read_file(file);
                send_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(content_type(file)) +
                                 "\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body);
                return;
            }
        }
        send_all(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }

    // Only the first report counts; later ones are dropped, so what the waiting thread copies
    // cannot change afterwards. A non-empty "error" in the query makes the body the reason text;
    // otherwise the body is the pixels.
    void take_report(const std::string& query, std::string body) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (report_.arrived) return;
        report_.arrived = true;
        if (!query_value(query, "error").empty()) {
            report_.error = std::move(body);
        } else {
            // A missing or non-numeric size becomes 0, which draw_in_browser turns into an error.
            report_.width = std::atoi(query_value(query, "width").c_str());
            report_.height = std::atoi(query_value(query, "height").c_str());
            report_.rgba = std::move(body);
        }
        arrived_.notify_all();
    }

    std::vector<fs::path> roots_;
    int listener_ = -1;
    int port_ = 0;
    std::string failure_;
    // Atomic because the acceptor and connection threads read it without taking the mutex.
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    // Guards report_ alone. The folders, listener and port are set before the acceptor starts and
    // stay unchanged while threads run.
    std::mutex mutex_;
    std::condition_variable arrived_;
    Report report_;
};

// ---- Chromium ------------------------------------------------------------

// Starts Chromium on url in a process group of its own, so that the
// browser and every helper process it starts can be ended together.
pid_t start_chromium(const std::string& chromium, const fs::path& home, const std::string& url,
                     int width, int height) {
    std::vector<std::string> args = {
        chromium,
        "--headless",
        "--disable-gpu",
        // No connections beyond the page's own: the network is closed here,
        // and a test must not depend on it anyway.
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--user-data-dir=" + (home / "profile").string(),
        // WebGL in software: without a GPU these give the page a context.
        "--use-gl=angle",
        "--use-angle=swiftshader",
        "--enable-unsafe-swiftshader",
        "--force-device-scale-factor=1",
        "--hide-scrollbars",
        "--window-size=" + std::to_string(width) + "," + std::to_string(height),
    };
    // Chromium refuses to start as root with its sandbox on.
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back(url);

    // The browser's caches and settings stay in the scratch directory.  The
    // environment is made before the fork: between fork and exec a process
    // with threads may only make async-signal-safe calls.
    std::vector<std::string> env;
    // The three names are set here and skipped in the copy below, so each occurs once in the new
    // environment.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.push_back(std::string(name) + "=" + home.string());
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "HOME" && name != "XDG_CONFIG_HOME" && name != "XDG_CACHE_HOME")
            env.push_back(entry);
    }
    const std::string log = (home / "chromium.log").string();
    std::vector<char*> argv, envp;
    // These pointers borrow the strings' own storage, so args and env must not change from here
    // until the exec.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // If the exec fails, the child exits with 127, and the caller sees that as a browser that
    // ended early. Only a failed fork gives a negative result.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        // Both output streams go to the file that log_tail quotes in error messages. If it cannot
        // be opened, the child keeps the inherited streams.
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // Parent and child both set the group, so it exists whichever runs first and a later kill of
    // -pid finds it.
    if (pid > 0) ::setpgid(pid, pid);
    return pid;
}

// A negative pid addresses the whole group. The browser gets five seconds to finish after SIGTERM,
// then SIGKILL and a blocking wait that reaps it.
void end_process_group(pid_t pid) {
    ::kill(-pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    // Zero means still running; the pid once reaped, or -1 on an error, ends the loop.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Helpers that outlive the browser process itself.
    ::kill(-pid, SIGKILL);
}

std::string log_tail(const fs::path& log) {
    const std::string text = platformtest::read_file(log);
    const std::size_t keep = 3000;
    return text.size() > keep ? "..." + text.substr(text.size() - keep) : text;
}

}  // namespace

std::string missing_reader(const Page& page) {
    const char* setting = std::getenv("SCENELIB_CHROMIUM");
    const std::string chromium = chromium_path();
    // Checked first, so that a wrong setting is reported as such and not as a missing package.
    if (setting && *setting && ::access(setting, X_OK) != 0)
        return std::string("SCENELIB_CHROMIUM names ") + setting + ", which is not a program";
    if (chromium.empty())
        return "chromium is not on PATH: install the Debian package chromium, or name the browser "
               "in SCENELIB_CHROMIUM";
    if (!fs::is_regular_file(page.dir / page.reader_file))
        return page.reader + " is not installed beside " + (page.dir / "view.html").string() +
               ": run npm ci in that folder (make check does)";
    return "";
}

BrowserPicture draw_in_browser(const Page& page, const std::string& scene, int width, int height) {
    BrowserPicture result;
    // Declared before the server, so it is destroyed after it: the server's threads have been
    // joined before the scratch folder's object goes.
    platformtest::ScratchDir dir;
    fs::create_directories(dir / "site");
    platformtest::write_file(dir / "site" / page.scene_name, scene);

    // The scratch folder comes first, so the scene written there wins over a file of the same name
    // in the page's folder.
    PageServer server({dir / "site", page.dir});
    if (!server.failure().empty()) {
        result.error = server.failure();
        return result;
    }
    // The scene's name enters the query unescaped, so it must have no characters with a meaning in
    // a URL, such as "&" or "#".
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) +
                            "/view.html?scene=" + page.scene_name +
                            "&width=" + std::to_string(width) +
                            "&height=" + std::to_string(height) + "&report=/report";
    const pid_t pid = start_chromium(chromium_path(), dir.path(), url, width, height);
    if (pid < 0) {
        result.error = std::string("cannot start chromium: ") + std::strerror(errno);
        return result;
    }

    Report report;
    bool exited = false;
    const auto deadline = Clock::now() + drawing_time;
    // Each round waits up to 100 ms for the report, then checks whether the browser has exited,
    // then the deadline.
    while (!server.wait_for_report(std::chrono::milliseconds(100), &report)) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        if (Clock::now() > deadline) break;
    }
    // After an exit seen above the pid has been reaped and may belong to another process, so it
    // must not be signalled.
    if (!exited) end_process_group(pid);

    if (!report.arrived) {
        result.error = std::string(exited ? "chromium ended before the page reported"
                                          : "the page reported nothing within the time allowed") +
                       "; chromium's log:\n" + log_tail(dir / "chromium.log");
    } else if (!report.error.empty()) {
        result.error = "the page could not draw the scene: " + report.error;
    } else if (report.width <= 0 || report.height <= 0 ||
               report.rgba.size() != static_cast<std::size_t>(report.width) * report.height * 4) {
        result.error = "the page reported " + std::to_string(report.rgba.size()) +
                       " bytes for a picture of " + std::to_string(report.width) + " by " +
                       std::to_string(report.height);
    } else {
        platformtest::Picture& image = result.image;
        image.width = report.width;
        image.height = report.height;
        image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
        // char may be signed: a channel of 200 could read as -56, and the cast restores 200.
        auto byte = [&](std::size_t k) { return static_cast<unsigned char>(report.rgba[k]); };
        // Four reported bytes make one pixel and the fourth, alpha, is dropped: pixel 2 takes
        // bytes 8, 9 and 10. The size check above keeps every index in range; 640 by 480 needs
        // exactly 1228800 bytes.
        for (std::size_t k = 0; k < image.pixels.size(); ++k)
            image.pixels[k] = {byte(4 * k), byte(4 * k + 1), byte(4 * k + 2)};
    }
    return result;
}

// The name is given without an extension. BROWSER_PICTURE_DIR is a macro, so the folder is fixed
// when the program is compiled.
fs::path keep_picture(const platformtest::Picture& picture, const std::string& name) {
    const fs::path file = fs::path(BROWSER_PICTURE_DIR) / (name + ".tga");
    platformtest::write_file(file, platformtest::targa_bytes(picture));
    return file;
}

}  // namespace browsertest
