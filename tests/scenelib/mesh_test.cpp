// The shapes as data: each shape's Mesh against the text of the same call,
// the corners it shares, the checks of SceneWriter::mesh, and the text of
// a Mesh written back in every format.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "scenelib/internal/shapes.h"
#include "scenelib/internal/threads.h"
#include "scenelib/scenelib.h"
#include "support/memory_stream.h"
#include "vecmath/vecmath.h"

namespace {

using scenelib::Mesh;
using scenelib::SceneFormat;
using scenelib::SceneWriter;
using scenelib::Vec4;

// What a SceneWriter of the format writes in write (finished at its end).
std::string writer_text(SceneFormat format, const std::function<void(SceneWriter&)>& write) {
    scenetest::MemoryStream memory;
    {
        SceneWriter writer(memory.get(), format);
        writer.set_surface_name("shiny");
        write(writer);
        writer.finish();
    }
    return memory.text();
}

// One shape: its own mesh call on a writer, and its Mesh at the same
// resolution.
struct ShapeCase {
    const char* what;
    int u, v;
    std::function<void(SceneWriter&)> call;
    std::function<Mesh()> mesh;
    std::size_t triangles, corners;
};

const Vec4 centre{0.5, -1, 2, 1};
const Vec4 ball{0.25, -1.5, 2, 1.75};
const Vec4 ring_axis{1, 2, 2, 0};
const Vec4 cone_base{0, 0, 0, 1.2}, cone_apex{1, 2, 3, 0.4};

// The counts: a superquadric's 4u columns (the last column is the first
// again) by 4v - 1 latitudes between the poles, and one corner at each
// pole where its latitude exponent is below 2 (the pole is smooth), 4u at
// each tip otherwise; the sphere's 6 u^2 + 2 lattice points (its faces
// share their edges); the torus's u v; the cone's two rings of 2u.
std::vector<ShapeCase> shape_cases() {
    return {
        {"superquadric", 4, 4, [](SceneWriter& w) { w.superquadric(centre, 1, 1.5, 2, 0.5, 1.6); },
         [] { return scenelib::superquadric_mesh(centre, 1, 1.5, 2, 0.5, 1.6, 4, 4); }, 480,
         16 * 15 + 2},
        {"superquadric 3 by 2", 3, 2,
         [](SceneWriter& w) { w.superquadric(centre, 2, 1, 1, 2.5, 0.4); },
         [] { return scenelib::superquadric_mesh(centre, 2, 1, 1, 2.5, 0.4, 3, 2); },
         4 * 3 * (8 * 2 - 2), 12 * 7 + 2 * 12},
        {"sphere", 3, 3, [](SceneWriter& w) { w.sphere_mesh(ball); },
         [] { return scenelib::sphere_mesh(ball, 3, 3); }, 12 * 3 * 3, 6 * 3 * 3 + 2},
        {"torus", 6, 5, [](SceneWriter& w) { w.torus_mesh(centre, ring_axis, 2, 0.5); },
         [] { return scenelib::torus_mesh(centre, ring_axis, 2, 0.5, 6, 5); }, 2 * 6 * 5, 6 * 5},
        {"cone", 5, 2, [](SceneWriter& w) { w.cone_mesh(cone_base, cone_apex); },
         [] { return scenelib::cone_mesh(cone_base, cone_apex, 5, 2); }, 4 * 5, 2 * 10},
    };
}

// A corner's position as NFF text prints it ("%g" of x, y, z).
std::string printed(const std::array<double, 3>& p) {
    char line[128];
    std::snprintf(line, sizeof line, "%g %g %g", p[0], p[1], p[2]);
    return line;
}

// The positions the writer's own call prints, each as NFF writes it.
std::set<std::string> text_positions(const ShapeCase& c) {
    std::istringstream in(writer_text(SceneFormat::nff, [&](SceneWriter& w) {
        w.set_mesh_resolution(c.u, c.v);
        c.call(w);
    }));
    std::set<std::string> positions;
    std::string word;
    while (in >> word) {
        int count = 0;
        in >> count;
        for (int k = 0; k < count; ++k) {
            std::array<double, 3> p{}, n{};
            in >> p[0] >> p[1] >> p[2] >> n[0] >> n[1] >> n[2];
            positions.insert(printed(p));
        }
    }
    return positions;
}

// The Mesh is the text's surface: as many triangles, and every corner one
// that the text prints (the seams' and poles' exact points print as the
// text's do, to six digits).
TEST(ShapeMesh, CornersAreTheTextsCorners) {
    for (const ShapeCase& c : shape_cases()) {
        SCOPED_TRACE(c.what);
        const Mesh mesh = c.mesh();
        EXPECT_EQ(mesh.triangles.size(), c.triangles);
        const std::set<std::string> text = text_positions(c);
        for (const auto& p : mesh.positions) EXPECT_EQ(text.count(printed(p)), 1u) << printed(p);
    }
}

TEST(ShapeMesh, EqualCornersAreStoredOnce) {
    for (const ShapeCase& c : shape_cases()) {
        SCOPED_TRACE(c.what);
        const Mesh mesh = c.mesh();
        EXPECT_EQ(mesh.positions.size(), c.corners);
        EXPECT_EQ(mesh.normals.size(), c.corners);
        // No two stored corners are the same corner.
        for (std::size_t a = 0; a < mesh.positions.size(); ++a)
            for (std::size_t b = a + 1; b < mesh.positions.size(); ++b)
                EXPECT_FALSE(mesh.positions[a] == mesh.positions[b] &&
                             mesh.normals[a] == mesh.normals[b])
                    << a << " and " << b;
    }
}

// Where a format writes an indexed mesh, a shape's own call writes its
// Mesh: the same corners, shared as the Mesh shares them.
TEST(SceneWriterMesh, AShapesMeshIsWhatTheIndexedFormatsWrite) {
    for (const SceneFormat format : {SceneFormat::pbrt, SceneFormat::x3d, SceneFormat::glb}) {
        SCOPED_TRACE(scenelib::format_name(format));
        for (const ShapeCase& c : shape_cases()) {
            SCOPED_TRACE(c.what);
            const Mesh mesh = c.mesh();
            const auto own = [&](SceneWriter& w) {
                w.set_mesh_resolution(c.u, c.v);
                c.call(w);
            };
            EXPECT_EQ(writer_text(format, [&](SceneWriter& w) { w.mesh(mesh); }),
                      writer_text(format, own));
        }
    }
}

// Two triangles sharing an edge, as a caller makes them.
Mesh two_triangles() {
    Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    m.triangles = {{0, 1, 2}, {0, 2, 3}};
    return m;
}

TEST(SceneWriterMesh, ACallersMeshInTheIndexedFormats) {
    const Mesh m = two_triangles();
    EXPECT_EQ(writer_text(SceneFormat::pbrt, [&](SceneWriter& w) { w.mesh(m); }),
              "AttributeBegin\n"
              "  NamedMaterial \"shiny\"\n"
              "  Shape \"trianglemesh\" \"point3 P\" [ 0 0 0  1 0 0  1 1 0  0 1 0 ]"
              " \"integer indices\" [ 0 1 2  0 2 3 ] \"normal N\" [ 0 0 1  0 0 1  0 0 1  0 0 1 ]\n"
              "AttributeEnd\n");
    // X3D's frame is the caller's mirrored, each triangle's corners reversed.
    EXPECT_EQ(writer_text(SceneFormat::x3d, [&](SceneWriter& w) { w.mesh(m); }),
              "Shape { appearance Appearance { material USE shiny } geometry IndexedTriangleSet {"
              " index [ 0 2 1 0 3 2 ] coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }"
              " normal Normal { vector [ 0 0 -1, 0 0 -1, 0 0 -1, 0 0 -1 ] } solid FALSE } }\n");
    EXPECT_EQ(writer_text(SceneFormat::polyray, [&](SceneWriter& w) { w.mesh(m); }),
              "object { patch <0, 0, 0>, <0, 0, 1>, <1, 0, 0>, <0, 0, 1>, <1, 1, 0>, <0, 0, 1>"
              " shiny }\n"
              "object { patch <0, 0, 0>, <0, 0, 1>, <1, 1, 0>, <0, 0, 1>, <0, 1, 0>, <0, 0, 1>"
              " shiny }\n");
}

// A mesh made bad, and the message that refuses it.
struct SpoiledMesh {
    const char* what;
    std::function<void(Mesh&)> spoil;
    const char* message;
};

TEST(SceneWriterMesh, ABadMeshIsRefusedBeforeAnyText) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const SpoiledMesh cases[] = {
        {"an index past the corners", [](Mesh& m) { m.triangles[1][2] = 4; },
         "mesh: triangle 1 has corner 4 of 4 corners"},
        {"a normal too long",
         [](Mesh& m) {
             m.normals[2] = {0, 0, 1.01};
         },
         "mesh: normal 2 is not of unit length"},
        {"a zero normal",
         [](Mesh& m) {
             m.normals[0] = {0, 0, 0};
         },
         "mesh: normal 0 is not of unit length"},
        {"a NaN normal",
         [nan](Mesh& m) {
             m.normals[3] = {nan, 0, 1};
         },
         "mesh: normal 3 is not of unit length"},
        {"an infinite position",
         [inf](Mesh& m) {
             m.positions[1] = {0, inf, 0};
         },
         "mesh: position 1 is not finite"},
        {"a NaN position",
         [nan](Mesh& m) {
             m.positions[0] = {nan, 0, 0};
         },
         "mesh: position 0 is not finite"},
        {"fewer normals than positions", [](Mesh& m) { m.normals.pop_back(); },
         "mesh: 4 positions with 3 normals"},
    };
    for (int code = 0; code < scenelib::format_count(); ++code) {
        const auto format = static_cast<SceneFormat>(code);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(scenelib::format_name(format)) + ": " + c.what);
            Mesh m = two_triangles();
            c.spoil(m);
            const std::string empty = writer_text(format, [](SceneWriter&) {});
            const std::string text = writer_text(format, [&](SceneWriter& w) {
                try {
                    w.mesh(m);
                    ADD_FAILURE() << "no SceneError";
                } catch (const scenelib::SceneError& e) {
                    EXPECT_STREQ(e.what(), c.message);
                }
            });
            EXPECT_EQ(text, empty);
        }
    }
}

// A large mesh is checked in parts on several threads: the fault told is
// still the first one in order, wherever the others are.
TEST(CheckMesh, SplitOverThreadsTellsTheFirstFault) {
    const double inf = std::numeric_limits<double>::infinity();
    // A strip of 40 corners and 38 triangles: four parts of 10 corners.
    Mesh strip;
    for (std::uint32_t k = 0; k < 40; ++k) {
        strip.positions.push_back({double(k), double(k % 2), 0.0});
        strip.normals.push_back({0.0, 0.0, 1.0});
        if (k + 2 < 40) strip.triangles.push_back({k, k + 1, k + 2});
    }
    const SpoiledMesh cases[] = {
        {"faults in the last parts",
         [](Mesh& m) {
             m.normals[37] = {0, 0, 2};
             m.normals[21] = {0, 0, 2};
         },
         "mesh: normal 21 is not of unit length"},
        {"a position after a normal",
         [inf](Mesh& m) {
             m.positions[25] = {inf, 0, 0};
             m.normals[9] = {0, 0, 0};
         },
         "mesh: normal 9 is not of unit length"},
        {"a corner's position before its normal",
         [inf](Mesh& m) {
             m.positions[13] = {inf, 0, 0};
             m.normals[13] = {0, 0, 0};
             m.normals[33] = {0, 0, 0};
         },
         "mesh: position 13 is not finite"},
        {"the last corner",
         [](Mesh& m) {
             m.normals[39] = {1, 1, 0};
         },
         "mesh: normal 39 is not of unit length"},
        {"triangles in two parts",
         [](Mesh& m) {
             m.triangles[30] = {0, 40, 1};
             m.triangles[11] = {41, 0, 42};
         },
         "mesh: triangle 11 has corner 41 of 40 corners"},
    };
    for (const unsigned threads : {1u, 4u}) {
        scenelib::set_mesh_threads(threads);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " on " + std::to_string(threads) + " threads");
            Mesh m = strip;
            c.spoil(m);
            try {
                scenelib::check_mesh(m);
                ADD_FAILURE() << "no SceneError";
            } catch (const scenelib::SceneError& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
        EXPECT_NO_THROW(scenelib::check_mesh(strip));
    }
    scenelib::set_mesh_threads(0);
}

TEST(ShapeMesh, ResolutionsOutsideTheRangeAreRefused) {
    EXPECT_THROW(scenelib::superquadric_mesh(centre, 1, 1, 1, 1, 1, 0, 4), scenelib::SceneError);
    EXPECT_THROW(scenelib::sphere_mesh(ball, 4, 32768), scenelib::SceneError);
    EXPECT_THROW(scenelib::cone_mesh(cone_base, cone_apex, -1, 1), scenelib::SceneError);
    try {
        scenelib::torus_mesh(centre, Vec4{0, 0, 0, 0}, 2, 0.5, 4, 4);
        ADD_FAILURE() << "no SceneError";
    } catch (const scenelib::SceneError& e) {
        EXPECT_STREQ(e.what(), "torus_mesh: normal (0, 0, 0) is zero");
    }
}

// Every corner of a superquadric's Mesh but its poles is, bit for bit in
// position and normal, one the generator hands the text.
TEST(ShapeMesh, TheSuperquadricsCornersAreTheTextsBitForBit) {
    struct Corners final : scenelib::TriangleSink {
        void triangle(const Vec4 (&positions)[3], const Vec4 (&normals)[3]) override {
            for (int k = 0; k < 3; ++k)
                seen.insert({positions[k].x, positions[k].y, positions[k].z, normals[k].x,
                             normals[k].y, normals[k].z});
        }
        std::set<std::array<double, 6>> seen;
    };
    // Smooth poles, the sphere's direction near the principal longitudes,
    // tips, and radii that differ.
    const double exponents[][2] = {{0.5, 2.5}, {1, 1}, {3, 0.7}, {2, 2}};
    for (const auto& e : exponents) {
        SCOPED_TRACE(e[0]);
        SCOPED_TRACE(e[1]);
        Corners text;
        scenelib::superquadric_triangles(centre, 1, 1.5, 2, e[0], e[1], 5, 3, text);
        const Mesh mesh = scenelib::superquadric_mesh(centre, 1, 1.5, 2, e[0], e[1], 5, 3);
        std::size_t compared = 0;
        for (std::size_t k = 0; k < mesh.positions.size(); ++k) {
            const auto& p = mesh.positions[k];
            const auto& n = mesh.normals[k];
            if (p[0] == centre.x && p[1] == centre.y) continue;  // a pole
            ++compared;
            EXPECT_EQ(text.seen.count({p[0], p[1], p[2], n[0], n[1], n[2]}), 1u) << k;
        }
        EXPECT_EQ(compared, std::size_t{20 * 11});
    }
}

// --- Threads -----------------------------------------------------------------

// A generator's outcome as bytes: the Mesh's three arrays, or the message
// it threw.
std::string outcome(const std::function<Mesh()>& make) {
    try {
        const Mesh mesh = make();
        std::string bytes;
        const auto append = [&](const auto& array) {
            bytes.append(reinterpret_cast<const char*>(array.data()),
                         array.size() * sizeof array[0]);
            bytes += '|';
        };
        append(mesh.positions);
        append(mesh.normals);
        append(mesh.triangles);
        return bytes;
    } catch (const scenelib::SceneError& e) {
        return std::string("threw ") + e.what();
    }
}

// Made on several threads, a range of columns each, every shape's Mesh is
// the one thread's, byte for byte: smooth poles and tips, exponents that
// drop triangles of no area (0, and the box of (0, 0)) so that the ranges'
// triangles close up and equal corners merge, more threads than columns,
// a cone's tip, and a shape that overflows.
TEST(ShapeMesh, ThreadsMakeTheOneThreadsMesh) {
    // Radii, exponents (latitude, longitude) and resolution.
    struct Superquadric {
        const char* what;
        double rx, ry, rz, lat, lon;
        int u, v;
    };
    const Superquadric superquadrics[] = {
        {"superquadric 0.5 2.5", 1, 1.5, 2, 0.5, 2.5, 16, 8},
        {"superquadric tips", 2, 1, 1, 3, 2.5, 5, 3},
        {"superquadric 2 1", 1, 2, 1, 2, 1, 3, 4},
        {"superquadric box", 1, 2, 3, 0, 0, 4, 4},
        {"superquadric 0 0.7", 1, 2, 3, 0, 0.7, 6, 5},
        {"superquadric 4 columns", 1, 1, 1, 1, 1, 1, 1},
        {"superquadric overflows", 1, 1, 1, 100, 100, 4, 4},
    };
    std::vector<std::pair<const char*, std::function<Mesh()>>> cases = {
        {"torus", [] { return scenelib::torus_mesh(centre, ring_axis, 2, 0.5, 6, 5); }},
        {"torus one tube angle",
         [] { return scenelib::torus_mesh(centre, ring_axis, 2, 0.5, 1, 7); }},
        {"torus through its axis",
         [] { return scenelib::torus_mesh(centre, ring_axis, 0.5, 0.5, 7, 6); }},
        {"cone", [] { return scenelib::cone_mesh(cone_base, cone_apex, 5, 2); }},
        {"pointed cone",
         [] {
             return scenelib::cone_mesh(cone_base, {1, 2, 3, 0}, 7, 1);
         }},
    };
    for (const Superquadric& q : superquadrics)
        cases.emplace_back(q.what, [q] {
            return scenelib::superquadric_mesh(centre, q.rx, q.ry, q.rz, q.lat, q.lon, q.u, q.v);
        });
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        scenelib::set_mesh_threads(1);
        const std::string one = outcome(make);
        for (const unsigned threads : {2u, 3u, 4u, 7u}) {
            SCOPED_TRACE(threads);
            scenelib::set_mesh_threads(threads);
            EXPECT_TRUE(outcome(make) == one);
        }
    }
    scenelib::set_mesh_threads(0);
}

// --- Closed surfaces -------------------------------------------------------

// A mesh's vertices, edges and faces counted with corners identified by
// position, and whether every edge has its two triangles once each way.
struct Topology {
    std::size_t vertices = 0, edges = 0, faces = 0;
    bool two_triangles_each_way = true;
    std::size_t boundary_edges = 0;
    long euler() const {
        return static_cast<long>(vertices) - static_cast<long>(edges) + static_cast<long>(faces);
    }
};

Topology topology(const Mesh& mesh, bool by_position) {
    std::map<std::array<double, 3>, std::size_t> ids;
    std::vector<std::size_t> id(mesh.positions.size());
    for (std::size_t k = 0; k < mesh.positions.size(); ++k)
        id[k] = by_position ? ids.emplace(mesh.positions[k], ids.size()).first->second : k;
    std::map<std::pair<std::size_t, std::size_t>, int> directed;
    for (const auto& t : mesh.triangles)
        for (int k = 0; k < 3; ++k) ++directed[{id[t[k]], id[t[(k + 1) % 3]]}];
    Topology top;
    top.vertices = by_position ? ids.size() : mesh.positions.size();
    top.faces = mesh.triangles.size();
    std::set<std::pair<std::size_t, std::size_t>> undirected;
    for (const auto& [edge, count] : directed) {
        const auto reverse = directed.find({edge.second, edge.first});
        const int back = reverse == directed.end() ? 0 : reverse->second;
        if (count != 1 || back != 1) top.two_triangles_each_way = false;
        if (back == 0) ++top.boundary_edges;
        undirected.insert(std::minmax(edge.first, edge.second));
    }
    top.edges = undirected.size();
    return top;
}

// Twice the area of a triangle: zero for one of no area.
double doubled_area(const Mesh& mesh, const std::array<std::uint32_t, 3>& t) {
    const auto& a = mesh.positions[t[0]];
    const auto& b = mesh.positions[t[1]];
    const auto& c = mesh.positions[t[2]];
    const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double f[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2],
                         e[0] * f[1] - e[1] * f[0]};
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

struct ClosedCase {
    std::string what;
    Mesh mesh;
    long euler;
    bool smooth;  // closed by index too
};

std::vector<ClosedCase> closed_cases() {
    std::vector<ClosedCase> cases;
    const struct {
        double lat, lon;
        bool smooth;
    } exponents[] = {
        {1, 1, true},      // the ellipsoid
        {0.2, 0.2, true},  // box-like
        {3, 3, false},     // creased, with tips at the poles
        {2, 2, false},     // the bicone
        {0.5, 2.5, true},  // the README's
        {0, 1, false},     // a cylinder with flat caps, creased at their rims
        {2.5, 0.4, false},
    };
    for (const auto& e : exponents) {
        for (const auto& [u, v] : {std::pair{1, 1}, {4, 4}, {3, 8}, {8, 8}}) {
            cases.push_back(
                {"superquadric (" + std::to_string(e.lat) + ", " + std::to_string(e.lon) + ") at " +
                     std::to_string(u) + " by " + std::to_string(v),
                 scenelib::superquadric_mesh(centre, 1, 1.5, 2, e.lat, e.lon, u, v), 2, e.smooth});
        }
    }
    // With u and v apart the faces' edges are stitched at each other's points.
    for (const auto& [u, v] :
         {std::pair{1, 1}, {2, 2}, {4, 4}, {7, 7}, {1, 2}, {3, 5}, {4, 1}, {7, 12}}) {
        cases.push_back({"sphere at " + std::to_string(u) + " by " + std::to_string(v),
                         scenelib::sphere_mesh(ball, u, v), 2, true});
    }
    for (const auto& [u, v] : {std::pair{3, 3}, {4, 4}, {8, 5}, {5, 12}}) {
        const std::string at = " at " + std::to_string(u) + " by " + std::to_string(v);
        cases.push_back(
            {"flat torus" + at, scenelib::torus_mesh(centre, ring_axis, 3, 0.1, u, v), 0, true});
        cases.push_back(
            {"fat torus" + at, scenelib::torus_mesh(centre, ring_axis, 2, 1.9, u, v), 0, true});
    }
    return cases;
}

TEST(ClosedMesh, EveryShapeIsClosedByPositionAndTurnsOneWay) {
    for (const ClosedCase& c : closed_cases()) {
        SCOPED_TRACE(c.what);
        const Topology top = topology(c.mesh, true);
        EXPECT_TRUE(top.two_triangles_each_way);
        EXPECT_EQ(top.euler(), c.euler);
        EXPECT_TRUE(scenelib::is_closed(c.mesh));
        for (const auto& t : c.mesh.triangles) EXPECT_GT(doubled_area(c.mesh, t), 0.0);
        if (c.smooth) {
            EXPECT_TRUE(topology(c.mesh, false).two_triangles_each_way);
        }
    }
}

// Without two corners of one point, the smooth shapes share their normals
// there too: a seam or a pole with two normals would show as a crease.
TEST(ClosedMesh, ATipKeepsItsNormalsAndASmoothPoleHasOne) {
    const Mesh bicone = scenelib::superquadric_mesh(centre, 1, 1, 1, 2, 2, 4, 4);
    EXPECT_FALSE(topology(bicone, false).two_triangles_each_way);
    const Mesh ellipsoid = scenelib::superquadric_mesh(centre, 1, 1, 1, 1, 1, 4, 4);
    std::size_t at_south = 0;
    for (std::size_t k = 0; k < ellipsoid.positions.size(); ++k) {
        if (ellipsoid.positions[k] == std::array<double, 3>{0.5, -1, 1}) {
            ++at_south;
            EXPECT_EQ(ellipsoid.normals[k], (std::array<double, 3>{0, 0, -1}));
        }
    }
    EXPECT_EQ(at_south, 1u);
}

TEST(ClosedMesh, AConesBoundaryIsItsRims) {
    const struct {
        const char* what;
        Vec4 base, apex;
        std::size_t rim_edges;
    } cases[] = {
        {"frustum", {0, 0, 0, 1.2}, {1, 2, 3, 0.4}, 2 * 2 * 5},
        {"pointed", {0, 0, 0, 0}, {1, 2, 3, 0.4}, 2 * 5},
        {"along z", {0, 0, 0, 1}, {0, 0, 2, 1}, 2 * 2 * 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Mesh cone = scenelib::cone_mesh(c.base, c.apex, 5, 1);
        const Topology top = topology(cone, true);
        EXPECT_EQ(top.boundary_edges, c.rim_edges);
        EXPECT_FALSE(scenelib::is_closed(cone));
        for (const auto& t : cone.triangles) EXPECT_GT(doubled_area(cone, t), 0.0);
    }
}

// The box (0, 0) superquadric's grid collapses onto the box's corners and
// its axes: its mesh loses the triangles of no area, and what is left, with
// the poles on the axis, is the box's six faces.
TEST(ClosedMesh, TheBoxSuperquadricLosesItsTrianglesOfNoArea) {
    const Mesh box = scenelib::superquadric_mesh(centre, 1, 1.5, 2, 0, 0, 8, 8);
    EXPECT_EQ(box.triangles.size(), 20u);
    for (const auto& t : box.triangles) EXPECT_GT(doubled_area(box, t), 0.0);
    EXPECT_TRUE(scenelib::is_closed(box));
    EXPECT_DOUBLE_EQ(scenelib::enclosed_volume(box), 2 * 3 * 4);
    EXPECT_DOUBLE_EQ(scenelib::surface_area(box), 2 * (2 * 3 + 3 * 4 + 2 * 4));
}

// --- Volumes and areas -----------------------------------------------------

// The volumes the meshes enclose approach the shapes' own formulas as the
// resolution grows, from below for these convex and ring shapes.
TEST(MeshVolume, ApproachesTheShapesFormula) {
    const double pi = vecmath::pi;
    const auto superquadric_volume = [](double a1, double a2, double a3, double e1, double e2) {
        return 2 * a1 * a2 * a3 * e1 * e2 * std::beta(e1 / 2 + 1, e1) * std::beta(e2 / 2, e2 / 2);
    };
    const struct {
        const char* what;
        std::function<Mesh(int)> mesh;
        double volume;
    } cases[] = {
        {"sphere", [](int n) { return scenelib::sphere_mesh(ball, n, n); },
         4.0 / 3.0 * pi * ball.w * ball.w * ball.w},
        {"torus", [](int n) { return scenelib::torus_mesh(centre, ring_axis, 2, 0.5, n, n); },
         2 * pi * pi * 2 * 0.5 * 0.5},
        {"ellipsoid",
         [](int n) { return scenelib::superquadric_mesh(centre, 1, 1.5, 2, 1, 1, n, n); },
         4.0 / 3.0 * pi * 1 * 1.5 * 2},
        {"superquadric (0.5, 2.5)",
         [](int n) { return scenelib::superquadric_mesh(centre, 1, 1.5, 2, 0.5, 2.5, n, n); },
         superquadric_volume(1, 1.5, 2, 0.5, 2.5)},
        {"superquadric (0.2, 0.2)",
         [](int n) { return scenelib::superquadric_mesh(centre, 1, 1.5, 2, 0.2, 0.2, n, n); },
         superquadric_volume(1, 1.5, 2, 0.2, 0.2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double last_error = std::numeric_limits<double>::infinity();
        for (const int n : {4, 8, 16, 32, 64}) {
            const double error = std::fabs(scenelib::enclosed_volume(c.mesh(n)) - c.volume);
            EXPECT_LT(error, last_error) << "at " << n;
            last_error = error;
        }
        EXPECT_LT(last_error, 0.01 * c.volume);
    }
}

// One unit tetrahedron, and what spoils it.
Mesh tetrahedron() {
    Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    m.normals = {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    m.triangles = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    return m;
}

TEST(MeshFacts, ATetrahedron) {
    const Mesh t = tetrahedron();
    EXPECT_TRUE(scenelib::is_closed(t));
    EXPECT_DOUBLE_EQ(scenelib::enclosed_volume(t), 1.0 / 6.0);
    EXPECT_DOUBLE_EQ(scenelib::surface_area(t), 1.5 + std::sqrt(3.0) / 2);
    // Turned inside out, the volume is negative.
    Mesh inside_out = t;
    for (auto& tri : inside_out.triangles) std::swap(tri[1], tri[2]);
    EXPECT_DOUBLE_EQ(scenelib::enclosed_volume(inside_out), -1.0 / 6.0);
    // A corner stored twice is one corner by position.
    Mesh split = t;
    split.positions.push_back({1, 0, 0});
    split.normals.push_back({0, 0, 1});
    split.triangles[3][0] = 4;
    EXPECT_TRUE(scenelib::is_closed(split));
}

TEST(MeshFacts, WhatIsNotClosed) {
    const struct {
        const char* what;
        std::function<void(Mesh&)> spoil;
    } cases[] = {
        {"a triangle missing", [](Mesh& m) { m.triangles.pop_back(); }},
        {"a triangle turned", [](Mesh& m) { std::swap(m.triangles[0][1], m.triangles[0][2]); }},
        {"a triangle twice", [](Mesh& m) { m.triangles.push_back(m.triangles[0]); }},
        {"a corner moved by its last bit",
         [](Mesh& m) {
             m.positions.push_back({std::nextafter(1.0, 2.0), 0, 0});
             m.normals.push_back({1, 0, 0});
             m.triangles[3][0] = 4;
         }},
        {"no triangles", [](Mesh& m) { m.triangles.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh m = tetrahedron();
        c.spoil(m);
        EXPECT_FALSE(scenelib::is_closed(m));
        try {
            scenelib::enclosed_volume(m);
            ADD_FAILURE() << "no SceneError";
        } catch (const scenelib::SceneError& e) {
            EXPECT_STREQ(e.what(),
                         "enclosed_volume: the mesh is not closed, so it encloses no volume");
        }
    }
}

// check_mesh is the writer's own check, message for message.
TEST(MeshFacts, CheckMeshSaysWhatTheWriterSays) {
    Mesh m = two_triangles();
    EXPECT_NO_THROW(scenelib::check_mesh(m));
    m.normals[2] = {0, 0, 2};
    try {
        scenelib::check_mesh(m);
        ADD_FAILURE() << "no SceneError";
    } catch (const scenelib::SceneError& e) {
        EXPECT_STREQ(e.what(), "mesh: normal 2 is not of unit length");
    }
    Mesh bad_index = two_triangles();
    bad_index.triangles[0][1] = 9;
    EXPECT_THROW(scenelib::is_closed(bad_index), scenelib::SceneError);
    EXPECT_THROW(scenelib::surface_area(bad_index), scenelib::SceneError);
}

// --- The mesh functions' arguments -----------------------------------------

// The writer's refusals of a shape's arguments, made by the mesh function
// of the same shape in the same words after its own name.
TEST(ShapeMesh, ArgumentsAreCheckedAsTheWriterChecksThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        std::function<void(SceneWriter&)> writer_call;
        const char* writer_name;
        std::function<void()> mesh_call;
        const char* mesh_name;
        const char* fault;
    } cases[] = {
        {"cone of no length",
         [](SceneWriter& w) {
             w.cone_mesh({1, 2, 3, 1}, {1, 2, 3, 0.5});
         },
         "cone_mesh",
         [] {
             scenelib::cone_mesh({1, 2, 3, 1}, {1, 2, 3, 0.5}, 4, 4);
         },
         "cone_mesh", "base and apex are the same point (1, 2, 3)"},
        {"cone of no radius",
         [](SceneWriter& w) {
             w.cone_mesh({0, 0, 0, 0}, {0, 0, 1, 0});
         },
         "cone_mesh",
         [] {
             scenelib::cone_mesh({0, 0, 0, 0}, {0, 0, 1, 0}, 4, 4);
         },
         "cone_mesh", "both radii are 0"},
        {"cone of NaN radius",
         [nan](SceneWriter& w) {
             w.cone_mesh({0, 0, 0, nan}, {0, 0, 1, 1});
         },
         "cone_mesh",
         [nan] {
             scenelib::cone_mesh({0, 0, 0, nan}, {0, 0, 1, 1}, 4, 4);
         },
         "cone_mesh", "base's radius nan is not finite"},
        {"sphere of NaN radius",
         [nan](SceneWriter& w) {
             w.sphere_mesh({0, 0, 0, nan});
         },
         "sphere_mesh",
         [nan] {
             scenelib::sphere_mesh({0, 0, 0, nan}, 4, 4);
         },
         "sphere_mesh", "radius nan is not finite"},
        {"sphere of radius -1",
         [](SceneWriter& w) {
             w.sphere_mesh({0, 0, 0, -1});
         },
         "sphere_mesh",
         [] {
             scenelib::sphere_mesh({0, 0, 0, -1}, 4, 4);
         },
         "sphere_mesh", "radius -1 is not positive"},
        {"torus about no axis",
         [](SceneWriter& w) {
             w.torus_mesh({0, 0, 0, 1}, {0, 0, 0, 0}, 1, 0.2);
         },
         "torus_mesh",
         [] {
             scenelib::torus_mesh({0, 0, 0, 1}, {0, 0, 0, 0}, 1, 0.2, 4, 4);
         },
         "torus_mesh", "normal (0, 0, 0) is zero"},
        {"torus of negative radius",
         [](SceneWriter& w) {
             w.torus_mesh({0, 0, 0, 1}, {0, 0, 1, 0}, -1, 0.2);
         },
         "torus_mesh",
         [] {
             scenelib::torus_mesh({0, 0, 0, 1}, {0, 0, 1, 0}, -1, 0.2, 4, 4);
         },
         "torus_mesh", "major_radius -1 is not positive"},
        {"negative exponent",
         [](SceneWriter& w) {
             w.superquadric({0, 0, 0, 1}, 1, 1, 1, 1, -0.5);
         },
         "superquadric",
         [] {
             scenelib::superquadric_mesh({0, 0, 0, 1}, 1, 1, 1, 1, -0.5, 4, 4);
         },
         "superquadric_mesh", "lon_exponent -0.5 is negative"},
        {"NaN radius",
         [nan](SceneWriter& w) {
             w.superquadric({0, 0, 0, 1}, 1, nan, 1, 1, 1);
         },
         "superquadric",
         [nan] {
             scenelib::superquadric_mesh({0, 0, 0, 1}, 1, nan, 1, 1, 1, 4, 4);
         },
         "superquadric_mesh", "radius_y nan is not finite"},
        {"exponents whose normals overflow",
         [](SceneWriter& w) {
             w.superquadric({0, 0, 0, 1}, 1, 1, 1, 12, 12);
         },
         "superquadric",
         [] {
             scenelib::superquadric_mesh({0, 0, 0, 1}, 1, 1, 1, 12, 12, 4, 4);
         },
         "superquadric_mesh",
         "the mesh's arithmetic overflows at these sizes and exponents (a corner or normal would "
         "not be finite)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto message = [](const std::function<void()>& call) -> std::string {
            try {
                call();
            } catch (const scenelib::SceneError& e) {
                return e.what();
            }
            return "no SceneError";
        };
        writer_text(SceneFormat::nff, [&](SceneWriter& w) {
            EXPECT_EQ(message([&] { c.writer_call(w); }),
                      std::string(c.writer_name) + ": " + c.fault);
        });
        EXPECT_EQ(message(c.mesh_call), std::string(c.mesh_name) + ": " + c.fault);
    }
}

}  // namespace
