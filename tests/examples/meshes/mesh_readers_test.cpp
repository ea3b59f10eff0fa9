// The mesh formats as their readers see them: Open Asset Import counts
// every triangle and material in all four; admesh finds each closed shape
// of an STL file closed, oriented and of its own volume; PrusaSlicer
// slices an STL and a 3MF of closed shapes; Blender imports OBJ with its
// materials, PLY with its colours and STL; F3D draws OBJ, PLY and STL.
// The last three are optional: their tests skip where they are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "scenelib/scenelib.h"
#include "support/programs.h"

namespace {

using scenelib::SceneFormat;
using scenelib::SceneWriter;
using scenelib::Vec4;
using scenetest::ProgramRun;
using scenetest::ScratchDir;

using Scene = std::function<void(SceneWriter&)>;

// The number after "label" and a colon (and blanks), or -1.
double figure_after(const std::string& text, const std::string& label) {
    const auto at = text.find(label);
    if (at == std::string::npos) return -1;
    const auto colon = text.find(':', at + label.size());
    if (colon == std::string::npos) return -1;
    return std::strtod(text.c_str() + colon + 1, nullptr);
}

std::filesystem::path write_scene(const ScratchDir& dir, const std::string& name,
                                  SceneFormat format, const Scene& calls) {
    const std::filesystem::path path = dir / (name + scenelib::format_info(format)->extension);
    SceneWriter writer(path, format);
    calls(writer);
    writer.finish();
    return path;
}

void camera_z_up(SceneWriter& w) {
    w.viewpoint({0, -60, 20, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, 45, 4.0 / 3.0, 0.1, 320, 240);
    w.light({-30, -40, 60, 0});
}

// Closed shapes of two surfaces, in millimetres for the slicer, each on
// the build plate's side of z = 0 and apart from the others.
void closed_shapes(SceneWriter& w) {
    camera_z_up(w);
    w.set_mesh_resolution(16, 16);
    w.surface({1, 0.2, 0.1, 0}, 0.2, 0.7, 0.0, 0.5, 5.0, 0.0, 1.0);
    w.sphere({0, 0, 10, 10});
    w.box({20, -10, 0, 1}, {40, 10, 15, 1});
    w.surface({0.2, 0.8, 0.1, 0}, 0.2, 0.7, 0.0, 0.5, 5.0, 0.0, 1.0);
    w.torus({-35, 0, 5, 1}, {0, 0, 1, 0}, 15, 5);
    w.superquadric({0, 35, 12, 1}, 10, 10, 12, 0.5, 2.5);
}

// Its triangles: each shape's Mesh at the same resolution, and the box's
// twelve.
std::size_t closed_shapes_triangles() {
    return scenelib::sphere_mesh({0, 0, 10, 10}, 16, 16).triangles.size() + 12 +
           scenelib::torus_mesh({-35, 0, 5, 1}, {0, 0, 1, 0}, 15, 5, 16, 16).triangles.size() +
           scenelib::superquadric_mesh({0, 35, 12, 1}, 10, 10, 12, 0.5, 2.5, 16, 16)
               .triangles.size();
}

// ---- Open Asset Import ------------------------------------------------------

struct Counts {
    SceneFormat format;
    int meshes;     // one an object where the format has objects
    int materials;  // those of the surfaces, and the importer's default where
                    // it adds one (always for OBJ)
};

class OpenAssetImport : public ::testing::TestWithParam<Counts> {};

TEST_P(OpenAssetImport, CountsEveryTriangleAndMaterial) {
    DEMOTEST_REQUIRE_PROGRAM(assimp, "assimp", "assimp-utils");
    const Counts& expected = GetParam();
    ScratchDir dir;
    const auto path = write_scene(dir, "shapes", expected.format, closed_shapes);
    const ProgramRun run =
        scenetest::run_program(dir.path(), assimp, {"info", path.string(), "-r"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(figure_after(run.out, "\nFaces"), static_cast<double>(closed_shapes_triangles()))
        << run.out;
    EXPECT_EQ(figure_after(run.out, "\nMeshes"), expected.meshes) << run.out;
    EXPECT_EQ(figure_after(run.out, "\nMaterials"), expected.materials) << run.out;
}

INSTANTIATE_TEST_SUITE_P(MeshFormats, OpenAssetImport,
                         ::testing::Values(Counts{SceneFormat::obj, 4, 3},
                                           Counts{SceneFormat::ply, 1, 1},
                                           Counts{SceneFormat::stl, 1, 1},
                                           Counts{SceneFormat::threemf, 4, 2}),
                         [](const auto& info) {
                             return std::string(info.param.format == SceneFormat::threemf
                                                    ? "threemf"
                                                    : scenelib::format_name(info.param.format));
                         });

// ---- admesh -------------------------------------------------------------------

struct ClosedShape {
    const char* name;
    Scene write;
    double volume;     // of the shape's own formula
    double tolerance;  // relative: the mesh is a polyhedron inside the shape
};

constexpr double pi = 3.141592653589793;

const ClosedShape closed[] = {
    {"box",
     [](SceneWriter& w) {
         w.box({1, 2, 3, 1}, {4, 6, 8, 1});
     },
     3.0 * 4.0 * 5.0, 1e-6},
    {"sphere",
     [](SceneWriter& w) {
         w.set_mesh_resolution(32, 32);
         w.sphere({1, 2, 3, 2});
     },
     4.0 / 3.0 * pi * 8.0, 0.01},
    {"torus",
     [](SceneWriter& w) {
         w.set_mesh_resolution(64, 64);
         w.torus({0, 0, 0, 1}, {0, 1, 1, 0}, 3, 1);
     },
     2.0 * pi* pi * 3.0 * 1.0, 0.01},
    // Exponents 1 make the ellipsoid of radii 1, 2 and 3.
    {"superquadric",
     [](SceneWriter& w) {
         w.set_mesh_resolution(32, 32);
         w.superquadric({0, 0, 0, 1}, 1, 2, 3, 1, 1);
     },
     4.0 / 3.0 * pi * 6.0, 0.01},
};

void PrintTo(const ClosedShape& shape, std::ostream* out) { *out << shape.name; }

class Admesh : public ::testing::TestWithParam<ClosedShape> {};

TEST_P(Admesh, FindsTheShapeClosedOrientedAndOfItsVolume) {
    DEMOTEST_REQUIRE_PROGRAM(admesh, "admesh", "admesh");
    const ClosedShape& shape = GetParam();
    ScratchDir dir;
    const auto path = write_scene(dir, shape.name, SceneFormat::stl, [&](SceneWriter& w) {
        camera_z_up(w);
        shape.write(w);
    });
    const ProgramRun run = scenetest::run_program(dir.path(), admesh, {path.string()});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    for (const char* label : {"Degenerate facets", "Edges fixed", "Facets removed", "Facets added",
                              "Facets reversed", "Backwards edges"})
        EXPECT_EQ(figure_after(run.out, label), 0) << label << "\n" << run.out;
    EXPECT_EQ(figure_after(run.out, "Number of parts"), 1) << run.out;
    const double volume = figure_after(run.out, "Volume");
    EXPECT_NEAR(volume, shape.volume, shape.volume * shape.tolerance) << run.out;
    // Inside the shape, never outside it.
    EXPECT_LE(volume, shape.volume * (1 + 1e-6));
}

INSTANTIATE_TEST_SUITE_P(Stl, Admesh, ::testing::ValuesIn(closed),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the optional readers -------------------------------------------------------

// The program's path, or "" where it is not installed (the test then
// skips: these readers are not among what make test installs).
std::string optional_program(const char* name) { return scenetest::find_on_path(name); }

class PrusaSlicer : public ::testing::TestWithParam<SceneFormat> {};

TEST_P(PrusaSlicer, SlicesTheClosedShapesToGcode) {
    const std::string slicer = optional_program("prusa-slicer");
    if (slicer.empty()) GTEST_SKIP() << "prusa-slicer is not installed (Debian: prusa-slicer)";
    ScratchDir dir;
    const auto path = write_scene(dir, "shapes", GetParam(), closed_shapes);
    const ProgramRun run = scenetest::run_program(
        dir.path(), slicer, {"--export-gcode", path.string(), "--output", "shapes.gcode"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string gcode = scenetest::read_file(dir / "shapes.gcode");
    EXPECT_NE(gcode.find("\nG1 "), std::string::npos) << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(MeshFormats, PrusaSlicer,
                         ::testing::Values(SceneFormat::stl, SceneFormat::threemf),
                         [](const auto& info) {
                             return std::string(info.param == SceneFormat::stl ? "stl" : "threemf");
                         });

// Blender's importers, through its own Python: the materials of OBJ, a
// colour attribute from PLY's colours, STL's triangles.
struct BlenderImport {
    SceneFormat format;
    const char* import;  // the operator
    const char* check;   // a Python expression that must hold after it
};

class Blender : public ::testing::TestWithParam<BlenderImport> {};

TEST_P(Blender, ImportsTheScene) {
    const std::string blender = optional_program("blender");
    if (blender.empty()) GTEST_SKIP() << "blender is not installed (Debian: blender)";
    const BlenderImport& b = GetParam();
    ScratchDir dir;
    const auto path = write_scene(dir, "shapes", b.format, closed_shapes);
    const std::string script =
        "import bpy, sys\n"
        "bpy.ops.wm.read_factory_settings(use_empty=True)\n" +
        std::string(b.import) + "(filepath='" + path.string() +
        "')\n"
        "meshes = [o.data for o in bpy.data.objects if o.type == 'MESH']\n"
        "faces = sum(len(m.polygons) for m in meshes)\n"
        "ok = faces == " +
        std::to_string(closed_shapes_triangles()) + " and (" + b.check +
        ")\n"
        "print('IMPORTED', faces, ok)\n"
        "sys.exit(0 if ok else 3)\n";
    scenetest::write_file(dir / "check.py", script);
    const ProgramRun run = scenetest::run_program(
        dir.path(), blender, {"--background", "--factory-startup", "--python", "check.py"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    MeshFormats, Blender,
    ::testing::Values(
        BlenderImport{SceneFormat::obj, "bpy.ops.import_scene.obj",
                      "sorted(m.name for m in bpy.data.materials) == ['txt000', 'txt001']"},
        BlenderImport{SceneFormat::ply, "bpy.ops.import_mesh.ply",
                      "any(len(m.vertex_colors) > 0 or len(m.color_attributes) > 0 "
                      "for m in meshes)"},
        BlenderImport{SceneFormat::stl, "bpy.ops.import_mesh.stl", "True"}),
    [](const auto& info) { return std::string(scenelib::format_name(info.param.format)); });

// F3D draws each file (this Debian build has no 3MF reader) to a picture
// in a virtual display.
class F3d : public ::testing::TestWithParam<SceneFormat> {};

TEST_P(F3d, DrawsTheScene) {
    const std::string f3d = optional_program("f3d");
    const std::string xvfb = optional_program("xvfb-run");
    if (f3d.empty() || xvfb.empty())
        GTEST_SKIP() << "f3d or xvfb-run is not installed (Debian: f3d, xvfb)";
    ScratchDir dir;
    const auto path = write_scene(dir, "shapes", GetParam(), closed_shapes);
    const ProgramRun run = scenetest::run_program(
        dir.path(), xvfb,
        {"-a", f3d, "--output=shapes.png", "--resolution=200,150", path.string()});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_GT(scenetest::read_file(dir / "shapes.png").size(), 1000u) << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(MeshFormats, F3d,
                         ::testing::Values(SceneFormat::obj, SceneFormat::ply, SceneFormat::stl),
                         [](const auto& info) {
                             return std::string(scenelib::format_name(info.param));
                         });

}  // namespace
