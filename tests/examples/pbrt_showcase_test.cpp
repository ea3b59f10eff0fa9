// scenedemo's pbrt-v4 text, every statement held against what pbrt-v4
// reads: its directives in their blocks, each shape's, light's and
// material's parameters with their types, values in brackets and of the
// right count and kind, named materials defined once and before use,
// attribute blocks closed.  pbrt-v4 is not packaged for Debian, so this is
// the reader here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "examples/scenedemo_runs.h"
#include "platform/child_process.h"
#include "support/memory_stream.h"
#include "support/mesh_text.h"
#include "support/pbrt_text.h"
#include "support/programs.h"

namespace demotest {
namespace {

using scenetest::PbrtParameter;
using scenetest::PbrtStatement;

// The directives of the options block and of the world block, and those
// that go anywhere; the count of bare numbers each of ours takes.
const std::set<std::string> options_only = {"Camera", "Film", "Sampler", "Integrator",
                                            "PixelFilter"};
const std::set<std::string> world_only = {
    "AttributeBegin", "AttributeEnd",      "Shape",         "LightSource",       "AreaLightSource",
    "Material",       "MakeNamedMaterial", "NamedMaterial", "ReverseOrientation"};
const std::map<std::string, std::size_t> bare_numbers = {
    {"LookAt", 9}, {"Translate", 3}, {"Rotate", 4}, {"Scale", 3}};

const std::set<std::string> types = {"integer", "float",  "point2", "vector2",   "point3",
                                     "vector3", "normal", "rgb",    "blackbody", "spectrum",
                                     "bool",    "string", "texture"};

// Each statement's parameters as "type name", by directive and its type.
const std::map<std::string, std::set<std::string>> parameters = {
    // frameaspectratio is the perspective camera's, for an aspect other
    // than the resolution's.
    {"Camera perspective", {"float fov", "float frameaspectratio"}},
    {"Film rgb", {"integer xresolution", "integer yresolution", "string filename"}},
    {"LightSource point", {"point3 from", "rgb I", "float scale", "float power"}},
    {"LightSource infinite", {"rgb L"}},
    {"Shape sphere", {"float radius", "float zmin", "float zmax", "float phimax"}},
    {"Shape cylinder", {"float radius", "float zmin", "float zmax", "float phimax"}},
    {"Shape trianglemesh", {"point3 P", "integer indices", "normal N"}},
    {"material diffuse", {"string type", "rgb reflectance"}},
    {"material coateddiffuse",
     {"string type", "rgb reflectance", "float roughness", "float thickness", "float eta"}},
    {"material conductor", {"string type", "rgb reflectance", "float roughness"}},
    {"material dielectric", {"string type", "float eta", "float roughness"}},
    {"material mix", {"string type", "string materials", "float amount"}},
};

// How many values a parameter of the type takes: a multiple of this.
std::size_t values_per_item(const std::string& type) {
    if (type == "point3" || type == "vector3" || type == "normal" || type == "rgb") return 3;
    if (type == "point2" || type == "vector2") return 2;
    return 1;
}

bool is_number(const std::string& text) {
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && text != "nan" && text != "inf" && text != "-inf";
}

bool is_whole(const std::string& text) {
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// What the statements so far have set up.
struct Scene {
    bool in_world = false;
    int open_blocks = 0;
    std::set<std::string> materials;
};

void check_values(const PbrtParameter& p) {
    // The library brackets every list, a single value included.
    EXPECT_TRUE(p.bracketed);
    ASSERT_FALSE(p.values.empty());
    EXPECT_EQ(p.values.size() % values_per_item(p.type), 0u);
    if (p.type == "float") {
        EXPECT_EQ(p.values.size(), 1u);
    }
    if (p.type == "string") return;
    for (const std::string& v : p.values) {
        EXPECT_TRUE(is_number(v)) << v;
        if (p.type == "integer") {
            EXPECT_TRUE(is_whole(v)) << v;
        }
        if (p.type == "rgb" && p.name == "reflectance") {
            const double x = std::strtod(v.c_str(), nullptr);
            EXPECT_TRUE(x >= 0 && x <= 1) << v;
        }
    }
}

// The parameters of a statement whose leading string names its type (or,
// for MakeNamedMaterial, the material).
void check_parameters(const PbrtStatement& s, Scene& scene) {
    const std::string& d = s.directive;
    std::string kind = d + " " + s.arguments.at(0);
    if (d == "MakeNamedMaterial") {
        EXPECT_TRUE(scene.materials.insert(s.arguments[0]).second)
            << "redefines " << s.arguments[0];
        const PbrtParameter* type = s.parameter("type");
        ASSERT_NE(type, nullptr) << "a material without \"string type\"";
        ASSERT_EQ(type->values.size(), 1u);
        kind = "material " + type->values[0];
    }
    const auto allowed = parameters.find(kind);
    ASSERT_NE(allowed, parameters.end()) << "unknown kind " << kind;
    std::set<std::string> seen;
    for (const PbrtParameter& p : s.parameters) {
        const std::string declared = p.type + " " + p.name;
        SCOPED_TRACE(declared);
        EXPECT_TRUE(types.count(p.type)) << "unknown type";
        EXPECT_TRUE(allowed->second.count(declared)) << "pbrt would leave it unused";
        EXPECT_TRUE(seen.insert(p.name).second) << "given twice";
        check_values(p);
    }
    if (kind == "material mix") {
        const PbrtParameter* mixed = s.parameter("materials");
        ASSERT_NE(mixed, nullptr);
        EXPECT_EQ(mixed->values.size(), 2u);
        for (const std::string& name : mixed->values)
            EXPECT_TRUE(scene.materials.count(name)) << "mixes undefined " << name;
    }
    if (kind == "Shape trianglemesh") {
        const std::size_t corners = s.numbers("P").size() / 3;
        const std::vector<double> indices = s.numbers("indices");
        EXPECT_GE(corners, 3u);
        EXPECT_FALSE(indices.empty());
        EXPECT_EQ(indices.size() % 3, 0u);
        for (double i : indices) EXPECT_TRUE(i >= 0 && i < corners) << i;
        if (s.parameter("N") != nullptr) {
            EXPECT_EQ(s.numbers("N").size(), 3 * corners);
        }
    }
}

void check_statement(const PbrtStatement& s, Scene& scene) {
    SCOPED_TRACE(testing::Message() << "line " << s.line << ": " << s.directive);
    const std::string& d = s.directive;
    const bool known =
        options_only.count(d) || world_only.count(d) || bare_numbers.count(d) || d == "WorldBegin";
    EXPECT_TRUE(known) << "unknown directive";
    if (d == "WorldBegin") {
        EXPECT_FALSE(scene.in_world) << "a second WorldBegin";
        scene.in_world = true;
    }
    if (options_only.count(d)) {
        EXPECT_FALSE(scene.in_world) << "an option in the world block";
    }
    if (world_only.count(d)) {
        EXPECT_TRUE(scene.in_world) << "before WorldBegin";
    }
    if (d == "AttributeBegin") ++scene.open_blocks;
    if (d == "AttributeEnd") {
        EXPECT_GE(--scene.open_blocks, 0) << "no block to end";
    }

    // Bare numbers only where the directive takes them, all of them.
    const auto bare = bare_numbers.find(d);
    const std::size_t leading = scenetest::takes_leading_string(d) ? 1 : 0;
    EXPECT_EQ(s.arguments.size(), leading + (bare != bare_numbers.end() ? bare->second : 0));
    for (std::size_t i = leading; i < s.arguments.size(); ++i)
        EXPECT_TRUE(is_number(s.arguments[i])) << s.arguments[i];
    if (leading == 0 || d == "NamedMaterial") {
        EXPECT_TRUE(s.parameters.empty());
    }
    if (d == "NamedMaterial") {
        ASSERT_EQ(s.arguments.size(), 1u);
        EXPECT_TRUE(scene.materials.count(s.arguments[0])) << "undefined " << s.arguments[0];
    } else if (leading == 1) {
        check_parameters(s, scene);
    }
}

// Everything pbrt-v4 checks of the text that it can check without
// rendering; returns the statements for the callers' own counts.
std::vector<PbrtStatement> check_against_pbrt(const std::string& text) {
    const std::vector<PbrtStatement> statements = scenetest::pbrt_statements(text);
    Scene scene;
    for (const PbrtStatement& s : statements) check_statement(s, scene);
    EXPECT_TRUE(scene.in_world) << "no WorldBegin";
    EXPECT_EQ(scene.open_blocks, 0) << "a block left open";
    return statements;
}

std::size_t count(const std::vector<PbrtStatement>& statements, const std::string& directive,
                  const std::string& argument = "") {
    std::size_t n = 0;
    for (const PbrtStatement& s : statements)
        if (s.directive == directive && (argument.empty() || s.arguments.at(0) == argument)) ++n;
    return n;
}

TEST(PbrtShowcase, EveryStatementIsOnePbrtReads) {
    const std::string text = scenedemo_text({"pbrt"});
    const std::vector<PbrtStatement> s = check_against_pbrt(text);
    ASSERT_GE(s.size(), 4u);
    // A complete file: the camera's options, then the world.
    EXPECT_EQ(s[0].directive, "LookAt");
    EXPECT_EQ(s[1].directive, "Camera");
    EXPECT_EQ(s[2].directive, "Film");
    EXPECT_EQ(s[3].directive, "WorldBegin");
    EXPECT_EQ(text.find("WorldEnd"), std::string::npos);
    // Every primitive in a block of its own with its material.
    EXPECT_EQ(count(s, "AttributeBegin"), count(s, "Shape"));
    EXPECT_EQ(count(s, "NamedMaterial"), count(s, "Shape"));
    EXPECT_EQ(count(s, "LightSource", "point"), 2u);
    EXPECT_EQ(count(s, "LightSource", "infinite"), 1u);
    // The back row's cylinder and sphere are pbrt's; its cone, its torus,
    // the front row and the superquadric are one mesh each, as are the
    // smooth triangle, the floor and the box.
    EXPECT_EQ(count(s, "Shape", "sphere"), 1u);
    EXPECT_EQ(count(s, "Shape", "cylinder"), 1u);
    EXPECT_EQ(count(s, "Shape", "trianglemesh"), 3u + 1 + 2 + 1 + 1 + 2);
    EXPECT_EQ(count(s, "MakeNamedMaterial"), 1u + 3 + 5 + 7 + 3);
}

TEST(PbrtShowcase, TheMeshesOnlySceneToo) {
    const std::vector<PbrtStatement> s = check_against_pbrt(scenedemo_text({"--meshes", "pbrt"}));
    // A sphere mesh and a superquadric, one trianglemesh each.
    EXPECT_EQ(count(s, "Shape", "trianglemesh"), 2u);
    EXPECT_EQ(count(s, "LightSource", "infinite"), 1u);
}

// A caller's mesh, two triangles sharing an edge, is one trianglemesh that
// passes every check pbrt-v4 makes of the text.
TEST(PbrtShowcase, ACallersMeshToo) {
    scenetest::MemoryStream memory;
    {
        scenelib::SceneWriter w(memory.get(), scenelib::SceneFormat::pbrt);
        w.viewpoint({0, 0, 10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 45, 1, 0.1, 64, 64);
        w.light({0, 0, 5, 1});
        w.surface({1, 0, 0, 0}, 0.1, 0.8, 0, 0.2, 10, 0, 1);
        w.mesh(scenetest::two_triangle_square());
        w.finish();
    }
    const std::vector<PbrtStatement> s = check_against_pbrt(memory.text());
    EXPECT_EQ(count(s, "Shape", "trianglemesh"), 1u);
}

}  // namespace
}  // namespace demotest
