// The C++ side of python_bench.py: the same superquadric through a
// SceneWriter, written from C++, on the same sink.  python_bench.py runs
// this program between its own rounds and reads its JSON.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "scenelib/scenelib.h"

namespace {

using scenelib::SceneFormat;
using scenelib::SceneWriter;

// The values python_bench.py passes: the driver's object with the
// exponents of its fourth frame, cut 64 by 64, in Polyray.
constexpr int resolution = 64;
constexpr double size = 1.5;
constexpr double exponent = 1.6;

void superquadric_from_cpp(benchmark::State& state) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    if (sink == nullptr) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    {
        SceneWriter scene(sink, SceneFormat::polyray);
        scene.set_mesh_resolution(resolution, resolution);
        scene.set_surface_name("txt001");
        for (auto _ : state)
            scene.superquadric({0.0, 0.0, 0.0, 1.0}, size, size, size, exponent, exponent);
    }
    std::fclose(sink);
}
// One call per repetition, as python_bench.py times its own calls.
BENCHMARK(superquadric_from_cpp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
