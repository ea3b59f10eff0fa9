// glb_peers_bench: one ready Mesh, the (256, 256) superquadric (about two
// million triangles), written as a .glb file on disk by scenelib's
// SceneWriter, by tinygltf and by assimp's glTF 2 exporter, beside the
// floor: the finished file's bytes written with one fwrite.  Each writer is
// given the same Mesh and timed until its file is closed; the conversion of
// the Mesh's doubles into each library's own model is part of its time.
// The cases run interleaved in one process, repeated, and the summary takes
// each one's best repetition, which a busy machine disturbs least.
//
// Before the timing, each writer writes the file once in a child process of
// its own, forked when only the Mesh is built: its peak resident memory
// beyond what the child started with is the writer's memory.
//
// scenelib_1 is scenelib with its store on one thread; fwrite_res is the
// floor with the file's blocks set aside before the fwrite, as scenelib's
// writer to a path sets them aside; mesh is not a writer but the
// superquadric_mesh call that makes the Mesh, timed the same way.  A peer
// whose Debian package is missing is left out, and the summary says which.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/summary.h"
#include "scenelib/formats/shared/triangle_store.h"
#include "scenelib/scenelib.h"

#ifdef SCENELIB_BENCH_TINYGLTF
#include <tiny_gltf.h>
#endif
#ifdef SCENELIB_BENCH_ASSIMP
#include <assimp/scene.h>

#include <assimp/Exporter.hpp>
#endif

namespace {

using scenelib::Mesh;
using scenelib::SceneFormat;
using scenelib::SceneWriter;
using scenelib::Vec4;

// glb_bench's superquadric at four times its resolution.
constexpr int resolution = 256;
constexpr double size = 1.5;
constexpr double exponent = 1.6;

Mesh make_mesh() {
    return scenelib::superquadric_mesh(Vec4{0.0, 0.0, 0.0, 1.0}, size, size, size, exponent,
                                       exponent, resolution, resolution);
}

const Mesh& the_mesh() {
    static const Mesh mesh = make_mesh();
    return mesh;
}

std::filesystem::path scratch_file(const char* name) {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "glb_peers.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder / name;
}

std::uintmax_t bytes_of(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    return error ? 0 : bytes;
}

// ---- The writers ----------------------------------------------------------

bool scenelib_glb(const Mesh& mesh, const std::filesystem::path& path) {
    SceneWriter writer(path, SceneFormat::glb);
    writer.mesh(mesh);
    writer.finish();
    return true;
}

// The same with the store's work on the calling thread alone: what the
// threads buy.
bool scenelib_glb_one_thread(const Mesh& mesh, const std::filesystem::path& path) {
    scenelib::set_mesh_threads(1);
    const bool written = scenelib_glb(mesh, path);
    scenelib::set_mesh_threads(0);
    return written;
}

std::string scenelib_bytes() {
    const std::filesystem::path path = scratch_file("bytes.glb");
    scenelib_glb(the_mesh(), path);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fwrite_floor(const std::string& bytes, const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return (std::fclose(file) == 0) && written;
}

// The same with the file's blocks set aside first (posix_fallocate), as
// scenelib's writer to a path does for a file whose length it knows: the
// floor of that way of writing.
bool fwrite_reserved_floor(const std::string& bytes, const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    (void)::posix_fallocate(::fileno(file), 0, static_cast<off_t>(bytes.size()));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return (std::fclose(file) == 0) && written;
}

#ifdef SCENELIB_BENCH_TINYGLTF
// The model a tinygltf user builds from the Mesh: one buffer of float
// positions, float normals and 32-bit indices, each a bufferView and an
// accessor, the positions with their extremes, as glTF requires.
bool tinygltf_glb(const Mesh& mesh, const std::filesystem::path& path) {
    const std::size_t corners = mesh.positions.size(), triangles = mesh.triangles.size();
    tinygltf::Model model;
    tinygltf::Buffer buffer;
    const std::size_t floats_bytes = corners * 3 * sizeof(float);
    buffer.data.resize(2 * floats_bytes + triangles * 3 * sizeof(std::uint32_t));
    auto* positions = reinterpret_cast<float*>(buffer.data.data());
    auto* normals = reinterpret_cast<float*>(buffer.data.data() + floats_bytes);
    std::vector<double> low(3, 1e300), high(3, -1e300);
    for (std::size_t k = 0; k < corners; ++k) {
        for (int i = 0; i < 3; ++i) {
            const float p = static_cast<float>(mesh.positions[k][i]);
            positions[3 * k + i] = p;
            normals[3 * k + i] = static_cast<float>(mesh.normals[k][i]);
            low[i] = std::min<double>(low[i], p);
            high[i] = std::max<double>(high[i], p);
        }
    }
    std::memcpy(buffer.data.data() + 2 * floats_bytes, mesh.triangles.data(),
                triangles * 3 * sizeof(std::uint32_t));
    model.buffers.push_back(std::move(buffer));
    const auto view = [&](std::size_t offset, std::size_t length, int target) {
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = offset;
        v.byteLength = length;
        v.target = target;
        model.bufferViews.push_back(v);
    };
    view(0, floats_bytes, TINYGLTF_TARGET_ARRAY_BUFFER);
    view(floats_bytes, floats_bytes, TINYGLTF_TARGET_ARRAY_BUFFER);
    view(2 * floats_bytes, triangles * 3 * sizeof(std::uint32_t),
         TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    const auto accessor = [&](int view_index, int component, std::size_t count, int type) {
        tinygltf::Accessor a;
        a.bufferView = view_index;
        a.byteOffset = 0;
        a.componentType = component;
        a.count = count;
        a.type = type;
        model.accessors.push_back(a);
    };
    accessor(0, TINYGLTF_COMPONENT_TYPE_FLOAT, corners, TINYGLTF_TYPE_VEC3);
    model.accessors.back().minValues = low;
    model.accessors.back().maxValues = high;
    accessor(1, TINYGLTF_COMPONENT_TYPE_FLOAT, corners, TINYGLTF_TYPE_VEC3);
    accessor(2, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, 3 * triangles, TINYGLTF_TYPE_SCALAR);
    tinygltf::Primitive primitive;
    primitive.attributes["POSITION"] = 0;
    primitive.attributes["NORMAL"] = 1;
    primitive.indices = 2;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Mesh m;
    m.primitives.push_back(primitive);
    model.meshes.push_back(m);
    tinygltf::Node node;
    node.mesh = 0;
    model.nodes.push_back(node);
    tinygltf::Scene scene;
    scene.nodes.push_back(0);
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    model.asset.version = "2.0";
    tinygltf::TinyGLTF gltf;
    return gltf.WriteGltfSceneToFile(&model, path.string(), false, true, false, true);
}
#endif

#ifdef SCENELIB_BENCH_ASSIMP
// The scene an assimp user builds from the Mesh: one aiMesh of float
// vertices and normals and a face of three indices for each triangle.
bool assimp_glb(const Mesh& mesh, const std::filesystem::path& path) {
    const std::size_t corners = mesh.positions.size(), triangles = mesh.triangles.size();
    aiScene scene;
    scene.mRootNode = new aiNode();
    scene.mRootNode->mNumMeshes = 1;
    scene.mRootNode->mMeshes = new unsigned[1]{0};
    scene.mNumMaterials = 1;
    scene.mMaterials = new aiMaterial* [1] { new aiMaterial() };
    scene.mNumMeshes = 1;
    auto* m = new aiMesh();
    scene.mMeshes = new aiMesh* [1] { m };
    m->mMaterialIndex = 0;
    m->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    m->mNumVertices = static_cast<unsigned>(corners);
    m->mVertices = new aiVector3D[corners];
    m->mNormals = new aiVector3D[corners];
    for (std::size_t k = 0; k < corners; ++k) {
        const auto& p = mesh.positions[k];
        const auto& n = mesh.normals[k];
        m->mVertices[k] = aiVector3D(static_cast<float>(p[0]), static_cast<float>(p[1]),
                                     static_cast<float>(p[2]));
        m->mNormals[k] = aiVector3D(static_cast<float>(n[0]), static_cast<float>(n[1]),
                                    static_cast<float>(n[2]));
    }
    m->mNumFaces = static_cast<unsigned>(triangles);
    m->mFaces = new aiFace[triangles];
    for (std::size_t t = 0; t < triangles; ++t) {
        aiFace& face = m->mFaces[t];
        face.mNumIndices = 3;
        face.mIndices = new unsigned[3];
        for (int i = 0; i < 3; ++i) face.mIndices[i] = mesh.triangles[t][i];
    }
    Assimp::Exporter exporter;
    return exporter.Export(&scene, "glb2", path.string()) == AI_SUCCESS;
}
#endif

// ---- Timing ---------------------------------------------------------------

struct Writer {
    const char* name;
    bool (*write)(const Mesh&, const std::filesystem::path&);
};

const std::string& floor_bytes() {
    static const std::string bytes = scenelib_bytes();
    return bytes;
}

// Not a writer: the Mesh itself made again, which a scene of the shape
// pays before any writer, beside what the writers take.
bool mesh_itself(const Mesh&, const std::filesystem::path&) {
    const Mesh made = make_mesh();
    benchmark::DoNotOptimize(made.positions.data());
    return !made.triangles.empty();
}

bool floor_write(const Mesh&, const std::filesystem::path& path) {
    return fwrite_floor(floor_bytes(), path);
}

bool reserved_floor_write(const Mesh&, const std::filesystem::path& path) {
    return fwrite_reserved_floor(floor_bytes(), path);
}

std::vector<Writer> writers() {
    std::vector<Writer> list{{"scenelib", scenelib_glb}, {"scenelib_1", scenelib_glb_one_thread}};
#ifdef SCENELIB_BENCH_TINYGLTF
    list.push_back({"tinygltf", tinygltf_glb});
#endif
#ifdef SCENELIB_BENCH_ASSIMP
    list.push_back({"assimp", assimp_glb});
#endif
    list.push_back({"fwrite", floor_write});
    list.push_back({"fwrite_res", reserved_floor_write});
    list.push_back({"mesh", mesh_itself});
    return list;
}

void run_writer(benchmark::State& state, Writer writer) {
    const Mesh& mesh = the_mesh();
    const std::filesystem::path path = scratch_file((std::string(writer.name) + ".glb").c_str());
    for (auto _ : state) {
        if (!writer.write(mesh, path)) {
            state.SkipWithError("the writer failed");
            return;
        }
    }
    state.counters["triangles"] = static_cast<double>(mesh.triangles.size());
    state.counters["file_bytes"] = static_cast<double>(bytes_of(path));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(mesh.triangles.size()));
}

// The kilobytes of a line of /proc/self/status ("VmRSS:", "VmHWM:").
long status_kib(const char* key) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, key, std::strlen(key)) == 0)
            kib = std::strtol(line + std::strlen(key), nullptr, 10);
    std::fclose(status);
    return kib;
}

// The writer's peak resident memory beyond the child's start, in bytes, or
// -1 where it cannot be read.  The child resets its high-water mark
// (clear_refs 5) before the write.
long long peak_memory(const Writer& writer) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::close(pipe_ends[0]);
        long long bytes = -1;
        const int clear = ::open("/proc/self/clear_refs", O_WRONLY);
        if (clear >= 0 && ::write(clear, "5", 1) == 1) {
            const long start = status_kib("VmRSS:");
            if (writer.write(the_mesh(), scratch_file("memory.glb")))
                bytes = (status_kib("VmHWM:") - start) * 1024LL;
        }
        if (::write(pipe_ends[1], &bytes, sizeof bytes) != sizeof bytes) _exit(1);
        _exit(0);
    }
    ::close(pipe_ends[1]);
    long long bytes = -1;
    if (::read(pipe_ends[0], &bytes, sizeof bytes) != sizeof bytes) bytes = -1;
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return bytes;
}

std::string ratio(double numerator, double denominator) {
    if (numerator <= 0.0 || denominator <= 0.0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", numerator / denominator);
    return text;
}

void print_summary(const bench::RunCollector& runs, const std::vector<Writer>& list,
                   std::map<std::string, long long>& memory) {
    const Mesh& mesh = the_mesh();
    const auto best = [&](const std::string& name) {
        return runs.best_seconds("glb_256x256/" + name);
    };
    std::printf(
        "\nSummary: the (256, 256) superquadric's Mesh, %zu triangles over %zu corners, as a "
        ".glb file on disk; best of the repetitions, interleaved\n",
        mesh.triangles.size(), mesh.positions.size());
    const double floor = best("fwrite"), scenelib = best("scenelib"), tinygltf = best("tinygltf");
    std::printf("%-10s %10s %14s %12s %12s %16s %16s\n", "writer", "seconds", "M triangles/s",
                "x fwrite", "x tinygltf", "file bytes", "peak memory");
    for (const Writer& w : list) {
        const double seconds = best(w.name);
        if (seconds <= 0.0) continue;
        std::printf("%-10s %10.4f %14.1f %12s %12s %16.0f %16lld\n", w.name, seconds,
                    mesh.triangles.size() / seconds / 1e6, ratio(seconds, floor).c_str(),
                    ratio(seconds, tinygltf).c_str(),
                    runs.counter(std::string("glb_256x256/") + w.name, "file_bytes"),
                    memory[w.name]);
    }
#ifndef SCENELIB_BENCH_TINYGLTF
    std::printf("tinygltf: not measured, libtinygltf-dev was not found\n");
#endif
#ifndef SCENELIB_BENCH_ASSIMP
    std::printf("assimp: not measured, libassimp-dev was not found\n");
#endif
    const long long own = memory["scenelib"];
    const double file = static_cast<double>(floor_bytes().size());
    if (own > 0)
        std::printf(
            "scenelib's peak memory beyond the Mesh: %.3f of its file's bytes (%+.1f MiB)\n",
            own / file, (own - file) / 1048576.0);
    std::printf(
        "scenelib: %s of tinygltf's time, %s of the fwrite floor's, %s of the floor with the "
        "file's room set aside first (fwrite_res)\n",
        ratio(scenelib, tinygltf).c_str(), ratio(scenelib, floor).c_str(),
        ratio(scenelib, best("fwrite_res")).c_str());
    std::printf("scenelib on one thread (scenelib_1): %s of its time on up to %u threads\n",
                ratio(best("scenelib_1"), scenelib).c_str(),
                scenelib::mesh_threads(mesh.triangles.size()));
}

}  // namespace

int main(int argc, char** argv) {
    // The Mesh is made here, so that every child starts with it.
    the_mesh();
    const std::vector<Writer> list = writers();
    // Before any writer has run in this process, so that no child starts
    // with memory another writer left behind; the floor's is its string.
    std::map<std::string, long long> memory;
    for (const Writer& w : list)
        if (w.write != floor_write && w.write != reserved_floor_write)
            memory[w.name] = peak_memory(w);
    memory["fwrite"] = memory["fwrite_res"] = static_cast<long long>(floor_bytes().size());

    for (const Writer& w : list) {
        benchmark::RegisterBenchmark((std::string("glb_256x256/") + w.name).c_str(), run_writer, w)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.3)
            ->Repetitions(5);
    }
    const int status = bench::run_interleaved_and_summarise(
        argc, argv, [&](const bench::RunCollector& runs) { print_summary(runs, list, memory); });
    std::error_code ignored;
    std::filesystem::remove_all(scratch_file("x").parent_path(), ignored);
    return status;
}
