// Large meshes split over the cores: how many threads a count of corners
// or triangles takes, and a loop over equal parts of it, one a thread.
// Internal to the library.
#pragma once

#include <cstdint>
#include <exception>
#include <thread>

namespace scenelib {

// At most this many parts, whatever the environment asks.
constexpr unsigned most_threads = 64;

// How many threads a mesh of count corners (or triangles) is split over:
// one below 2^19; from there on one for every 2^17, up to the number the
// environment's SCENELIB_THREADS gives (1 for one thread) or else the
// cores, at most 8.  set_mesh_threads(n) makes it n for any count on the
// calling thread (tests compare the two ways); 0 restores the rule.
unsigned mesh_threads(std::uint64_t count);
void set_mesh_threads(unsigned threads);
// How many threads a shape's Mesh of count corners is made on: one below
// 2^15 (a thread takes longer to start than such a Mesh to make), 3 from
// there (its three arrays are sized each on a thread of its own, which
// spreads the faulting in of their pages), and one more for every 2^16
// beyond, up to the limit of mesh_threads; set_mesh_threads holds here
// too.
unsigned generation_threads(std::uint64_t corners);

// Where part c of chunks equal parts of [0, count) begins.
inline std::uint64_t part_begin(std::uint64_t count, unsigned chunks, unsigned c) {
    return count / chunks * c + count % chunks * c / chunks;
}

// work(chunk, begin, end) for each of chunks (at most most_threads) equal
// parts of [0, count), the first on the calling thread and each other on a
// thread of its own.  A thread that cannot be started leaves its part to
// the calling thread: the parts are the same either way, and so are the
// bytes.
template <class Work>
void split_over_threads(unsigned chunks, std::uint64_t count, const Work& work) {
    const auto bound = [&](unsigned c) { return part_begin(count, chunks, c); };
    std::thread threads[most_threads];
    for (unsigned c = 1; c < chunks; ++c) {
        try {
            threads[c] = std::thread(work, c, bound(c), bound(c + 1));
        } catch (const std::exception&) {
            // Not joinable: its part is done below.
        }
    }
    work(0u, bound(0), bound(1));
    for (unsigned c = 1; c < chunks; ++c) {
        if (threads[c].joinable())
            threads[c].join();
        else
            work(c, bound(c), bound(c + 1));
    }
}

}  // namespace scenelib
