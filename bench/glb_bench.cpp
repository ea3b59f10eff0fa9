// glb_bench: the (64, 64) superquadric as binary glTF beside the same mesh
// as Polyray and NFF text, in patches a second and bytes a patch, on a real stream
// (a temporary file started afresh at every iteration), each through a
// SceneWriter of its own that the iteration opens and finishes.  Beside
// them, what bounds glb: the mesh arithmetic alone (the format none), and
// the glb file's bytes written with one fwrite (the copy to the stream and
// the kernel).  A summary prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/summary.h"
#include "scenelib/scenelib.h"
#include "support/memory_stream.h"

namespace {

using scenelib::SceneFormat;
using scenelib::SceneWriter;
using scenelib::Vec4;

// writers_bench's object: the driver's superquadric, named as the driver's
// second surface is.
constexpr int resolution = 64;
const Vec4 centre = {0.0, 0.0, 0.0, 1.0};
constexpr double size = 1.5;
constexpr double exponent = 1.6;
const char* const surface_name = "txt001";

constexpr std::int64_t patches = 4 * resolution * (8 * resolution - 2);

void write_mesh(std::FILE* stream, SceneFormat format) {
    SceneWriter writer(stream, format);
    writer.set_mesh_resolution(resolution, resolution);
    writer.set_surface_name(surface_name);
    writer.superquadric(centre, size, size, size, exponent, exponent);
    writer.finish();
}

// The bytes one writer writes for the mesh.
std::string mesh_bytes(SceneFormat format) {
    scenetest::MemoryStream memory;
    write_mesh(memory.get(), format);
    return memory.text();
}

void count(benchmark::State& state, std::size_t bytes) {
    const auto iterations = static_cast<std::int64_t>(state.iterations());
    state.SetItemsProcessed(iterations * patches);
    state.SetBytesProcessed(iterations * static_cast<std::int64_t>(bytes));
    state.counters["bytes_per_patch"] = static_cast<double>(bytes) / patches;
}

// Each iteration writes the whole scene on the temporary file rewound.
template <class Write>
void time_writes(benchmark::State& state, std::size_t bytes, Write write) {
    std::FILE* sink = std::tmpfile();
    if (sink == nullptr) {
        state.SkipWithError("cannot open a temporary file");
        return;
    }
    for (auto _ : state) {
        std::rewind(sink);
        write(sink);
        std::fflush(sink);
    }
    std::fclose(sink);
    count(state, bytes);
}

void run_format(benchmark::State& state, SceneFormat format) {
    const std::string bytes = mesh_bytes(format);
    if (format != SceneFormat::none && bytes.empty()) {
        state.SkipWithError("the writer wrote nothing");
        return;
    }
    time_writes(state, bytes.size(), [format](std::FILE* sink) { write_mesh(sink, format); });
}

// The glb file's bytes in one fwrite: the floor under what writing the
// finished file costs.
void run_glb_fwrite(benchmark::State& state) {
    const std::string bytes = mesh_bytes(SceneFormat::glb);
    time_writes(state, bytes.size(),
                [&bytes](std::FILE* sink) { std::fwrite(bytes.data(), 1, bytes.size(), sink); });
}

void timing(benchmark::internal::Benchmark* benchmark) { benchmark->MinTime(0.2)->Repetitions(5); }

std::string ratio(double numerator, double denominator) {
    if (numerator <= 0.0 || denominator <= 0.0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", numerator / denominator);
    return text;
}

void print_summary(const bench::RunCollector& runs) {
    const auto speed = [&](const char* name) { return runs.counter(name, "items_per_second"); };
    const auto per_patch = [&](const char* name) { return runs.counter(name, "bytes_per_patch"); };
    const double glb = speed("superquadric_64x64/glb"),
                 polyray = speed("superquadric_64x64/polyray");
    const double none = speed("superquadric_64x64/none"), nff = speed("superquadric_64x64/nff");
    const double copy = speed("superquadric_64x64/glb_fwrite");
    std::printf(
        "\nSummary: the (64, 64) superquadric, %lld patches, one SceneWriter an iteration\n"
        "%-10s %12s %14s\n"
        "%-10s %12.0f %14.1f\n"
        "%-10s %12.0f %14.1f\n"
        "%-10s %12.0f %14.1f\n",
        static_cast<long long>(patches), "format", "patches/s", "bytes/patch", "glb", glb,
        per_patch("superquadric_64x64/glb"), "polyray", polyray,
        per_patch("superquadric_64x64/polyray"), "nff", nff, per_patch("superquadric_64x64/nff"));
    std::printf("glb over Polyray: %s times the patches a second\n", ratio(glb, polyray).c_str());
    // The format none runs the same mesh and the shared polygon pass on each
    // patch and writes nothing: the library's figure for the mesh alone.
    std::printf("the format none over Polyray: %s; over none: glb %s, Polyray %s, NFF %s\n",
                ratio(none, polyray).c_str(), ratio(glb, none).c_str(),
                ratio(polyray, none).c_str(), ratio(nff, none).c_str());
    if (glb > 0.0 && copy > 0.0)
        std::printf("writing the finished file (one fwrite) takes %.1f %% of glb's time\n",
                    100.0 * glb / copy);
}

}  // namespace

int main(int argc, char** argv) {
    timing(benchmark::RegisterBenchmark("superquadric_64x64/glb", run_format, SceneFormat::glb));
    timing(benchmark::RegisterBenchmark("superquadric_64x64/polyray", run_format,
                                        SceneFormat::polyray));
    timing(benchmark::RegisterBenchmark("superquadric_64x64/nff", run_format, SceneFormat::nff));
    timing(benchmark::RegisterBenchmark("superquadric_64x64/none", run_format, SceneFormat::none));
    timing(benchmark::RegisterBenchmark("superquadric_64x64/glb_fwrite", run_glb_fwrite));
    return bench::run_interleaved_and_summarise(argc, argv, print_summary);
}
