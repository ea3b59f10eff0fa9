// mesh_generation_bench: each shape's Mesh made at (16, 16), (64, 64) and
// (256, 256), in triangles a second, and the superquadric's beside the way
// it was made before its grid shared its terms and indices (each band
// edge's cosine, sine and powers worked out again for every column, every
// corner found again through a hash table), in the same run, and beside
// the time its arrays alone take to fill, on one thread by push_back and
// as the generator fills them.  A summary prints the ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/summary.h"
#include "scenelib/internal/shapes.h"
#include "scenelib/internal/threads.h"
#include "scenelib/scenelib.h"

namespace {

using scenelib::Mesh;
using scenelib::Vec4;

const Vec4 centre = {0.5, -1.0, 2.0, 1.0};
const Vec4 ring_axis = {0.0, 1.0, 1.0, 0.0};
const Vec4 cone_base = {0.0, 0.0, 0.0, 1.2}, cone_apex = {1.0, 2.0, 3.0, 0.4};
const Vec4 ball = {0.25, -1.5, 2.0, 1.75};
// The driver's exponents in its most demanding sequence.
constexpr double lat_exponent = 0.5, lon_exponent = 2.5;

// The superquadric's Mesh as it was made before: the corners of each
// column's two edges from their longitudes' terms and the band edge's,
// which every column worked out again, handed triangle by triangle to the
// hashing builder.
struct Terms {
    double c, s, c_power, s_power, c_normal, s_normal;
};

Terms terms_of(double angle, double exponent) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {c,
            s,
            scenelib::signed_power(c, exponent),
            scenelib::signed_power(s, exponent),
            scenelib::signed_power(c, 2.0 - exponent),
            scenelib::signed_power(s, 2.0 - exponent)};
}

// Hides the builder's whole-mesh entry, so that it hashes every corner.
class Hashing final : public scenelib::TriangleSink {
public:
    void triangle(const Vec4 (&positions)[3], const Vec4 (&normals)[3]) override {
        builder.triangle(positions, normals);
    }
    scenelib::MeshBuilder builder;
};

Mesh superquadric_before(double r, int mesh_u, int mesh_v) {
    const int columns = 4 * mesh_u, bands = 4 * mesh_v;
    Hashing sink;
    sink.builder.expect(static_cast<std::size_t>(columns) * (2 * bands - 2),
                        static_cast<std::size_t>(columns + 1) * (bands + 1));
    const double du = vecmath::two_pi / columns, dv = vecmath::pi / bands;
    struct Edge {
        Terms u;
        bool sphere;
        Vec4 p, n;
    };
    const auto edge_at = [&](double u) {
        const Terms t = terms_of(u, lon_exponent);
        return Edge{t, std::fabs(t.c) < 0.001 || std::fabs(t.s) < 0.001, {}, {}};
    };
    const auto corner = [&](Edge& e, const Terms& v) {
        e.p = {r * v.c_power * e.u.c_power + centre.x, r * v.c_power * e.u.s_power + centre.y,
               r * v.s_power + centre.z, 0.0};
        e.n = e.sphere ? Vec4{e.u.c * v.c, e.u.s * v.c, v.s, 0.0}
                       : Vec4{v.c_normal * e.u.c_normal / r, v.c_normal * e.u.s_normal / r,
                              v.s_normal / r, 0.0};
        vecmath::vec_normalize(&e.n);
    };
    double u = 0.0;
    Edge left = edge_at(u);
    for (int i = 0; i < columns; ++i) {
        Edge right = edge_at(u + du);
        double v = -vecmath::half_pi;
        const Terms south = terms_of(v, lat_exponent);
        corner(left, south);
        corner(right, south);
        for (int j = 0; j < bands; ++j) {
            const Terms upper = terms_of(v + dv, lat_exponent);
            const Edge ll = left, rl = right;
            corner(left, upper);
            if (j == bands - 1) {
                sink.triangle({ll.p, rl.p, left.p}, {ll.n, rl.n, left.n});
            } else {
                corner(right, upper);
                sink.triangle({ll.p, right.p, left.p}, {ll.n, right.n, left.n});
                if (j > 0) sink.triangle({ll.p, rl.p, right.p}, {ll.n, rl.n, right.n});
            }
            v = v + dv;
        }
        u = u + du;
        left = right;
    }
    return sink.builder.take();
}

// The superquadric's counts at (mesh_u, mesh_v) with smooth poles.
struct Counts {
    std::size_t columns, rows, corners, triangles;
};
Counts counts(int mesh_u, int mesh_v) {
    const std::size_t columns = 4 * static_cast<std::size_t>(mesh_u);
    const std::size_t bands = 4 * static_cast<std::size_t>(mesh_v);
    return {columns, bands - 1, columns * (bands - 1) + 2, columns * (2 * bands - 2)};
}

// What bounds a way of making it: the superquadric's arrays, as many
// corners and triangles, filled with numbers that cost nothing to work out
// (the memory a new Mesh takes, page by page, and the stores), on one
// thread by push_back.
Mesh memory_floor(int mesh_u, int mesh_v) {
    const Counts n = counts(mesh_u, mesh_v);
    Mesh mesh;
    mesh.positions.reserve(n.corners);
    mesh.normals.reserve(n.corners);
    mesh.triangles.reserve(n.triangles);
    for (std::size_t k = 0; k < n.corners; ++k) {
        const double x = static_cast<double>(k);
        mesh.positions.push_back({x, x, x});
        mesh.normals.push_back({0.0, 0.0, 1.0});
    }
    for (std::size_t t = 0; t < n.triangles; ++t) {
        const auto k = static_cast<std::uint32_t>(t / 2);
        mesh.triangles.push_back({k, k + 1, k + 2});
    }
    return mesh;
}

// How many threads the generator takes for the superquadric.
unsigned generator_threads(const Counts& n) {
    const unsigned threads = scenelib::generation_threads(n.corners);
    return threads < n.columns ? threads : static_cast<unsigned>(n.columns);
}

// The same arrays as the generator fills its own: sized on up to three
// threads at once, then stored by index a range of columns a thread, on as
// many threads as it takes.
Mesh memory_floor_split(int mesh_u, int mesh_v) {
    const Counts n = counts(mesh_u, mesh_v);
    const unsigned threads = generator_threads(n);
    Mesh mesh = scenelib::sized_mesh(n.corners, n.triangles, threads);
    const std::size_t per_column = n.triangles / n.columns;
    scenelib::split_over_threads(
        threads, n.columns, [&](unsigned, std::uint64_t begin, std::uint64_t end) {
            for (std::size_t k = 1 + begin * n.rows; k < 1 + end * n.rows; ++k) {
                const double x = static_cast<double>(k);
                mesh.positions[k] = {x, x, x};
                mesh.normals[k] = {0.0, 0.0, 1.0};
            }
            for (std::size_t t = begin * per_column; t < end * per_column; ++t) {
                const auto k = static_cast<std::uint32_t>(t / 2);
                mesh.triangles[t] = {k, k + 1, k + 2};
            }
        });
    mesh.positions.front() = mesh.positions.back() = {0.0, 0.0, 0.0};
    mesh.normals.front() = mesh.normals.back() = {0.0, 0.0, 1.0};
    return mesh;
}

template <class Make>
void triangles_a_second(benchmark::State& state, int n, Make make) {
    std::size_t triangles = 0;
    for (auto _ : state) {
        const Mesh mesh = make(n);
        triangles = mesh.triangles.size();
        benchmark::DoNotOptimize(mesh.positions.data());
    }
    state.counters["triangles_per_second"] = benchmark::Counter(
        static_cast<double>(triangles), benchmark::Counter::kIsIterationInvariantRate);
}

// Each shape and size a benchmark of its own name ("superquadric/64"), in
// real time (the generators may take several threads), the superquadric
// as it was made before and the floors just ahead of it at each size, so
// that a busy machine disturbs them all alike.
template <class Make>
void add(const std::string& name, int n, Make make) {
    benchmark::RegisterBenchmark(
        name.c_str(), [n, make](benchmark::State& state) { triangles_a_second(state, n, make); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

const bool registered = [] {
    for (const int n : {16, 64, 256}) {
        const std::string size = "/" + std::to_string(n);
        add("superquadric_before" + size, n, [](int m) { return superquadric_before(1.5, m, m); });
        add("memory_floor" + size, n, [](int m) { return memory_floor(m, m); });
        add("memory_floor_split" + size, n, [](int m) { return memory_floor_split(m, m); });
        add("superquadric" + size, n, [](int m) {
            return scenelib::superquadric_mesh(centre, 1.5, 1.5, 1.5, lat_exponent, lon_exponent, m,
                                               m);
        });
    }
    for (const int n : {16, 64, 256}) {
        const std::string size = "/" + std::to_string(n);
        add("sphere" + size, n, [](int m) { return scenelib::sphere_mesh(ball, m, m); });
        add("torus" + size, n,
            [](int m) { return scenelib::torus_mesh(centre, ring_axis, 2.0, 0.5, m, m); });
        // The cone is one band of 4u triangles: it has 16 times the u to
        // give it some work.
        add("cone" + size, n * 16,
            [](int m) { return scenelib::cone_mesh(cone_base, cone_apex, m, 1); });
    }
    return true;
}();

void summarise(const bench::RunCollector& runs) {
    std::printf("\nSummary: each shape's Mesh, in million triangles a second\n");
    const auto rate = [&](const std::string& name) {
        return runs.counter(name, "triangles_per_second") / 1e6;
    };
    for (const char* size : {"16", "64", "256"}) {
        const double before = rate(std::string("superquadric_before/") + size);
        const double now = rate(std::string("superquadric/") + size);
        const double floor = rate(std::string("memory_floor/") + size);
        const double split = rate(std::string("memory_floor_split/") + size);
        const int n = std::stoi(size);
        const unsigned threads = generator_threads(counts(n, n));
        std::printf(
            "superquadric (%s, %s): %.1f, before %.1f: %.1f times, on %u thread%s; the arrays "
            "alone %.1f on one thread by push_back, %.1f sized and stored as the generator "
            "stores them\n",
            size, size, now, before, before > 0 ? now / before : 0.0, threads,
            threads == 1 ? "" : "s", floor, split);
    }
    for (const char* shape : {"sphere", "torus", "cone"})
        for (const char* size : {"16", "64", "256"})
            std::printf("%s (%s, %s): %.1f\n", shape, size, size,
                        rate(std::string(shape) + "/" + size));
    std::printf("(the cone at 16 times the u, 1 band)\n");
}

}  // namespace

int main(int argc, char** argv) { return bench::run_and_summarise(argc, argv, summarise); }
