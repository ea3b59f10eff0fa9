// number_format_check: the long run of the check that format_g6 writes what
// printf("%g") writes, too long for the tests (tests/scenelib/
// number_format_test.cpp runs a few million of the same values):
//   - 50 million random bit patterns: every exponent equally often,
//     subnormals, infinities and NaNs included;
//   - every six-digit rounding tie of every decade where the nearest double
//     to the tie is exact to construct (1e-16 to 1e28), with the doubles one
//     ulp either side;
//   - at every decimal exponent of the doubles, 2000 ties chosen at random,
//     read by strtod (correctly rounded), with their neighbours.
// The work is split over the machine's threads.  Prints one line; on a
// difference it prints the first few and ends with status 1.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/g6_cases.h"

namespace {

constexpr long random_values = 50000000;
constexpr int ties_per_exponent = 2000;

std::atomic<long> checked{0};
std::atomic<long> differences{0};
std::mutex report_lock;

void check(double value) {
    const std::string expected = g6cases::printf_text(value);
    const std::string got = g6cases::g6_text(value);
    if (got == expected) return;
    if (differences.fetch_add(1) < 10) {
        const std::lock_guard<std::mutex> lock(report_lock);
        std::printf("number_format_check: %a: printf writes \"%s\", format_g6 \"%s\"\n", value,
                    expected.c_str(), got.c_str());
    }
}

void check_with_neighbours(double value) {
    const double inf = std::numeric_limits<double>::infinity();
    check(value);
    check(std::nextafter(value, -inf));
    check(std::nextafter(value, inf));
}

// One slice of the work; slice counts from 0 to slices - 1.
void run_slice(int slice, int slices) {
    long count = 0;
    std::mt19937_64 random(static_cast<std::uint64_t>(slice) + 1);
    for (long i = slice; i < random_values; i += slices) {
        const std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        check(value);
        ++count;
    }
    for (int x = g6cases::min_tie_exponent; x <= g6cases::max_tie_exponent; ++x)
        for (std::uint32_t n = 100000 + static_cast<std::uint32_t>(slice); n < 1000000;
             n += static_cast<std::uint32_t>(slices)) {
            check_with_neighbours(g6cases::nearest_tie(n, x));
            count += 3;
        }
    std::uniform_int_distribution<std::uint32_t> six_digits(100000, 999999);
    for (int x = -324; x <= 308; ++x) {
        if ((x - -324) % slices != slice) continue;
        for (int i = 0; i < ties_per_exponent; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "%u5e%d", six_digits(random), x - 6);
            const double tie = std::strtod(text, nullptr);
            check_with_neighbours(tie);
            check_with_neighbours(-tie);
            count += 6;
        }
    }
    checked += count;
}

}  // namespace

int main() {
    const int slices = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (int slice = 0; slice < slices; ++slice) threads.emplace_back(run_slice, slice, slices);
    for (std::thread& thread : threads) thread.join();
    if (differences > 0) {
        std::printf("number_format_check: %ld of %ld values differ from printf's %%g\n",
                    differences.load(), checked.load());
        return 1;
    }
    std::printf("number_format_check: %ld values, all written as printf's %%g writes them\n",
                checked.load());
    return 0;
}
