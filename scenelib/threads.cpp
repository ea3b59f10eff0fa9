// How many threads a large mesh takes.
#include "scenelib/internal/threads.h"

#include <cstdlib>
#include <thread>

namespace scenelib {

namespace {

constexpr unsigned most_default_threads = 8;
// Counts below four shares stay on one thread: 524,287 gives 1, 524,288 gives 4 if that many are
// allowed.
constexpr std::uint64_t thread_share = std::uint64_t{1} << 17;
// A shape's Mesh: 3 threads from this many corners, one more for every
// share beyond.
constexpr std::uint64_t generation_start = std::uint64_t{1} << 15;
constexpr std::uint64_t generation_share = std::uint64_t{1} << 16;

// Zero means no override. Being thread-local, an override reaches only calls made on the thread
// that set it.
thread_local unsigned forced_threads = 0;

// Worked out once, on the first call, so later changes to the environment have no effect. The
// default cap of 8 limits the core count alone; a value from the environment is held to
// most_threads instead.
unsigned allowed_threads() {
    static const unsigned allowed = [] {
        const char* given = std::getenv("SCENELIB_THREADS");
        if (given != nullptr && *given != '\0') {
            char* end = nullptr;
            const unsigned long n = std::strtoul(given, &end, 10);
            // Trailing characters or a zero, as in "4x" or "0", fall through to the core count.
            if (*end == '\0' && n >= 1)
                return static_cast<unsigned>(n < most_threads ? n : most_threads);
        }
        const unsigned cores = std::thread::hardware_concurrency();
        return cores == 0 ? 1u : cores < most_default_threads ? cores : most_default_threads;
    }();
    return allowed;
}

}  // namespace

unsigned mesh_threads(std::uint64_t count) {
    if (forced_threads > 0) return forced_threads;
    const std::uint64_t shares = count / thread_share;
    if (shares < 4) return 1;
    const unsigned allowed = allowed_threads();
    return shares < allowed ? static_cast<unsigned>(shares) : allowed;
}

unsigned generation_threads(std::uint64_t corners) {
    if (forced_threads > 0) return forced_threads;
    if (corners < generation_start) return 1;
    // For example, 98,304 corners are one full share past the start and want 4 threads.
    const std::uint64_t wanted = 3 + (corners - generation_start) / generation_share;
    const unsigned allowed = allowed_threads();
    return wanted < allowed ? static_cast<unsigned>(wanted) : allowed;
}

// Passing 0 restores the automatic choice.
void set_mesh_threads(unsigned threads) {
    forced_threads = threads < most_threads ? threads : most_threads;
}

}  // namespace scenelib
