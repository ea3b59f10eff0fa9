// mesh_formats_bench: the (64, 64) superquadric in the mesh formats, in
// triangles a second, each iteration one SceneWriter that writes the whole
// scene onto a temporary file rewound: STL and PLY beside glb (the other
// formats kept whole until their end), 3MF beside them, and OBJ beside the
// Polyray text (text formats both, one patch a triangle in Polyray).  A
// summary prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "bench/summary.h"
#include "scenelib/scenelib.h"

namespace {

using scenelib::SceneFormat;

constexpr int steps = 64;
constexpr std::int64_t triangles = 4 * steps * (8 * steps - 2);

void superquadric_scene(benchmark::State& state, SceneFormat format) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        state.SkipWithError("no temporary file");
        return;
    }
    long bytes = 0;
    for (auto _ : state) {
        std::rewind(file);
        scenelib::SceneWriter writer(file, format);
        writer.set_mesh_resolution(steps, steps);
        writer.set_surface_name("txt001");
        writer.superquadric({0, 0, 0, 1}, 1.5, 1.5, 1.5, 1.6, 1.6);
        writer.finish();
        bytes = std::ftell(file);
    }
    std::fclose(file);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * triangles);
    state.counters["bytes_per_triangle"] = static_cast<double>(bytes) / triangles;
}

struct Case {
    const char* name;
    SceneFormat format;
};

const Case cases[] = {{"stl", SceneFormat::stl},         {"ply", SceneFormat::ply},
                      {"threemf", SceneFormat::threemf}, {"glb", SceneFormat::glb},
                      {"obj", SceneFormat::obj},         {"polyray", SceneFormat::polyray}};

std::string benchmark_name(const char* format) {
    return std::string("superquadric_64x64/") + format;
}

void print_summary(const bench::RunCollector& runs) {
    const auto rate = [&](const char* format) {
        return runs.counter(benchmark_name(format), "items_per_second");
    };
    std::printf("\nSummary: the (64, 64) superquadric, %lld triangles\n%-8s %14s %18s\n",
                static_cast<long long>(triangles), "format", "triangles/s", "bytes/triangle");
    for (const Case& c : cases)
        std::printf("%-8s %14.0f %18.1f\n", c.name, rate(c.name),
                    runs.counter(benchmark_name(c.name), "bytes_per_triangle"));
    const auto over = [&](const char* a, const char* b) {
        const double x = rate(a), y = rate(b);
        if (x > 0 && y > 0)
            std::printf("%s over %s: %.2f times the triangles a second\n", a, b, x / y);
    };
    over("stl", "glb");
    over("ply", "glb");
    over("threemf", "glb");
    over("obj", "polyray");
}

}  // namespace

int main(int argc, char** argv) {
    for (const Case& c : cases)
        benchmark::RegisterBenchmark(benchmark_name(c.name).c_str(), superquadric_scene, c.format)
            ->MinTime(0.2)
            ->Repetitions(5);
    return bench::run_and_summarise(argc, argv, print_summary);
}
