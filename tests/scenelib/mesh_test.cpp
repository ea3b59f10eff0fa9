// The shapes as data: each shape's Mesh against the text of the same call,
// the corners it shares, the checks of SceneWriter::mesh, and the text of
// a Mesh written back in every format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "scenelib/scenelib.h"

namespace {

using scenelib::Mesh;
using scenelib::SceneFormat;
using scenelib::SceneWriter;
using scenelib::Vec4;

// What a SceneWriter of the format writes in write (finished at its end).
std::string writer_text(SceneFormat format, const std::function<void(SceneWriter&)>& write) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&buffer, &size);
    {
        SceneWriter writer(memory, format);
        writer.set_surface_name("shiny");
        write(writer);
        writer.finish();
    }
    std::fclose(memory);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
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

// The counts: a superquadric's 4u + 1 longitudes (the last a running sum
// short of a whole turn, so not the first again) by 4v - 1 latitudes
// between the poles, and 4u corners at each pole; the sphere's six faces of
// (u + 1)(v + 1) corners each (the faces' edges differ in their last bits,
// so they are not shared); the torus's (u + 1)(v + 1); the cone's two rings
// of 2u + 1.
std::vector<ShapeCase> shape_cases() {
    return {
        {"superquadric", 4, 4, [](SceneWriter& w) { w.superquadric(centre, 1, 1.5, 2, 0.5, 1.6); },
         [] { return scenelib::superquadric_mesh(centre, 1, 1.5, 2, 0.5, 1.6, 4, 4); }, 480,
         17 * 15 + 2 * 16},
        {"superquadric 3 by 2", 3, 2,
         [](SceneWriter& w) { w.superquadric(centre, 2, 1, 1, 2.5, 0.4); },
         [] { return scenelib::superquadric_mesh(centre, 2, 1, 1, 2.5, 0.4, 3, 2); },
         4 * 3 * (8 * 2 - 2), 13 * 7 + 2 * 12},
        {"sphere", 3, 5, [](SceneWriter& w) { w.sphere_mesh(ball); },
         [] { return scenelib::sphere_mesh(ball, 3, 5); }, 12 * 3 * 5, 6 * 4 * 6},
        {"torus", 6, 5, [](SceneWriter& w) { w.torus_mesh(centre, ring_axis, 2, 0.5); },
         [] { return scenelib::torus_mesh(centre, ring_axis, 2, 0.5, 6, 5); }, 2 * 6 * 5, 7 * 6},
        {"cone", 5, 2, [](SceneWriter& w) { w.cone_mesh(cone_base, cone_apex); },
         [] { return scenelib::cone_mesh(cone_base, cone_apex, 5, 2); }, 4 * 5, 2 * 11},
    };
}

// NFF text of the mesh, triangle by triangle, formatted here with "%g".
std::string nff_of(const Mesh& mesh) {
    std::string text;
    char line[256];
    for (const auto& t : mesh.triangles) {
        text += "pp 3\n";
        for (const std::uint32_t k : t) {
            const auto& p = mesh.positions.at(k);
            const auto& n = mesh.normals.at(k);
            std::snprintf(line, sizeof line, "%g %g %g %g %g %g\n", p[0], p[1], p[2], n[0], n[1],
                          n[2]);
            text += line;
        }
    }
    return text;
}

TEST(ShapeMesh, TrianglesAreTheTextsInOrderWithTheSameCorners) {
    for (const ShapeCase& c : shape_cases()) {
        SCOPED_TRACE(c.what);
        const Mesh mesh = c.mesh();
        EXPECT_EQ(mesh.triangles.size(), c.triangles);
        EXPECT_EQ(writer_text(SceneFormat::nff,
                              [&](SceneWriter& w) {
                                  w.set_mesh_resolution(c.u, c.v);
                                  c.call(w);
                              }),
                  nff_of(mesh));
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

// The Mesh of a shape, written back through SceneWriter::mesh, is the text
// of the shape's own call in every format.
TEST(SceneWriterMesh, AShapesMeshWritesTheShapesOwnText) {
    for (int code = 0; code < scenelib::format_count(); ++code) {
        const auto format = static_cast<SceneFormat>(code);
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

TEST(SceneWriterMesh, ABadMeshIsRefusedBeforeAnyText) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::function<void(Mesh&)> spoil;
        const char* message;
    } cases[] = {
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

TEST(ShapeMesh, ResolutionsOutsideTheRangeAreRefused) {
    EXPECT_THROW(scenelib::superquadric_mesh(centre, 1, 1, 1, 1, 1, 0, 4), scenelib::SceneError);
    EXPECT_THROW(scenelib::sphere_mesh(ball, 4, 32768), scenelib::SceneError);
    EXPECT_THROW(scenelib::cone_mesh(cone_base, cone_apex, -1, 1), scenelib::SceneError);
    try {
        scenelib::torus_mesh(centre, Vec4{0, 0, 0, 0}, 2, 0.5, 4, 4);
        ADD_FAILURE() << "no SceneError";
    } catch (const scenelib::SceneError& e) {
        EXPECT_STREQ(e.what(), "Bad torus normal");
    }
}

}  // namespace
