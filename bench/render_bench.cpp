// render_bench: the polyray stand-in drawing frames 0 (the sphere) and 30
// (the cylinder) of the animation at 64x64 and 512x512, on one thread and
// on every hardware thread, beside POV-Ray 3.7 drawing the same frames from
// the library's POV-Ray 2.0 text on one thread.
//
//   render    in this process: the scene read once, render() timed; wall
//             and CPU time of all threads, rays (primary, shadow and
//             secondary) per second of each;
//   process   "polyray -t N frame.pi" as a program, start-up, reading and
//             writing out.tga included;
//   povray    "povray -D +WT1" on the same frame, whose start-up alone is
//             larger than our whole frame: its CPU time is the figure.
//
// The summary prints the ratios.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "bench/programs.h"
#include "bench/summary.h"
#include "driver/frame.h"
#include "render.h"
#include "scene_reader.h"
#include "scenelib/scenelib.h"
#include "support/memory_stream.h"

namespace {

namespace fs = std::filesystem;

const int frame_numbers[] = {0, 30};
const int sizes[] = {64, 512};

// The frame's scene as the library writes it in the given format.
std::string frame_text(int frame, scenelib::SceneFormat format) {
    double lat = 0.0, lon = 0.0;
    frame_exponents(frame / 10, frame % 10, 10, &lat, &lon);
    scenetest::MemoryStream memory;
    write_frame(memory.get(), lat, lon, format);
    scenelib::set_output_stream(nullptr);
    return memory.text();
}

// The Polyray frame at size x size: the driver writes 64x64.
std::string polyray_frame(int frame, int size) {
    std::string text = frame_text(frame, scenelib::SceneFormat::polyray);
    const std::string written = "resolution 64, 64";
    const auto at = text.find(written);
    if (at != std::string::npos)
        text.replace(at, written.size(),
                     "resolution " + std::to_string(size) + ", " + std::to_string(size));
    return text;
}

bool write_text(const fs::path& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

unsigned all_threads() { return std::max(1u, std::thread::hardware_concurrency()); }

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

std::string case_name(const char* what, int frame, int size, unsigned threads) {
    std::string name = std::string(what) + "/frame" + std::to_string(frame) + "/" +
                       std::to_string(size) + "x" + std::to_string(size);
    if (threads > 0) name += threads == 1 ? "/1_thread" : "/all_threads";
    return name;
}

// Wall and CPU milliseconds per iteration as counters, the same for every
// kind of case, so that the summary can compare any two.
void report_times(benchmark::State& state, double wall, double cpu) {
    const double runs = static_cast<double>(state.iterations());
    state.counters["wall_ms"] = wall * 1e3 / runs;
    state.counters["cpu_ms"] = cpu * 1e3 / runs;
}

void in_process(benchmark::State& state, int frame, int size, unsigned threads) {
    const polyray::ReadResult read = polyray::read_scene(polyray_frame(frame, size), "frame.pi");
    if (!read.ok()) {
        state.SkipWithError(read.error.c_str());
        return;
    }
    polyray::RenderOptions options;
    options.threads = threads;
    std::uint64_t rays = 0, all_rays = 0;
    options.rays = &rays;
    double wall = 0.0, cpu = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = process_cpu_seconds();
        benchmark::DoNotOptimize(polyray::render(read.scene, options));
        cpu += process_cpu_seconds() - cpu_start;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        all_rays += rays;
    }
    report_times(state, wall, cpu);
    state.counters["rays"] = static_cast<double>(rays);
    state.counters["Mrays_per_s"] = static_cast<double>(all_rays) / wall * 1e-6;
    state.counters["Mrays_per_cpu_s"] = static_cast<double>(all_rays) / cpu * 1e-6;
}

// Runs a program on a frame file in a scratch directory, timing each run.
template <class Command>
void child_runs(benchmark::State& state, const std::string& file, const std::string& text,
                Command command) {
    const bench::ScratchDir scratch;
    if (!write_text(scratch.path() / file, text)) {
        state.SkipWithError("cannot write the frame into a scratch directory");
        return;
    }
    // POV-Ray reads its configuration from HOME: an empty one keeps the
    // developer's own out of the figures.
    std::error_code ignored;
    fs::create_directories(scratch.path() / ".povray/3.7", ignored);
    write_text(scratch.path() / ".povray/3.7/povray.conf", "");
    double wall = 0.0, cpu = 0.0;
    for (auto _ : state) {
        const bench::ChildRun run =
            bench::run_child(scratch.path(), command(), {{"HOME", scratch.path().string()}});
        if (!run.ok) {
            state.SkipWithError("the program failed or is missing");
            return;
        }
        wall += run.wall;
        cpu += run.cpu;
    }
    report_times(state, wall, cpu);
}

void whole_process(benchmark::State& state, int frame, int size, unsigned threads) {
    child_runs(state, "frame.pi", polyray_frame(frame, size), [&] {
        return std::vector<std::string>{POLYRAY_PROGRAM, "-t", std::to_string(threads), "frame.pi"};
    });
}

void povray(benchmark::State& state, int frame, int size) {
    child_runs(state, "frame.pov", frame_text(frame, scenelib::SceneFormat::povray2), [&] {
        const std::string side = std::to_string(size);
        return std::vector<std::string>{"povray",    "+Iframe.pov", "+Oout.tga", "+FT", "+W" + side,
                                        "+H" + side, "-D",          "+WT1",      "-V"};
    });
}

void register_cases() {
    for (const int frame : frame_numbers)
        for (const int size : sizes) {
            const double min_time = size > 64 ? 0.5 : 0.2;
            for (const unsigned threads : {1u, all_threads()}) {
                benchmark::RegisterBenchmark(
                    case_name("render", frame, size, threads).c_str(),
                    [=](benchmark::State& s) { in_process(s, frame, size, threads); })
                    ->MinTime(min_time)
                    ->Repetitions(3)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(
                    case_name("process", frame, size, threads).c_str(),
                    [=](benchmark::State& s) { whole_process(s, frame, size, threads); })
                    ->MinTime(min_time)
                    ->Repetitions(3)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
            }
            benchmark::RegisterBenchmark(case_name("povray", frame, size, 0).c_str(),
                                         [=](benchmark::State& s) { povray(s, frame, size); })
                ->Iterations(size > 64 ? 1 : 5)
                ->Repetitions(3)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
}

void print_summary(const bench::RunCollector& runs) {
    std::printf(
        "\nSummary: milliseconds per frame, and POV-Ray 3.7's CPU time (one thread) over ours\n"
        "  %-18s %10s %10s %10s %10s %10s %10s %12s\n",
        "frame", "1 thread", "all", "Mrays/cpu", "process", "process", "POV-Ray", "POV-Ray CPU");
    std::printf("  %-18s %10s %10s %10s %10s %10s %10s %12s\n", "", "CPU", "wall", "s, 1 thr",
                "1 thr CPU", "all wall", "CPU", "/ ours 1 thr");
    for (const int frame : frame_numbers)
        for (const int size : sizes) {
            const auto figure = [&](const char* what, unsigned threads, const char* counter) {
                return runs.counter(case_name(what, frame, size, threads), counter);
            };
            const double ours = figure("render", 1, "cpu_ms");
            const double ours_process = figure("process", 1, "cpu_ms");
            const double peer = figure("povray", 0, "cpu_ms");
            std::printf("  %-18s %10.2f %10.2f %10.2f %10.2f %10.2f %10.1f %6.1f/%5.1f\n",
                        ("frame " + std::to_string(frame) + " " + std::to_string(size) + "x" +
                         std::to_string(size))
                            .c_str(),
                        ours, figure("render", all_threads(), "wall_ms"),
                        figure("render", 1, "Mrays_per_cpu_s"), ours_process,
                        figure("process", all_threads(), "wall_ms"), peer,
                        ours > 0 ? peer / ours : 0.0, ours_process > 0 ? peer / ours_process : 0.0);
        }
    std::printf(
        "  (the last column: over the render alone / over our whole process on one thread)\n");
}

}  // namespace

int main(int argc, char** argv) {
    register_cases();
    return bench::run_and_summarise(argc, argv, print_summary);
}
