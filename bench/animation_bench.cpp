// animation_bench: one whole animation run with the stand-ins, in seconds
// per frame, and where that time goes.
//
//   scene_writing    the 60 frames' scenes through write_frame, each into
//                    "superq.pi" opened and closed as the driver does;
//   whole_run        superq itself in a fresh directory with polyray, ren
//                    and dta first on PATH, as "make run" starts it;
//   driver_steps     the driver's steps done here one by one, each timed:
//                    the scene file, then polyray, ren and at the end dta
//                    through the command interpreter, as superq runs them.
//
// The summary splits a frame into scene writing, rendering, renaming and
// the frame's share of the assembler.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/programs.h"
#include "bench/summary.h"
#include "driver/frame.h"
#include "scenelib/scenelib.h"

namespace {

namespace fs = std::filesystem;

constexpr int frames = 60;

using bench::ScratchDir;

benchmark::Counter per_frame() {
    return benchmark::Counter(
        frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void scene_writing(benchmark::State& state) {
    const ScratchDir scratch;
    const std::string scene = (scratch.path() / "superq.pi").string();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < frames; ++frame) {
            double lat = 0.0, lon = 0.0;
            frame_exponents(frame / 10, frame % 10, 10, &lat, &lon);
            std::FILE* file = std::fopen(scene.c_str(), "w");
            if (file == nullptr) {
                scenelib::set_output_stream(nullptr);
                state.SkipWithError("cannot write the scene file");
                return;
            }
            write_frame(file, lat, lon);
            bytes += std::ftell(file);
            std::fclose(file);
        }
    }
    // The last file is closed; the library must not keep it.
    scenelib::set_output_stream(nullptr);
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * frames);
    state.counters["s_per_frame"] = per_frame();
}

// Runs superq in directory with the stand-ins first on PATH, as "make run"
// does; true when it ended with status 0 and left the animation behind.
bool run_superq(const fs::path& directory) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (chdir(directory.c_str()) != 0) _exit(127);
        const char* path = std::getenv("PATH");
        const std::string search =
            std::string(STAND_IN_PATH) + ":" + (path != nullptr ? path : "/usr/bin:/bin");
        setenv("PATH", search.c_str(), 1);
        execl(SUPERQ_PROGRAM, "superq", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(directory / "out.gif");
}

// A fresh directory for run number run inside scratch.
bool fresh_directory(const ScratchDir& scratch, int run, fs::path* directory) {
    *directory = scratch.path() / ("run" + std::to_string(run));
    std::error_code error;
    return fs::create_directory(*directory, error) && !error;
}

void whole_run(benchmark::State& state) {
    const ScratchDir scratch;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::path directory;
        const bool ready = fresh_directory(scratch, run++, &directory);
        state.ResumeTiming();
        if (!ready || !run_superq(directory)) {
            state.SkipWithError("the animation run failed");
            return;
        }
    }
    state.counters["s_per_frame"] = per_frame();
}

// The working directory and PATH of a run of the driver's steps, for the
// life of the object.
class DriverSurroundings {
public:
    explicit DriverSurroundings(const fs::path& directory) {
        std::error_code error;
        previous_ = fs::current_path(error);
        if (error) return;
        fs::current_path(directory, error);
        if (error) return;
        const char* path = std::getenv("PATH");
        had_path_ = path != nullptr;
        if (had_path_) previous_path_ = path;
        const std::string search =
            std::string(STAND_IN_PATH) + ":" + (had_path_ ? previous_path_ : "/usr/bin:/bin");
        setenv("PATH", search.c_str(), 1);
        ok_ = true;
    }
    ~DriverSurroundings() {
        if (!ok_) return;
        std::error_code ignored;
        fs::current_path(previous_, ignored);
        if (had_path_)
            setenv("PATH", previous_path_.c_str(), 1);
        else
            unsetenv("PATH");
    }
    DriverSurroundings(const DriverSurroundings&) = delete;
    DriverSurroundings& operator=(const DriverSurroundings&) = delete;

    bool ok() const { return ok_; }

private:
    fs::path previous_;
    std::string previous_path_;
    bool had_path_ = false;
    bool ok_ = false;
};

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The driver's steps, each timed: the frame's scene file, then through the
// command interpreter "polyray superq.pi" and "ren out.tga out%03d.tga",
// and after the last frame "dta out*.tga".
void driver_steps(benchmark::State& state) {
    const ScratchDir scratch;
    double writing = 0.0, rendering = 0.0, renaming = 0.0, assembling = 0.0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::path directory;
        const bool made = fresh_directory(scratch, run++, &directory);
        DriverSurroundings surroundings(directory);
        state.ResumeTiming();
        if (!made || !surroundings.ok()) {
            state.SkipWithError("cannot enter a scratch directory");
            return;
        }
        bool ran = true;
        for (int frame = 0; frame < frames && ran; ++frame) {
            double lat = 0.0, lon = 0.0;
            frame_exponents(frame / 10, frame % 10, 10, &lat, &lon);
            auto start = std::chrono::steady_clock::now();
            std::FILE* file = std::fopen("superq.pi", "w");
            ran = file != nullptr;
            if (!ran) break;
            write_frame(file, lat, lon);
            ran = std::fclose(file) == 0;
            writing += since(start);
            start = std::chrono::steady_clock::now();
            ran = ran && std::system("polyray superq.pi") == 0;
            rendering += since(start);
            char rename[64];
            std::snprintf(rename, sizeof rename, "ren out.tga out%03d.tga", frame);
            start = std::chrono::steady_clock::now();
            ran = ran && std::system(rename) == 0;
            renaming += since(start);
        }
        scenelib::set_output_stream(nullptr);
        const auto start = std::chrono::steady_clock::now();
        ran = ran && std::system("dta out*.tga") == 0;
        assembling += since(start);
        if (!ran) {
            state.SkipWithError("a step of the animation failed");
            return;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["write_s_per_frame"] = writing / runs / frames;
    state.counters["polyray_s_per_frame"] = rendering / runs / frames;
    state.counters["ren_s_per_frame"] = renaming / runs / frames;
    state.counters["dta_s_per_frame"] = assembling / runs / frames;
    state.counters["s_per_frame"] = per_frame();
}

void print_summary(const bench::RunCollector& runs) {
    const double whole = runs.counter("whole_run", "s_per_frame");
    const double steps = runs.counter("driver_steps", "s_per_frame");
    const double writing = runs.counter("scene_writing", "s_per_frame");
    std::printf("\nSummary: one animation run of %d frames, per frame\n", frames);
    if (whole <= 0.0 || steps <= 0.0 || writing <= 0.0) {
        std::printf("(incomplete: a benchmark did not run)\n");
        return;
    }
    const auto line = [&](const char* what, double seconds) {
        std::printf("  %-46s %8.3f ms %6.1f%%\n", what, seconds * 1e3, 100.0 * seconds / steps);
    };
    std::printf("  %-46s %8.3f ms\n", "whole run: superq with the stand-ins", whole * 1e3);
    std::printf("  %-46s %8.3f ms %6.1f%%\n", "the driver's steps timed one by one:", steps * 1e3,
                100.0);
    line("scene writing (open, write_frame, close)",
         runs.counter("driver_steps", "write_s_per_frame"));
    line("rendering: system(\"polyray superq.pi\")",
         runs.counter("driver_steps", "polyray_s_per_frame"));
    line("renaming: system(\"ren ...\")", runs.counter("driver_steps", "ren_s_per_frame"));
    line("assembling: system(\"dta out*.tga\") / 60",
         runs.counter("driver_steps", "dta_s_per_frame"));
    std::printf("  %-46s %8.3f ms\n", "scene writing alone, in process (CPU time)", writing * 1e3);
}

}  // namespace

// The scene writing alone in this thread's CPU time, the steadier figure
// on a busy machine; the runs in wall-clock time, as the outside programs
// run in processes of their own.
BENCHMARK(scene_writing)->MinTime(0.2)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(whole_run)->UseRealTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(driver_steps)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::run_and_summarise(argc, argv, print_summary); }
