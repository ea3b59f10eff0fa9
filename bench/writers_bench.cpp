// writers_bench: what the mesh writers cost, in patches and bytes per
// second on a real stream (a temporary file), against the plain way of writing the
// same fragments (one fprintf each) and against two ceilings measured on
// the same bytes: fwrite of the finished text and std::to_chars of the same
// doubles.  The format none gives the cost of the mesh arithmetic alone.
// The same meshes through a SceneWriter show what the object costs against
// the module-wide functions.  After the benchmarks a summary prints the
// ratios.
//
// Every case is prepared once, outside the timing: the library writes the
// mesh into memory, the mesh is computed again from the public point and
// normal operations and recorded as write_patch's fragments, and every
// replay must reproduce the library's text byte for byte, or the case is
// reported as an error instead of being timed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/meshes.h"
#include "bench/replay.h"
#include "bench/summary.h"
#include "scenelib/scenelib.h"
#include "support/memory_stream.h"

namespace {

using bench::FragmentLog;
using scenelib::SceneFormat;
using scenelib::Vec4;

enum class Mesh { superquadric, sphere, torus };

struct MeshCase {
    Mesh mesh;
    int resolution;  // both mesh_u and mesh_v
    SceneFormat format;
};

// The driver's object: radius 1.5 at the origin, named as the driver's
// second surface is, with the exponents of its fourth frame.
const Vec4 superquadric_centre = {0.0, 0.0, 0.0, 1.0};
constexpr double superquadric_size = 1.5;
constexpr double lat_exponent = 1.6;
constexpr double lon_exponent = 1.6;
const char* const surface_name = "txt001";

// Off the origin and, for the torus, off the axes, so that every number is
// a full six digits and the frame is no identity.
const Vec4 sphere = {0.5, -0.25, 1.0, 1.5};
const Vec4 torus_center = {0.5, -0.25, 1.0, 1.0};
const Vec4 torus_axis = {0.0, 1.0, 1.0, 0.0};
constexpr double torus_major = 1.5;
constexpr double torus_minor = 0.5;

const char* mesh_name(Mesh mesh) {
    switch (mesh) {
    case Mesh::superquadric:
        return "superquadric";
    case Mesh::sphere:
        return "sphere";
    case Mesh::torus:
        return "torus";
    }
    return "?";
}

std::string mesh_label(const MeshCase& c) {
    const std::string r = std::to_string(c.resolution);
    return std::string(mesh_name(c.mesh)) + "_" + r + "x" + r;
}
std::string case_label(const MeshCase& c) {
    return mesh_label(c) + "/" + scenelib::format_name(c.format);
}

void select_case(const MeshCase& c, std::FILE* stream) {
    scenelib::set_output_stream(stream);
    scenelib::set_output_format(c.format);
    const auto r = static_cast<std::int16_t>(c.resolution);
    scenelib::set_mesh_resolution(r, r);
    scenelib::set_surface_name(surface_name);
}

void write_with_library(const MeshCase& c) {
    switch (c.mesh) {
    case Mesh::superquadric:
        scenelib::write_superquadric(&superquadric_centre, superquadric_size, superquadric_size,
                                     superquadric_size, lat_exponent, lon_exponent);
        break;
    case Mesh::sphere:
        scenelib::write_sphere(&sphere, 1);
        break;
    case Mesh::torus: {
        // The mesh makes the axis unit in place; every call gets the
        // caller's record afresh.
        Vec4 axis = torus_axis;
        scenelib::write_torus(&torus_center, &axis, torus_major, torus_minor, 1);
        break;
    }
    }
}

// The same case through a writer object of its own.
scenelib::SceneWriter case_writer(const MeshCase& c, std::FILE* stream) {
    scenelib::SceneWriter writer(stream, c.format);
    writer.set_mesh_resolution(c.resolution, c.resolution);
    writer.set_surface_name(surface_name);
    return writer;
}

void write_with_object(const MeshCase& c, scenelib::SceneWriter& writer) {
    switch (c.mesh) {
    case Mesh::superquadric:
        writer.superquadric(superquadric_centre, superquadric_size, superquadric_size,
                            superquadric_size, lat_exponent, lon_exponent);
        break;
    case Mesh::sphere:
        writer.sphere(sphere, true);
        break;
    case Mesh::torus:
        writer.torus(torus_center, torus_axis, torus_major, torus_minor, true);
        break;
    }
}

void record_mesh(const MeshCase& c, FragmentLog& log) {
    const auto add = [&log](const Vec4* vertices, const Vec4* normals) {
        log.add_patch(vertices, normals);
    };
    switch (c.mesh) {
    case Mesh::superquadric:
        bench::superquadric_triangles(superquadric_centre, superquadric_size, superquadric_size,
                                      superquadric_size, lat_exponent, lon_exponent, c.resolution,
                                      c.resolution, add);
        break;
    case Mesh::sphere:
        bench::sphere_triangles(sphere, c.resolution, c.resolution, add);
        break;
    case Mesh::torus:
        bench::torus_triangles(torus_center, torus_axis, torus_major, torus_minor, c.resolution,
                               c.resolution, add);
        break;
    }
}

// What write reaches a stream in memory; used only to check texts.
template <class Write>
std::string captured(const Write& write) {
    scenetest::MemoryStream memory;
    write(memory.get());
    return memory.text();
}

std::string first_difference(const std::string& expected, const std::string& got,
                             const char* what) {
    if (expected == got) return "";
    std::size_t at = 0;
    while (at < expected.size() && at < got.size() && expected[at] == got[at]) ++at;
    return std::string(what) + " differs from the library's text at byte " + std::to_string(at) +
           " (lengths " + std::to_string(expected.size()) + " and " + std::to_string(got.size()) +
           ")";
}

struct Prepared {
    explicit Prepared(const MeshCase& c) : log(c.format, surface_name) {}
    FragmentLog log;
    std::size_t bytes = 0;
    std::string error;
};

Prepared prepare(const MeshCase& c) {
    Prepared prepared(c);
    record_mesh(c, prepared.log);
    const std::string library = captured([&](std::FILE* memory) {
        select_case(c, memory);
        write_with_library(c);
        scenelib::set_output_stream(nullptr);
    });
    prepared.bytes = library.size();
    const FragmentLog& log = prepared.log;
    const std::pair<const char*, void (FragmentLog::*)(std::FILE*) const> replays[] = {
        {"the fprintf replay", &FragmentLog::replay_fprintf},
        {"the fwrite replay", &FragmentLog::replay_fwrite},
        {"the block fwrite replay", &FragmentLog::replay_fwrite_block},
        {"the to_chars replay", &FragmentLog::replay_to_chars},
    };
    prepared.error = first_difference(library, log.text(), "the recorded mesh");
    if (prepared.error.empty()) {
        prepared.error = first_difference(library, captured([&](std::FILE* memory) {
                                              scenelib::SceneWriter writer = case_writer(c, memory);
                                              write_with_object(c, writer);
                                          }),
                                          "the SceneWriter's text");
    }
    for (const auto& entry : replays) {
        if (!prepared.error.empty()) break;
        const auto replay = entry.second;
        prepared.error = first_difference(
            library, captured([&](std::FILE* m) { (log.*replay)(m); }), entry.first);
    }
    return prepared;
}

// Every case is kept once prepared, as the repetitions of all cases run
// interleaved; the largest record holds some tens of megabytes.
const Prepared& prepared_case(const MeshCase& c) {
    static std::map<std::string, std::unique_ptr<Prepared>> kept;
    std::unique_ptr<Prepared>& prepared = kept[case_label(c)];
    if (prepared == nullptr) prepared = std::make_unique<Prepared>(prepare(c));
    return *prepared;
}

// A temporary file on disk, as the driver's scene file is, started afresh
// at every iteration: the text goes through the kernel into the page cache
// and the file does not grow with the iterations.  (Writes to /dev/null
// would cost the block fwrite nothing at all.)
std::FILE* open_sink(benchmark::State& state) {
    std::FILE* sink = std::tmpfile();
    if (sink == nullptr) state.SkipWithError("cannot open a temporary file");
    return sink;
}

void count_work(benchmark::State& state, const Prepared& prepared) {
    const auto iterations = static_cast<std::int64_t>(state.iterations());
    state.SetItemsProcessed(iterations * static_cast<std::int64_t>(prepared.log.patches()));
    state.SetBytesProcessed(iterations * static_cast<std::int64_t>(prepared.bytes));
}

// Times one case: start(sink) prepares the writing on the sink and returns
// what writes the mesh, which each iteration calls on the sink started
// afresh.
template <class Start>
void time_case(benchmark::State& state, const MeshCase& c, Start start) {
    const Prepared& prepared = prepared_case(c);
    if (!prepared.error.empty()) {
        state.SkipWithError(prepared.error.c_str());
        return;
    }
    std::FILE* sink = open_sink(state);
    if (sink == nullptr) return;
    {
        auto write = start(sink);
        for (auto _ : state) {
            std::rewind(sink);
            write();
            std::fflush(sink);
        }
    }
    std::fclose(sink);
    count_work(state, prepared);
}

void run_writer(benchmark::State& state, MeshCase c) {
    time_case(state, c, [&c](std::FILE* sink) {
        select_case(c, sink);
        return [&c] { write_with_library(c); };
    });
    scenelib::set_output_stream(nullptr);
}

void run_object(benchmark::State& state, MeshCase c) {
    time_case(state, c, [&c](std::FILE* sink) {
        return [&c, writer = case_writer(c, sink)]() mutable { write_with_object(c, writer); };
    });
}

void run_replay(benchmark::State& state, MeshCase c,
                void (FragmentLog::*replay)(std::FILE*) const) {
    time_case(state, c, [&c, replay](std::FILE* sink) {
        return [&log = prepared_case(c).log, replay, sink] { (log.*replay)(sink); };
    });
}

const std::pair<const char*, void (FragmentLog::*)(std::FILE*) const> replay_engines[] = {
    {"fprintf", &FragmentLog::replay_fprintf},
    {"fwrite", &FragmentLog::replay_fwrite},
    {"fwrite_block", &FragmentLog::replay_fwrite_block},
    {"to_chars", &FragmentLog::replay_to_chars},
};

// The cases in the order they run and are summarised; each mesh in the
// format none follows its Polyray case.
const std::vector<MeshCase>& all_cases() {
    static const std::vector<MeshCase> cases = {
        {Mesh::superquadric, 4, SceneFormat::polyray},
        {Mesh::superquadric, 4, SceneFormat::none},
        {Mesh::superquadric, 16, SceneFormat::polyray},
        {Mesh::superquadric, 16, SceneFormat::none},
        {Mesh::superquadric, 64, SceneFormat::polyray},
        {Mesh::superquadric, 64, SceneFormat::none},
        {Mesh::superquadric, 64, SceneFormat::nff},
        {Mesh::superquadric, 64, SceneFormat::povray1},
        {Mesh::superquadric, 64, SceneFormat::povray2},
        {Mesh::superquadric, 64, SceneFormat::vivid},
        {Mesh::superquadric, 64, SceneFormat::rayshade},
        {Mesh::sphere, 64, SceneFormat::polyray},
        {Mesh::sphere, 64, SceneFormat::none},
        {Mesh::torus, 64, SceneFormat::polyray},
        {Mesh::torus, 64, SceneFormat::none},
    };
    return cases;
}

// The thread's CPU time, which counts the stream's system calls but not
// the time the machine gives to other work; five short repetitions, of
// which the summary takes the median.
void timing(benchmark::internal::Benchmark* benchmark) { benchmark->MinTime(0.1)->Repetitions(5); }

void register_cases() {
    for (const MeshCase& c : all_cases()) {
        const std::string label = case_label(c);
        timing(benchmark::RegisterBenchmark((label + "/writer").c_str(), run_writer, c));
        timing(benchmark::RegisterBenchmark((label + "/object").c_str(), run_object, c));
        if (c.format == SceneFormat::none) continue;
        for (const auto& [engine, replay] : replay_engines)
            timing(benchmark::RegisterBenchmark((label + "/" + engine).c_str(), run_replay, c,
                                                replay));
    }
}

std::string ratio(double numerator, double denominator) {
    if (numerator <= 0.0 || denominator <= 0.0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", numerator / denominator);
    return text;
}

// Ratios are of speeds, the writer's over the other's: above 1 the writer
// is the faster.  All runs of a case write the same patches, so the speeds
// are patches per second.  "arith" is the share of the writer's time that
// the same mesh takes in the format none; "path" compares what the writer
// spends beyond that arithmetic, its output path, with the fprintf replay.
void print_summary(const bench::RunCollector& runs) {
    std::printf(
        "\nSummary: the writer's speed over each replay's (same bytes, same stream)\n"
        "%-28s %10s %7s %8s %7s %7s %8s %6s %6s %6s\n",
        "case", "patches/s", "MB/s", "fprintf", "fwrite", "block", "to_chars", "arith", "path",
        "object");
    for (const MeshCase& c : all_cases()) {
        const std::string label = case_label(c);
        const auto speed = [&](const std::string& benchmark) {
            return runs.counter(benchmark, "items_per_second");
        };
        const double writer = speed(label + "/writer");
        if (writer <= 0.0) {
            std::printf("%-28s (did not run)\n", label.c_str());
            continue;
        }
        const std::string object = ratio(speed(label + "/object"), writer);
        if (c.format == SceneFormat::none) {
            std::printf("%-28s %10.0f %7s   the mesh arithmetic alone %34s\n", label.c_str(),
                        writer, "-", object.c_str());
            continue;
        }
        const double megabytes = runs.counter(label + "/writer", "bytes_per_second") / 1e6;
        const auto replay = [&](const char* engine) { return speed(label + "/" + engine); };
        const double arithmetic = speed(mesh_label(c) + "/none/writer");
        // Seconds per patch of the output path alone.
        const double path = arithmetic > writer ? 1.0 / writer - 1.0 / arithmetic : 0.0;
        const double fprintf_time = replay("fprintf") > 0.0 ? 1.0 / replay("fprintf") : 0.0;
        std::printf("%-28s %10.0f %7.1f %8s %7s %7s %8s %6s %6s %6s\n", label.c_str(), writer,
                    megabytes, ratio(writer, replay("fprintf")).c_str(),
                    ratio(writer, replay("fwrite")).c_str(),
                    ratio(writer, replay("fwrite_block")).c_str(),
                    ratio(writer, replay("to_chars")).c_str(), ratio(writer, arithmetic).c_str(),
                    ratio(fprintf_time, path).c_str(), object.c_str());
    }
    std::printf(
        "(ratios: the writer's patches per second over the replay's; arith: the share of the\n"
        " writer's time spent on the mesh alone; path: the writer's output path, its time less\n"
        " the arithmetic, against the fprintf replay; object: a SceneWriter's speed over the\n"
        " module-wide functions)\n");
}

}  // namespace

int main(int argc, char** argv) {
    register_cases();
    return bench::run_interleaved_and_summarise(argc, argv, print_summary);
}
