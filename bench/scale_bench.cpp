// scale_bench: the polyray stand-in on superquadric meshes of about 100
// thousand, 1 million and 4 million patches, rendered at 256x256, and the
// library's writer on the meshes it writes them from.
//
//   polyray      the program on the scene file, as a user runs it: wall and
//                CPU seconds and its peak memory, per patch;
//   phases       the same scene in this process: reading the text, building
//                the hierarchy, rendering (which builds it again), and the
//                bytes the scene and the hierarchy hold, per patch;
//   writer       a child process writing the (64, 64) and (256, 256)
//                superquadrics to /dev/null, its peak memory beside that of
//                a child that writes nothing.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "bench/programs.h"
#include "bench/summary.h"
#include "bvh.h"
#include "render.h"
#include "scene_reader.h"
#include "scenelib/scenelib.h"
#include "shapes.h"

namespace {

namespace fs = std::filesystem;

// Mesh resolutions of about 100 K, 1 M and 4 M patches; (176, 176) is the
// mesh whose figures the 1994 renderer was measured on.
const int resolutions[] = {56, 176, 354};

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The animation's camera and lights at 256x256 and one superquadric of the
// given mesh resolution, in Polyray text.
void write_mesh_scene(std::FILE* out, int resolution) {
    using namespace scenelib;
    set_output_stream(out);
    set_output_format(SceneFormat::polyray);
    set_mesh_resolution(static_cast<std::int16_t>(resolution),
                        static_cast<std::int16_t>(resolution));
    const Vec4 from{1, 5, 1.5, 1}, at{0, 0, 0, 1};
    Vec4 up{0, 0, 1, 0};
    write_viewpoint(&from, &at, &up, 45, 1, 0.01, 256, 256);
    const Light light{4, 3, 2, 1};
    write_light(&light);
    const Vec4 colour{1, 0.5, 0.8, 0};
    write_surface(&colour, 0.2, 0.7, 0, 0.3, 5, 0, 1);
    const Vec4 centre{0, 0, 0, 1};
    write_superquadric(&centre, 1.5, 1.5, 1.5, 0.5, 2.0);
    set_output_stream(nullptr);
}

// One scene file per resolution, written once for the whole run.
struct SceneFile {
    fs::path path;
    std::uint64_t patches = 0;
};

const SceneFile& scene_file(const bench::ScratchDir& scratch, int resolution) {
    static std::map<int, SceneFile> files;
    SceneFile& file = files[resolution];
    if (!file.path.empty()) return file;
    const fs::path path = scratch.path() / ("mesh" + std::to_string(resolution) + ".pi");
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) return file;
    write_mesh_scene(out, resolution);
    if (std::fclose(out) != 0) return file;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) file.patches += line.compare(0, 15, "object { patch ") == 0;
    file.path = path;
    return file;
}

bench::ScratchDir& scratch() {
    static bench::ScratchDir directory;
    return directory;
}

void polyray_program(benchmark::State& state, int resolution) {
    const SceneFile& file = scene_file(scratch(), resolution);
    if (file.path.empty()) {
        state.SkipWithError("cannot write the scene file");
        return;
    }
    bench::ChildRun run;
    for (auto _ : state) {
        run = bench::run_child(scratch().path(), {POLYRAY_PROGRAM, file.path.string()});
        if (!run.ok) {
            state.SkipWithError("polyray failed");
            return;
        }
    }
    state.counters["patches"] = static_cast<double>(file.patches);
    state.counters["wall_s"] = run.wall;
    state.counters["cpu_s"] = run.cpu;
    state.counters["peak_bytes_per_patch"] = run.peak_kib * 1024.0 / file.patches;
}

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void phases(benchmark::State& state, int resolution) {
    const SceneFile& file = scene_file(scratch(), resolution);
    const std::string text = file_text(file.path);
    double reading = 0, building = 0, rendering = 0, scene_bytes = 0, bvh_bytes = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        polyray::ReadResult read = polyray::read_scene(
            text, "mesh.pi", polyray::limits_for_memory(std::uint64_t{1} << 36));
        reading = since(start);
        if (!read.ok()) {
            state.SkipWithError(read.error.c_str());
            return;
        }
        const polyray::Scene& scene = read.scene;
        scene_bytes = static_cast<double>(scene.patches.size() * sizeof(polyray::Patch) +
                                          (scene.vertices.size() + scene.normals.size()) *
                                              sizeof(polyray::Vec3));
        start = std::chrono::steady_clock::now();
        {
            const polyray::Geometry geometry(scene);
            const polyray::Bvh bvh(geometry);
            building = since(start);
            bvh_bytes = static_cast<double>(bvh.bytes());
        }
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(polyray::render(scene));
        rendering = since(start);
    }
    state.counters["patches"] = static_cast<double>(file.patches);
    state.counters["read_s"] = reading;
    state.counters["build_s"] = building;
    state.counters["render_s"] = rendering;
    state.counters["scene_bytes_per_patch"] = scene_bytes / file.patches;
    state.counters["bvh_bytes_per_patch"] = bvh_bytes / file.patches;
}

// The peak memory of a child that writes the superquadric at the given
// resolution to /dev/null, or writes nothing when resolution is 0.
long writer_peak_kib(int resolution) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (resolution > 0) {
            std::FILE* out = std::fopen("/dev/null", "w");
            if (out == nullptr) _exit(1);
            write_mesh_scene(out, resolution);
            std::fclose(out);
        }
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

void writer_memory(benchmark::State& state, int resolution) {
    long peak = 0, idle = 0;
    for (auto _ : state) {
        peak = writer_peak_kib(resolution);
        idle = writer_peak_kib(0);
    }
    if (peak < 0 || idle < 0) {
        state.SkipWithError("the writing child failed");
        return;
    }
    state.counters["peak_MiB"] = peak / 1024.0;
    state.counters["idle_child_MiB"] = idle / 1024.0;
}

std::string name(const char* what, int resolution) {
    return std::string(what) + "/mesh" + std::to_string(resolution) + "x" +
           std::to_string(resolution);
}

void register_cases() {
    for (const int resolution : {64, 256})
        benchmark::RegisterBenchmark(name("writer", resolution).c_str(), writer_memory, resolution)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    for (const int resolution : resolutions) {
        benchmark::RegisterBenchmark(name("polyray", resolution).c_str(), polyray_program,
                                     resolution)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(name("phases", resolution).c_str(), phases, resolution)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
}

void print_summary(const bench::RunCollector& runs) {
    std::printf("\nSummary: polyray on one superquadric mesh at 256x256, all threads\n");
    std::printf("  %10s %9s %9s %9s %9s %9s %11s %11s %11s\n", "patches", "process", "process",
                "read", "build", "render*", "peak bytes", "scene bytes", "BVH bytes");
    std::printf("  %10s %9s %9s %9s %9s %9s %11s %11s %11s\n", "", "wall s", "CPU s", "s", "s", "s",
                "per patch", "per patch", "per patch");
    for (const int resolution : resolutions) {
        const auto program = [&](const char* counter) {
            return runs.counter(name("polyray", resolution), counter);
        };
        const auto phase = [&](const char* counter) {
            return runs.counter(name("phases", resolution), counter);
        };
        std::printf("  %10.0f %9.2f %9.2f %9.2f %9.2f %9.2f %11.0f %11.0f %11.0f\n",
                    program("patches"), program("wall_s"), program("cpu_s"), phase("read_s"),
                    phase("build_s"), phase("render_s"), program("peak_bytes_per_patch"),
                    phase("scene_bytes_per_patch"), phase("bvh_bytes_per_patch"));
    }
    for (const int resolution : {64, 256})
        std::printf(
            "  the writer at (%d, %d): peak %.1f MiB (a child that writes nothing: %.1f MiB)\n",
            resolution, resolution, runs.counter(name("writer", resolution), "peak_MiB"),
            runs.counter(name("writer", resolution), "idle_child_MiB"));
}

}  // namespace

int main(int argc, char** argv) {
    register_cases();
    return bench::run_and_summarise(argc, argv, print_summary);
}
