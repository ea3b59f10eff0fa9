// number_format_bench: what one "%g" costs, format_g6 against
// std::to_chars (general, 6), snprintf("%g") and the shortest round-trip
// std::to_chars, on two sets of doubles: the coordinates and normals of the
// 64x64 superquadric of writers_bench (what the writers format), and
// random bit patterns of every exponent.  The summary gives format_g6's
// speed over each of the others.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/meshes.h"
#include "bench/summary.h"
#include "scenelib/internal/number_format.h"

namespace {

using scenelib::Vec4;

// Gathers x, y and z of each corner and of its normal, 18 numbers a triangle, in the order the
// generator hands them out; w is left out.
std::vector<double> superquadric_numbers() {
    std::vector<double> numbers;
    const auto add = [&numbers](const Vec4* vertices, const Vec4* normals) {
        for (int i = 0; i < 3; ++i)
            for (const Vec4* v : {vertices + i, normals + i})
                numbers.insert(numbers.end(), {v->x, v->y, v->z});
    };
    bench::superquadric_triangles({0.0, 0.0, 0.0, 1.0}, 1.5, 1.5, 1.5, 1.6, 1.6, 64, 64, add);
    return numbers;
}

// The generator's fixed seed gives the same 65536 doubles on every run, so figures from separate
// runs compare.
std::vector<double> random_numbers() {
    std::vector<double> numbers(1 << 16);
    std::mt19937_64 random(1);
    for (double& number : numbers) {
        const std::uint64_t bits = random();
        // Copies the bits instead of converting the integer, so NaNs, infinities and subnormals
        // can turn up among the values.
        std::memcpy(&number, &bits, sizeof number);
    }
    return numbers;
}

// Each set is built once, on the first call, and lives until the program ends, so the reference
// stays valid. Any name but "superquadric" gives the random set.
const std::vector<double>& numbers(const std::string& set) {
    static const std::vector<double> superquadric = superquadric_numbers();
    static const std::vector<double> random = random_numbers();
    return set == "superquadric" ? superquadric : random;
}

// Each engine writes at out and returns the end of its text, where the next number starts. The
// longest "%g" text, such as -1.23457e-308, has 13 characters, so 32 bytes hold it and snprintf's
// count is never a truncated one; its closing null is overwritten by the next number.
char* with_format_g6(double value, char* out) { return scenelib::format_g6(value, out); }
char* with_to_chars_g6(double value, char* out) {
    return std::to_chars(out, out + 32, value, std::chars_format::general, 6).ptr;
}
char* with_snprintf(double value, char* out) { return out + std::snprintf(out, 32, "%g", value); }
char* with_to_chars_shortest(double value, char* out) {
    return std::to_chars(out, out + 32, value, std::chars_format::scientific).ptr;
}

// The names are also the second half of the benchmark names: main registers by them and
// print_summary looks the figures up by them.
const std::pair<const char*, char* (*)(double, char*)> engines[] = {
    {"format_g6", with_format_g6},
    {"to_chars_g6", with_to_chars_g6},
    {"snprintf", with_snprintf},
    {"to_chars_shortest", with_to_chars_shortest},
};
const char* const sets[] = {"superquadric", "random"};

void run_engine(benchmark::State& state, std::string set, char* (*engine)(double, char*)) {
    // Fetched ahead of the timed loop, so that building the set on first use is not measured.
    const std::vector<double>& values = numbers(set);
    static char text[std::size_t{1} << 20];
    for (auto _ : state) {
        char* at = text;
        for (double value : values) {
            at = engine(value, at);
            // Starts over once fewer than 64 bytes remain, so every call has room for the 32 bytes
            // an engine may use.
            if (at > text + sizeof text - 64) at = text;
        }
        benchmark::DoNotOptimize(at);
        benchmark::ClobberMemory();
    }
    // Counts numbers, not passes over the set, which makes items_per_second the rate that
    // print_summary divides.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(values.size()));
}

void print_summary(const bench::RunCollector& runs) {
    std::printf("\nSummary: format_g6's numbers per second over each other's (same doubles)\n");
    std::printf("%-14s %12s", "doubles", "format_g6/s");
    for (const auto& [name, engine] : engines)
        if (engine != with_format_g6) std::printf(" %18s", name);
    std::printf("\n");
    for (const char* set : sets) {
        const auto speed = [&](const char* engine) {
            return runs.counter(std::string(set) + "/" + engine, "items_per_second");
        };
        const double ours = speed("format_g6");
        std::printf("%-14s %11.1fM", set, ours / 1e6);
        for (const auto& [name, engine] : engines) {
            if (engine == with_format_g6) continue;
            const double theirs = speed(name);
            // A rate that is not above zero prints a dash, which avoids a division by zero and
            // keeps the columns aligned.
            if (ours > 0.0 && theirs > 0.0) {
                std::printf(" %18.2f", ours / theirs);
            } else {
                std::printf(" %18s", "-");
            }
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const char* set : sets)
        for (const auto& [name, engine] : engines)
            benchmark::RegisterBenchmark((std::string(set) + "/" + name).c_str(), run_engine, set,
                                         engine)
                ->MinTime(0.1)
                ->Repetitions(5);
    return bench::run_and_summarise(argc, argv, print_summary);
}
