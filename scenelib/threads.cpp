// How many threads a large mesh takes.
#include "scenelib/internal/threads.h"

#include <cstdlib>
#include <thread>

namespace scenelib {

namespace {

constexpr unsigned most_default_threads = 8;
constexpr std::uint64_t thread_share = std::uint64_t{1} << 17;
constexpr std::uint64_t generation_share = std::uint64_t{1} << 13;

thread_local unsigned forced_threads = 0;

unsigned allowed_threads() {
    static const unsigned allowed = [] {
        const char* given = std::getenv("SCENELIB_THREADS");
        if (given != nullptr && *given != '\0') {
            char* end = nullptr;
            const unsigned long n = std::strtoul(given, &end, 10);
            if (*end == '\0' && n >= 1)
                return static_cast<unsigned>(n < most_threads ? n : most_threads);
        }
        const unsigned cores = std::thread::hardware_concurrency();
        return cores == 0 ? 1u : cores < most_default_threads ? cores : most_default_threads;
    }();
    return allowed;
}

// One thread for every share of count, none below four shares.
unsigned threads_for(std::uint64_t count, std::uint64_t share) {
    if (forced_threads > 0) return forced_threads;
    const std::uint64_t shares = count / share;
    if (shares < 4) return 1;
    const unsigned allowed = allowed_threads();
    return shares < allowed ? static_cast<unsigned>(shares) : allowed;
}

}  // namespace

unsigned mesh_threads(std::uint64_t count) { return threads_for(count, thread_share); }

unsigned generation_threads(std::uint64_t corners) {
    return threads_for(corners, generation_share);
}

void set_mesh_threads(unsigned threads) {
    forced_threads = threads < most_threads ? threads : most_threads;
}

}  // namespace scenelib
