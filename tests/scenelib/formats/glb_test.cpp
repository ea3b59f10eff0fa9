// glb: the container from its bytes, the JSON read back, the triangles in
// the BIN chunk against the patches the same calls write in NFF, and the
// refusals (numbers that are not finite, a file past its size limit, a
// stream that cannot take it).
#include "scenelib/formats/glb.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "scenelib/formats/format.h"
#include "scenelib/internal/module_wide_state.h"
#include "scenelib/internal/output.h"
#include "support/facing.h"
#include "support/glb_file.h"
#include "support/memory_stream.h"
#include "support/scene_capture.h"

namespace {

using nlohmann::json;
using scenelib::Light;
using scenelib::SceneError;
using scenelib::SceneFormat;
using scenelib::SceneWriter;
using scenelib::Vec4;
using scenetest::as_given;
using scenetest::GlbFile;
using scenetest::GlbPrimitive;
using scenetest::read_glb;
using scenetest::Scene;
using scenetest::written;
using scenetest::Xyz;

GlbFile glb(const Scene& calls) {
    GlbFile file = read_glb(written(SceneFormat::glb, calls));
    EXPECT_EQ(file.error, "");
    return file;
}

void camera_on_y(SceneWriter& w) {
    w.viewpoint({0, -5, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, 60, 1.5, 0.1, 300, 200);
}

const std::vector<Vec4> facing_down_y = {{0, -1, 0, 0}, {0, -1, 0, 0}, {0, -1, 0, 0}};
const std::vector<Vec4> small_triangle = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}};

void tiny_scene(SceneWriter& w) {
    camera_on_y(w);
    w.light({0, 0, 4, 0});
    w.background({0.5, 0.25, 1, 0});
    w.surface({1, 0.5, 0.25, 0}, 0.1, 0.8, 0, 0.5, 10, 0, 1);
    w.patch(small_triangle, facing_down_y);
}

// ---- the container -----------------------------------------------------------

TEST(GlbContainer, HeaderAndChunksFollowTheLayout) {
    const std::string bytes = written(SceneFormat::glb, tiny_scene);
    ASSERT_GE(bytes.size(), 28u);
    EXPECT_EQ(bytes.substr(0, 4), "glTF");
    EXPECT_EQ(scenetest::little_u32(bytes, 4), 2u);
    EXPECT_EQ(scenetest::little_u32(bytes, 8), bytes.size());
    const std::uint32_t json_length = scenetest::little_u32(bytes, 12);
    EXPECT_EQ(bytes.substr(16, 4), "JSON");
    EXPECT_EQ(json_length % 4, 0u);
    // The JSON text ends in its closing brace and blanks up to the chunk's end.
    const std::string json_chunk = bytes.substr(20, json_length);
    const std::size_t brace = json_chunk.rfind('}');
    EXPECT_EQ(json_chunk.find_first_not_of(' ', brace + 1), std::string::npos);
    EXPECT_LT(json_chunk.size() - brace - 1, 4u);
    const std::size_t bin_at = 20 + json_length;
    const std::uint32_t bin_length = scenetest::little_u32(bytes, bin_at);
    EXPECT_EQ(bytes.substr(bin_at + 4, 4), std::string("BIN\0", 4));
    EXPECT_EQ(bin_at + 8 + bin_length, bytes.size());
    // Three corners of 24 bytes and three 4-byte indices: no padding.
    EXPECT_EQ(bin_length, 3u * 24 + 3 * 4);

    const GlbFile file = read_glb(bytes);
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.json.at("buffers").at(0).at("byteLength"), bin_length);
    EXPECT_FALSE(file.json.at("buffers").at(0).contains("uri"));
}

TEST(GlbContainer, ASceneWithoutTrianglesHasNoBinChunk) {
    const std::string bytes = written(SceneFormat::glb, [](SceneWriter& w) {
        camera_on_y(w);
        w.background({0, 0, 0, 0});
    });
    const GlbFile file = read_glb(bytes);
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.bin, "");
    EXPECT_EQ(bytes.size(), 20 + scenetest::little_u32(bytes, 12));
    for (const char* key : {"buffers", "bufferViews", "accessors", "meshes", "materials"})
        EXPECT_FALSE(file.json.contains(key)) << key;
}

// The whole text of a small scene: every number here is worked out in the
// tests below.
TEST(GlbJson, ATinySceneIsThisText) {
    EXPECT_EQ(
        glb(tiny_scene).json_text,
        "{\"asset\":{\"version\":\"2.0\",\"generator\":\"scenelib\"},"
        "\"extensionsUsed\":[\"KHR_lights_punctual\",\"KHR_materials_specular\"],"
        "\"extensions\":{\"KHR_lights_punctual\":{\"lights\":[{\"type\":\"point\","
        "\"intensity\":50.265484}]}},"
        "\"scene\":0,\"scenes\":[{\"nodes\":[0],\"extras\":{\"background\":"
        "[0.21404114,0.05087609,1]}}],"
        "\"nodes\":[{\"children\":[1,2,3],\"rotation\":[0.70710677,0,0,0.70710677]},"
        "{\"camera\":0,\"translation\":[0,-5,0],\"rotation\":[0,-0.70710677,0.70710677,0]},"
        "{\"translation\":[0,0,-4],\"extensions\":{\"KHR_lights_punctual\":{\"light\":0}}},"
        "{\"mesh\":0}],"
        "\"cameras\":[{\"type\":\"perspective\",\"perspective\":{\"yfov\":1.0471976,"
        "\"aspectRatio\":1.5,\"znear\":0.1}}],"
        "\"materials\":[{\"name\":\"txt000\",\"pbrMetallicRoughness\":{\"baseColorFactor\":"
        "[0.60382736,0.13286832,0.033104766,1],\"metallicFactor\":0,"
        "\"roughnessFactor\":0.510387},"
        "\"emissiveFactor\":[0.010022826,0.0039359396,0.0019349845],\"doubleSided\":true,"
        "\"extensions\":{\"KHR_materials_specular\":{\"specularFactor\":0.5}}}],"
        "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"NORMAL\":1},"
        "\"indices\":2,\"material\":0}]}],"
        "\"accessors\":[{\"bufferView\":0,\"byteOffset\":0,\"componentType\":5126,\"count\":3,"
        "\"type\":\"VEC3\",\"min\":[0,0,-1],\"max\":[1,0,0]},"
        "{\"bufferView\":0,\"byteOffset\":12,\"componentType\":5126,\"count\":3,"
        "\"type\":\"VEC3\"},"
        "{\"bufferView\":1,\"byteOffset\":0,\"componentType\":5125,\"count\":3,"
        "\"type\":\"SCALAR\"}],"
        "\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":72,\"byteStride\":24,"
        "\"target\":34962},{\"buffer\":0,\"byteOffset\":72,\"byteLength\":12,"
        "\"target\":34963}],"
        "\"buffers\":[{\"byteLength\":84}]}");
}

// ---- the camera and the root -------------------------------------------------

using Quaternion = std::array<double, 4>;  // x, y, z, w

Quaternion quaternion(const json& node) {
    if (!node.contains("rotation")) return {0, 0, 0, 1};
    return node.at("rotation").get<Quaternion>();
}

// q v q*, for a unit q.
Vec4 rotated(const Quaternion& q, const Vec4& v) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    const double tx = 2 * (y * v.z - z * v.y), ty = 2 * (z * v.x - x * v.z),
                 tz = 2 * (x * v.y - y * v.x);
    return {v.x + w * tx + (y * tz - z * ty), v.y + w * ty + (z * tx - x * tz),
            v.z + w * tz + (x * ty - y * tx), 0};
}

Vec4 unit(Vec4 v) {
    scenelib::vec_normalize(&v);
    return v;
}

void expect_near(const Vec4& got, const Vec4& expected, const char* what) {
    EXPECT_NEAR(got.x, expected.x, 2e-6) << what;
    EXPECT_NEAR(got.y, expected.y, 2e-6) << what;
    EXPECT_NEAR(got.z, expected.z, 2e-6) << what;
}

// A point or direction of the caller's in glTF's frame.
Vec4 mirrored(const Vec4& v) { return Vec4{v.x, v.y, -v.z, v.w}; }

struct View {
    const char* why;
    Vec4 from, at, up;
    Vec4 picture_up;  // the camera's +y in the caller's coordinates
};

void PrintTo(const View& v, std::ostream* out) { *out << v.why; }

class GlbCamera : public ::testing::TestWithParam<View> {};

// In glTF's frame, the caller's mirrored: the camera node's -z is the line
// of sight and its +y the picture's up; the root turns the up onto +y and
// carries the camera along.
TEST_P(GlbCamera, LooksAlongTheViewWithThePicturesUpAndTheRootTurnsUpOntoY) {
    const View& v = GetParam();
    // A writer object refuses the degenerate views (checks_test); the
    // module-wide functions hand them to the format as they are.
    scenetest::SceneCapture capture;
    scenelib::set_output_format(SceneFormat::glb);
    Vec4 up = v.up;
    scenelib::write_viewpoint(&v.from, &v.at, &up, 45, 1, 0.5, 8, 8);
    scenelib::write_end();
    scenelib::set_output_format(SceneFormat::povray1);
    const GlbFile file = read_glb(capture.take());
    ASSERT_EQ(file.error, "");
    const json& nodes = file.json.at("nodes");
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes.at(0).at("children"), json::array({1}));
    const json& camera = nodes.at(1);
    EXPECT_EQ(camera.at("camera"), 0);
    const Vec4 eye = mirrored(v.from);
    EXPECT_EQ(camera.at("translation").get<Xyz>(), (Xyz{float(eye.x), float(eye.y), float(eye.z)}));
    const Quaternion root = quaternion(nodes.at(0)), own = quaternion(camera);
    for (const Quaternion& q : {root, own})
        EXPECT_NEAR(((q[0] * q[0] + q[1] * q[1]) + q[2] * q[2]) + q[3] * q[3], 1.0, 1e-6);
    EXPECT_GE(own[3], 0.0);

    Vec4 line_of_sight = mirrored(vecmath::vec_difference(v.at, v.from));
    if (scenelib::vec_normalize(&line_of_sight) == 0.0) line_of_sight = {0, 0, -1, 0};
    expect_near(rotated(own, {0, 0, -1, 0}), line_of_sight, "line of sight");
    expect_near(rotated(own, {0, 1, 0, 0}), mirrored(v.picture_up), "picture's up");
    const Vec4 caller_up = unit(v.up);
    if (caller_up.x != 0 || caller_up.y != 0 || caller_up.z != 0)
        expect_near(rotated(root, mirrored(caller_up)), {0, 1, 0, 0}, "the root turns up onto +y");
    else
        EXPECT_FALSE(nodes.at(0).contains("rotation"));
}

const double s = std::sqrt(0.5);

INSTANTIATE_TEST_SUITE_P(
    Glb, GlbCamera,
    ::testing::Values(
        View{"up_z_looking_along_y", {0, -5, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, 1, 0}},
        // up is made perpendicular to the line of sight.
        View{"looking_down_at_45_degrees", {0, -5, 5, 1}, {0, 0, 0, 1}, {0, 0, 3, 0}, {0, s, s, 0}},
        View{"up_y_needs_no_root_turn", {1, 2, 10, 1}, {1, 2, 0, 1}, {0, 1, 0, 0}, {0, 1, 0, 0}},
        View{"up_minus_y_takes_half_a_turn",
             {0, 0, 10, 1},
             {0, 0, 0, 1},
             {0, -1, 0, 0},
             {0, -1, 0, 0}},
        View{"up_x", {0, 0, 0, 1}, {0, 3, 0, 1}, {2, 0, 0, 0}, {1, 0, 0, 0}},
        // Along the line of sight up gives no right: +y of glTF's frame
        // stands in, or +z (the caller's -z) when looking along y.
        View{"up_along_the_line_of_sight", {0, 0, 0, 1}, {0, 0, 4, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}},
        // Without an up the root does not turn.
        View{"no_up_looking_along_y", {0, 0, 0, 1}, {0, 4, 0, 1}, {0, 0, 0, 0}, {0, 0, -1, 0}},
        // An eye on the point it looks at keeps glTF's default view.
        View{"eye_on_the_point_looked_at", {1, 2, 3, 1}, {1, 2, 3, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.why); });

// yfov is the library's angle (across the picture's height) in radians,
// also for a picture taller than wide.
TEST(GlbCamera, TheAngleIsTheVerticalFieldOfView) {
    for (const double aspect : {0.5, 1.0, 16.0 / 9.0}) {
        const GlbFile file = glb([aspect](SceneWriter& w) {
            w.viewpoint({0, 0, 5, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 30, aspect, 0.25, 8, 8);
        });
        const json& perspective = file.json.at("cameras").at(0).at("perspective");
        EXPECT_EQ(perspective.at("yfov").get<float>(), float(30 * 3.141592653589793 / 180));
        EXPECT_EQ(perspective.at("aspectRatio").get<float>(), float(aspect));
        EXPECT_EQ(perspective.at("znear").get<float>(), 0.25f);
        EXPECT_FALSE(perspective.contains("zfar"));
    }
}

// Just short of 180 degrees the float of yfov would be pi, which glTF does
// not take: it is the float below.
TEST(GlbCamera, TheFieldOfViewStaysBelowPi) {
    const GlbFile file = glb([](SceneWriter& w) {
        w.viewpoint({0, 0, 5, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 179.99999999, 1, 0.25, 8, 8);
    });
    const double yfov = file.json.at("cameras").at(0).at("perspective").at("yfov");
    EXPECT_LT(yfov, 3.141592653589793);
    EXPECT_EQ(static_cast<float>(yfov),
              std::nextafter(static_cast<float>(3.141592653589793), 0.0f));
}

TEST(GlbCamera, TheLastViewpointIsTheCamera) {
    const GlbFile file = glb([](SceneWriter& w) {
        w.viewpoint({0, 0, 5, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 30, 1, 0.25, 8, 8);
        w.viewpoint({7, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 50, 2, 0.5, 8, 8);
    });
    EXPECT_EQ(file.json.at("cameras").size(), 1u);
    EXPECT_EQ(file.json.at("nodes").at(1).at("translation"), json::array({7, 0, 0}));
    EXPECT_EQ(file.json.at("cameras").at(0).at("perspective").at("aspectRatio"), 2);
}

// ---- lights ------------------------------------------------------------------

// Intensity i is i pi d^2 candela, d the distance to the point the last
// viewpoint looked at (the origin before one); 0 stands for 1, a negative
// intensity lights nothing, and a light on the point is at distance 1.
TEST(GlbLights, CandelaLightThePointLookedAtAsBrightlyAsTheOtherFormats) {
    const double pi = 3.141592653589793;
    const GlbFile file = glb([](SceneWriter& w) {
        w.light({3, 4, 0, 1});  // before any viewpoint: d = 5 from the origin
        w.viewpoint({0, -5, 0, 1}, {1, 1, 1, 1}, {0, 0, 1, 0}, 45, 1, 0.1, 8, 8);
        w.light({1, 1, 3, 0.5});
        w.light({1, 3, 1, 0});
        w.light({1, 1, 1, 2});
        w.light({0, 0, 0, -1});
    });
    const json& lights = file.json.at("extensions").at("KHR_lights_punctual").at("lights");
    const float expected[] = {float(pi * 25), float(0.5 * pi * 4), float(pi * 4), float(2 * pi),
                              0.0f};
    ASSERT_EQ(lights.size(), 5u);
    for (std::size_t k = 0; k < lights.size(); ++k) {
        EXPECT_EQ(lights.at(k).at("type"), "point");
        EXPECT_FALSE(lights.at(k).contains("color"));  // white
        EXPECT_EQ(lights.at(k).at("intensity").get<float>(), expected[k]) << k;
    }
    // Nodes 2 to 6 place them, after the camera's.
    const json& nodes = file.json.at("nodes");
    EXPECT_EQ(nodes.at(2).at("translation"), json::array({3, 4, 0}));
    EXPECT_EQ(nodes.at(2).at("extensions").at("KHR_lights_punctual").at("light"), 0);
    EXPECT_EQ(nodes.at(6).at("extensions").at("KHR_lights_punctual").at("light"), 4);
}

// ---- surfaces ----------------------------------------------------------------

struct SurfaceCase {
    const char* why;
    Vec4 color;
    double ambient, diffuse, reflection, specular, highlight_angle, transmission, ior;
    json material;  // the whole material written, but for its name
};

void PrintTo(const SurfaceCase& c, std::ostream* out) { *out << c.why; }

class GlbSurface : public ::testing::TestWithParam<SurfaceCase> {};

// The same JSON, its numbers compared as the 32-bit floats written.
bool same_as_floats(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) return a.get<float>() == b.get<float>();
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) || !same_as_floats(it.value(), b.at(it.key()))) return false;
        return true;
    }
    if (a.is_array()) {
        for (std::size_t k = 0; k < a.size(); ++k)
            if (!same_as_floats(a.at(k), b.at(k))) return false;
        return true;
    }
    return a == b;
}

TEST_P(GlbSurface, IsThisMaterial) {
    const SurfaceCase& c = GetParam();
    const GlbFile file = glb([&c](SceneWriter& w) {
        w.surface(c.color, c.ambient, c.diffuse, c.reflection, c.specular, c.highlight_angle,
                  c.transmission, c.ior);
        w.patch(small_triangle, facing_down_y);
    });
    json material = file.json.at("materials").at(0);
    EXPECT_EQ(material.at("name"), "txt000");
    material.erase("name");
    EXPECT_TRUE(same_as_floats(material, c.material)) << material.dump() << "\n"
                                                      << c.material.dump();
}

// The sRGB value v as glTF's linear colour.
double linear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

// base holds the colours as the caller gives them.
json pbr(std::vector<double> base, double metallic, double roughness) {
    for (double& v : base) v = linear(v);
    base.push_back(1);
    return {
        {"baseColorFactor", base}, {"metallicFactor", metallic}, {"roughnessFactor", roughness}};
}

// The roughness whose GGX highlight falls to half at the half-way vector's
// angle a: (sin^2 a / (sqrt2 - cos^2 a))^(1/4), as a float.
double roughness_at(double degrees) {
    const double a = degrees * 3.141592653589793 / 180;
    return float(
        std::pow(std::sin(a) * std::sin(a) / (std::sqrt(2.0) - std::cos(a) * std::cos(a)), 0.25));
}

json specular(double factor) { return {{"KHR_materials_specular", {{"specularFactor", factor}}}}; }

INSTANTIATE_TEST_SUITE_P(
    Glb, GlbSurface,
    ::testing::Values(
        // Diffuse scales the base colour, ambient is the glow needing no
        // light (emissive), both decoded from sRGB; no specular, no
        // highlight.
        SurfaceCase{"matte",
                    {0.5, 0.25, 1, 0},
                    0.2,
                    0.8,
                    0,
                    0,
                    10,
                    0,
                    1,
                    {{"pbrMetallicRoughness", pbr({0.4, 0.2, 0.8}, 0, 1)},
                     {"emissiveFactor", {linear(0.1), linear(0.05), linear(0.2)}},
                     {"doubleSided", true},
                     {"extensions", specular(0)}}},
        // The highlight angle sets the roughness; specular its weight.
        SurfaceCase{"shiny",
                    {1, 1, 1, 0},
                    0,
                    1,
                    0,
                    0.75,
                    5,
                    0,
                    1,
                    {{"pbrMetallicRoughness", pbr({1, 1, 1}, 0, roughness_at(5))},
                     {"doubleSided", true},
                     {"extensions", specular(0.75)}}},
        SurfaceCase{"highlight_as_wide_as_it_gets_from_45_degrees",
                    {1, 1, 1, 0},
                    0,
                    1,
                    0,
                    1,
                    60,
                    0,
                    1,
                    {{"pbrMetallicRoughness", pbr({1, 1, 1}, 0, roughness_at(45))},
                     {"doubleSided", true},
                     {"extensions", specular(1)}}},
        // Reflection is the metallic part; without a highlight the mirror
        // is sharp.
        SurfaceCase{"mirror",
                    {0.9, 0.9, 0.9, 0},
                    0,
                    0.5,
                    1,
                    0,
                    0,
                    0,
                    1,
                    {{"pbrMetallicRoughness", pbr({0.5 * 0.9, 0.5 * 0.9, 0.5 * 0.9}, 1, 0)},
                     {"doubleSided", true},
                     {"extensions", specular(0)}}},
        SurfaceCase{"glass",
                    {1, 1, 1, 0},
                    0,
                    0.1,
                    0.1,
                    0.5,
                    2,
                    0.9,
                    1.5,
                    {{"pbrMetallicRoughness", pbr({0.1, 0.1, 0.1}, 0.1, roughness_at(2))},
                     {"doubleSided", true},
                     {"extensions",
                      {{"KHR_materials_ior", {{"ior", 1.5}}},
                       {"KHR_materials_specular", {{"specularFactor", 0.5}}},
                       {"KHR_materials_transmission", {{"transmissionFactor", 0.9}}}}}}},
        // Factors are held to glTF's ranges; an ior below 1 (which glTF
        // cannot state) becomes 1.
        SurfaceCase{"out_of_range",
                    {2, -1, 0.5, 0},
                    3,
                    1,
                    -0.5,
                    7,
                    -10,
                    4,
                    0.5,
                    {{"pbrMetallicRoughness", pbr({1, 0, 0.5}, 0, 0)},
                     {"emissiveFactor", {1, 0, 1}},
                     {"doubleSided", true},
                     {"extensions",
                      {{"KHR_materials_ior", {{"ior", 1}}},
                       {"KHR_materials_specular", {{"specularFactor", 1}}},
                       {"KHR_materials_transmission", {{"transmissionFactor", 1}}}}}}}),
    [](const auto& info) { return std::string(info.param.why); });

TEST(GlbSurface, EveryExtensionUsedIsListed) {
    const GlbFile file = glb([](SceneWriter& w) {
        w.surface({1, 1, 1, 0}, 0, 1, 0, 0, 0, 0.5, 1.3);
        w.light({0, 0, 1, 1});
    });
    EXPECT_EQ(file.json.at("extensionsUsed"),
              json::array({"KHR_lights_punctual", "KHR_materials_ior", "KHR_materials_specular",
                           "KHR_materials_transmission"}));
    EXPECT_FALSE(file.json.contains("extensionsRequired"));
}

// Primitives without a surface get a plain material without a name; a name
// the caller set that no surface defined, one of its own.  A name is
// escaped as JSON needs, bytes that are not UTF-8 read as Latin-1.
TEST(GlbSurface, NamesWithoutADefinitionGetPlainMaterials) {
    const GlbFile file = glb([](SceneWriter& w) {
        w.patch(small_triangle, facing_down_y);
        w.set_surface_name("wood \"oak\"\\\n");
        w.patch(small_triangle, facing_down_y);
        w.set_surface_name("\xc3\xa9t\xe9");
        w.patch(small_triangle, facing_down_y);
        w.set_surface_name("caf\xc3\xa9");
        w.patch(small_triangle, facing_down_y);
    });
    const json& materials = file.json.at("materials");
    ASSERT_EQ(materials.size(), 4u);
    EXPECT_FALSE(materials.at(0).contains("name"));
    EXPECT_EQ(
        materials.at(0).at("pbrMetallicRoughness"),
        json({{"baseColorFactor", {1, 1, 1, 1}}, {"metallicFactor", 0}, {"roughnessFactor", 1}}));
    EXPECT_EQ(materials.at(1).at("name"), "wood \"oak\"\\\n");
    EXPECT_EQ(materials.at(2).at("name"), "\xc3\x83\xc2\xa9t\xc3\xa9");
    EXPECT_EQ(materials.at(3).at("name"), "caf\xc3\xa9");
    EXPECT_NE(file.json_text.find("\"name\":\"wood \\\"oak\\\"\\\\\\u000a\""), std::string::npos);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(file.json.at("meshes").at(k).at("primitives").at(0).at("material"), k);
}

// ---- geometry ------------------------------------------------------------------

// The triangles of NFF's patches ("pp 3" and three corners with normals).
struct Triangle {
    Xyz position[3], normal[3];
};

std::vector<Triangle> nff_triangles(const std::string& text) {
    std::vector<Triangle> triangles;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (word != "pp") continue;
        int n = 0;
        in >> n;
        EXPECT_EQ(n, 3);
        Triangle t;
        for (int k = 0; k < 3; ++k)
            in >> t.position[k][0] >> t.position[k][1] >> t.position[k][2] >> t.normal[k][0] >>
                t.normal[k][1] >> t.normal[k][2];
        triangles.push_back(t);
    }
    return triangles;
}

std::vector<Triangle> glb_triangles(const GlbPrimitive& p) {
    std::vector<Triangle> triangles;
    for (std::size_t k = 0; k + 2 < p.indices.size(); k += 3) {
        Triangle t;
        for (int c = 0; c < 3; ++c) {
            t.position[c] = p.positions.at(p.indices[k + c]);
            t.normal[c] = p.normals.at(p.indices[k + c]);
        }
        triangles.push_back(t);
    }
    return triangles;
}

bool same_position(const Xyz& a, const Xyz& b) { return a == b; }

// NFF's six digits against the floats.
bool near(const Xyz& a, const Xyz& b) {
    for (int k = 0; k < 3; ++k)
        if (std::fabs(a[k] - b[k]) > 2e-5 * std::fmax(1.0f, std::fabs(a[k]))) return false;
    return true;
}

struct Shape {
    const char* why;
    int resolution;
    void (*write)(SceneWriter&);
};

void PrintTo(const Shape& s, std::ostream* out) { *out << s.why; }

class GlbShape : public ::testing::TestWithParam<Shape> {};

// One mesh per shape, its triangles those the shape writes as patches (in
// NFF, in the same order), less those with two equal corners; POSITION's
// min and max are the extremes of the floats, every normal unit.
TEST_P(GlbShape, TrianglesAreThePatchesWritten) {
    const Shape& shape = GetParam();
    const Scene calls = [&shape](SceneWriter& w) {
        w.set_mesh_resolution(shape.resolution, shape.resolution);
        shape.write(w);
    };
    std::vector<Triangle> expected;
    for (const Triangle& t : nff_triangles(written(SceneFormat::nff, calls)))
        if (!same_position(t.position[0], t.position[1]) &&
            !same_position(t.position[1], t.position[2]) &&
            !same_position(t.position[2], t.position[0]))
            expected.push_back(t);
    const GlbFile file = glb(calls);
    ASSERT_EQ(file.json.at("meshes").size(), 1u);
    const GlbPrimitive p = as_given(file, 0);
    const std::vector<Triangle> got = glb_triangles(p);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        for (int c = 0; c < 3; ++c) {
            ASSERT_TRUE(near(got[k].position[c], expected[k].position[c])) << k << " " << c;
            ASSERT_TRUE(near(got[k].normal[c], expected[k].normal[c])) << k << " " << c;
        }

    // The extremes of the floats stored.
    const GlbPrimitive stored = file.primitive(0);
    Xyz low = stored.positions.at(0), high = stored.positions.at(0);
    for (const Xyz& q : stored.positions)
        for (int k = 0; k < 3; ++k) {
            low[k] = std::fmin(low[k], q[k]);
            high[k] = std::fmax(high[k], q[k]);
        }
    const json& accessor = file.json.at("accessors").at(0);
    EXPECT_EQ(accessor.at("min").get<Xyz>(), low);
    EXPECT_EQ(accessor.at("max").get<Xyz>(), high);
    EXPECT_EQ(accessor.at("count"), p.positions.size());
    EXPECT_EQ(p.normals.size(), p.positions.size());
    for (const Xyz& n : p.normals)
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-6);
    for (const std::uint32_t index : p.indices) ASSERT_LT(index, p.positions.size());
}

INSTANTIATE_TEST_SUITE_P(
    Glb, GlbShape,
    ::testing::Values(Shape{"superquadric", 6,
                            [](SceneWriter& w) {
                                w.superquadric({0.5, -0.25, 1, 1}, 1.5, 1, 2, 0.5, 1.6);
                            }},
                      Shape{"sphere", 5,
                            [](SceneWriter& w) {
                                w.sphere({1, 2, 3, 0.5}, true);
                            }},
                      Shape{"torus", 5,
                            [](SceneWriter& w) {
                                w.torus({0, 0, 1, 1}, {1, 1, 0, 0}, 2, 0.5, true);
                            }},
                      // The apex's triangles have two equal corners.
                      Shape{"pointed_cone", 4,
                            [](SceneWriter& w) {
                                w.cone({0, 0, 0, 1}, {0, 1, 2, 0}, true);
                            }}),
    [](const auto& info) { return std::string(info.param.why); });

// Without sharing, a triangle would take three corners of 24 bytes and 12
// of indices; the superquadric's corners are each stored about once.
TEST(GlbGeometry, TheMeshesShareTheirCorners) {
    const GlbFile file = glb([](SceneWriter& w) {
        w.set_mesh_resolution(64, 64);
        w.superquadric({0, 0, 0, 1}, 1.5, 1.5, 1.5, 1.6, 1.6);
    });
    const std::size_t triangles = 4 * 64 * (8 * 64 - 2);
    EXPECT_EQ(file.json.at("accessors").at(2).at("count"), 3 * triangles);
    EXPECT_LE(file.bin.size(), 26 * triangles);
}

// A polygon is a fan of triangles whose corners all have its (Newell)
// normal; corners repeated in a row are dropped first, and a polygon with
// no area writes nothing.
TEST(GlbGeometry, PolygonsAreFlatFans) {
    const GlbFile file = glb([](SceneWriter& w) {
        w.polygon(
            {{0, 0, 0, 1}, {0, 0, 0, 1}, {2, 0, 0, 1}, {2, 2, 0, 1}, {1, 3, 0, 1}, {0, 2, 0, 1}});
        w.polygon({{0, 0, 0, 1}, {1, 1, 1, 1}, {2, 2, 2, 1}});
    });
    ASSERT_EQ(file.json.at("meshes").size(), 1u);
    const GlbPrimitive p = as_given(file, 0);
    EXPECT_EQ(p.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    EXPECT_EQ(p.positions,
              (std::vector<Xyz>{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 3, 0}, {0, 2, 0}}));
    EXPECT_EQ(p.normals, std::vector<Xyz>(5, Xyz{0, 0, 1}));
}

// The box is its six faces: one mesh of twelve triangles, four corners a
// face (the corners of a face share its normal, not those of another).
TEST(GlbGeometry, ABoxIsSixFlatFaces) {
    const GlbFile file = glb([](SceneWriter& w) { w.box({-1, -1, -1, 1}, {1, 2, 3, 1}); });
    const GlbPrimitive p = as_given(file, 0);
    EXPECT_EQ(p.indices.size(), 36u);
    EXPECT_EQ(p.positions.size(), 24u);
    // In glTF's frame: z mirrored.
    EXPECT_EQ(file.json.at("accessors").at(0).at("min"), json::array({-1, -1, -3}));
    EXPECT_EQ(file.json.at("accessors").at(0).at("max"), json::array({1, 2, 1}));
}

// Normals are made unit (also very long and very short ones), a normal
// without direction is the triangle's own, and a triangle wound against
// its normals keeps its order.
TEST(GlbGeometry, NormalsAreUnitAndTrianglesKeepTheirOrder) {
    const GlbFile file = glb([](SceneWriter& w) {
        w.patch(small_triangle, {{0, -2, 0, 0}, {0, -1e90, 0, 0}, {0, 0, 0, 0}});
        w.patch(small_triangle, {{0, -1e-90, 0, 0}, {0, -0.5, 0, 0}, {0, -1, 0, 0}});
        w.patch(small_triangle, {{0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}});
        // A triangle of no area.
        w.patch({{0, 0, 0, 1}, {1, 1, 1, 1}, {2, 2, 2, 1}}, facing_down_y);
    });
    const GlbPrimitive p = as_given(file, 0);
    EXPECT_EQ(p.positions,
              (std::vector<Xyz>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}}));
    EXPECT_EQ(p.normals, (std::vector<Xyz>{
                             {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}));
    // The second patch's corners are the first's, made unit alike.
    EXPECT_EQ(p.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 1, 2, 3, 4, 5}));
}

// A patch of more corners is a fan; fewer than three write nothing.
TEST(GlbGeometry, PatchesOfMoreCornersAreFans) {
    const GlbFile file = glb([](SceneWriter& w) {
        const std::vector<Vec4> up(4, Vec4{0, 0, 1, 0});
        w.patch({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}, up);
        w.patch({{0, 0, 0, 1}, {1, 0, 0, 1}}, {{0, 0, 1, 0}, {0, 0, 1, 0}});
    });
    EXPECT_EQ(as_given(file, 0).indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
}

// Consecutive patches and polygons of one surface are one mesh; another
// surface, or a name set again, begins the next.
TEST(GlbGeometry, ARunOfOneSurfaceIsOneMesh) {
    const GlbFile file = glb([](SceneWriter& w) {
        w.surface({1, 0, 0, 0}, 0, 1, 0, 0, 0, 0, 1);
        w.patch(small_triangle, facing_down_y);
        w.polygon({{0, 0, 2, 1}, {1, 0, 2, 1}, {1, 0, 3, 1}});
        w.surface({0, 1, 0, 0}, 0, 1, 0, 0, 0, 0, 1);
        w.sphere({0, 0, 0, 1}, true);
        w.set_surface_name("txt000");
        w.patch(small_triangle, facing_down_y);
    });
    const json& meshes = file.json.at("meshes");
    ASSERT_EQ(meshes.size(), 3u);
    EXPECT_EQ(file.primitive(0).indices.size(), 6u);
    EXPECT_EQ(file.primitive(0).material, 0);
    EXPECT_EQ(file.primitive(1).material, 1);
    EXPECT_EQ(file.primitive(1).indices.size(), 3u * 12 * 4 * 4);
    EXPECT_EQ(file.primitive(2).material, 0);
    // Each mesh's accessors begin where its own corners and indices do.
    EXPECT_EQ(as_given(file, 2).positions, (std::vector<Xyz>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}));
    EXPECT_EQ(file.json.at("nodes").at(0).at("children"), json::array({1, 2, 3}));
}

// The format's own mesh statement, which the writer gives whole meshes:
// every corner stored as given (its normal made unit, or the sum of its
// triangles' faces where it has no direction), triangles of no area left
// out, every other in the caller's order.
TEST(GlbGeometry, AMeshIsItsCornersAndTriangles) {
    scenelib::Mesh mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}};
    mesh.normals = {{0, 0, 2}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}};
    mesh.triangles = {{0, 1, 2}, {1, 2, 3}, {0, 3, 4}};
    scenetest::MemoryStream memory;
    {
        scenelib::OutputContext context{
            memory.get(), nullptr, 0, static_cast<std::int16_t>(SceneFormat::glb), 4, 4};
        scenelib::Output out(context);
        const scenelib::Format* format = scenelib::find_format(context.format);
        ASSERT_NE(format, nullptr);
        ASSERT_TRUE(format->has(scenelib::native::mesh));
        const scenelib::OpenedScene scene = format->open_scene();
        scene->mesh(out, mesh);
        scene->finish(out);
        out.flush();
    }
    const GlbFile file = read_glb(memory.text());
    ASSERT_EQ(file.error, "");
    const GlbPrimitive p = as_given(file, 0);
    EXPECT_EQ(p.positions,
              (std::vector<Xyz>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}}));
    // Corner 3's faces: (1, 2, 3) runs clockwise seen from +z.
    EXPECT_EQ(p.normals,
              (std::vector<Xyz>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, -1}, {0, 0, 1}}));
    EXPECT_EQ(p.indices, (std::vector<std::uint32_t>{0, 1, 2, 1, 2, 3}));
}

// POSITION's min and max where the first corner stored is itself the
// strictly largest x and the strictly smallest y, through a patch and
// through a mesh.
TEST(GlbGeometry, TheExtremesHoldWhereTheFirstCornerIsOne) {
    const std::vector<Vec4> corners = {{2, 0, 0, 1}, {1, 1, 0, 1}, {0, 0.5, 1, 1}};
    scenelib::Mesh mesh;
    mesh.positions = {{2, 0, 0}, {1, 1, 0}, {0, 0.5, 1}};
    mesh.normals.assign(3, {0, 0, 1});
    mesh.triangles = {{0, 1, 2}};
    const Scene scenes[] = {
        [&](SceneWriter& w) {
            w.patch(corners, std::vector<Vec4>(3, Vec4{0, 0, 1, 0}));
        },
        [&](SceneWriter& w) { w.mesh(mesh); },
    };
    for (const Scene& scene : scenes) {
        const GlbFile file = glb(scene);
        const json& accessor = file.json.at("accessors").at(0);
        // In glTF's frame: z mirrored.
        EXPECT_EQ(accessor.at("min"), json::array({0, 0, -1}));
        EXPECT_EQ(accessor.at("max"), json::array({2, 1, 0}));
    }
}

// Mesh k's triangles as a reader draws them, taken back into the caller's
// coordinates: under the root, which only turns (its determinant is 1), the
// front is the side from which the stored corners run counterclockwise,
// and the caller's coordinates are the stored ones mirrored.
std::vector<scenetest::FrontTriangle> glb_fronts(const GlbFile& file, std::size_t k) {
    const json& nodes = file.json.at("nodes");
    const json& root = nodes.at(0);
    EXPECT_EQ(file.json.at("scenes").at(0).at("nodes"), json::array({0}));
    EXPECT_FALSE(root.contains("matrix") || root.contains("scale"));
    bool child = false;
    for (const json& c : root.at("children"))
        child = child || nodes.at(c.get<int>()).value("mesh", -1) == int(k);
    EXPECT_TRUE(child) << "mesh " << k << " is not the root's";
    std::vector<scenetest::FrontTriangle> fronts;
    for (const Triangle& t : glb_triangles(file.primitive(k))) {
        Vec4 stored[3];
        for (int c = 0; c < 3; ++c)
            stored[c] = Vec4{t.position[c][0], t.position[c][1], t.position[c][2], 1};
        const Vec4 front = vecmath::vec_cross(vecmath::vec_difference(stored[1], stored[0]),
                                              vecmath::vec_difference(stored[2], stored[0]));
        fronts.push_back(
            {{mirrored(stored[0]), mirrored(stored[1]), mirrored(stored[2])}, mirrored(front)});
    }
    return fronts;
}

// The library's meshes are counterclockwise seen from outside: so are they
// as glb's readers draw them, under a viewpoint that turns the scene, the
// creased superquadrics included, whose normals disagree with their faces
// at the creases.
TEST(GlbGeometry, EveryLibraryMeshFacesOutward) {
    for (const scenetest::ClosedShape& shape : scenetest::closed_shapes()) {
        SCOPED_TRACE(shape.what);
        const GlbFile file = glb([&shape](SceneWriter& w) {
            w.viewpoint({0, -5, 1, 1}, {0, 0, 0, 1}, {0.3, 0.2, 1, 0}, 45, 1, 0.1, 8, 8);
            shape.write(w);
        });
        const std::vector<scenetest::FrontTriangle> fronts = glb_fronts(file, 0);
        EXPECT_GT(fronts.size(), 20u);
        EXPECT_EQ(scenetest::facing_inside(shape, fronts), "");
    }
}

// The clockwise triangle's front faces -z as the reader draws it,
// whichever statement writes it.
TEST(GlbGeometry, ACallersClockwiseTriangleStaysClockwise) {
    for (const auto& c : scenetest::clockwise_triangle_calls()) {
        SCOPED_TRACE(c.what);
        const auto fronts = glb_fronts(glb([&c](SceneWriter& w) {
                                           camera_on_y(w);
                                           c.write(w);
                                       }),
                                       0);
        ASSERT_EQ(fronts.size(), 1u);
        expect_near(fronts[0].front, {0, 0, -1, 0}, "the front");
    }
}

// ---- refusals ----------------------------------------------------------------

struct Refused {
    const char* why;
    void (*call)(SceneWriter&);
    const char* message;
};

void PrintTo(const Refused& r, std::ostream* out) { *out << r.why; }

class GlbRefused : public ::testing::TestWithParam<Refused> {};

// The call throws and leaves nothing in the scene, nor in the writer's
// settings: the current surface keeps its name, and the next surface gets
// the name it gets without the refused call, so the file is what the scene
// without it writes.  The writer's checks refuse what no format can take;
// glb adds what a 32-bit float or glTF's near plane cannot hold.
TEST_P(GlbRefused, ThrowsItsMessageAndLeavesTheSceneAsItWas) {
    const Refused& r = GetParam();
    const auto next = [](SceneWriter& w) {
        w.surface({0.25, 0.5, 0.75, 0}, 0.1, 0.8, 0, 0, 0, 0, 1);
        w.patch(small_triangle, facing_down_y);
    };
    const std::string without = written(SceneFormat::glb, [&](SceneWriter& w) {
        tiny_scene(w);
        next(w);
    });
    const std::string with = written(SceneFormat::glb, [&](SceneWriter& w) {
        tiny_scene(w);
        const std::string name = w.surface_name();
        try {
            r.call(w);
            ADD_FAILURE() << "no SceneError";
        } catch (const SceneError& error) {
            EXPECT_STREQ(error.what(), r.message);
        }
        EXPECT_EQ(w.surface_name(), name);
        next(w);
    });
    EXPECT_EQ(with, without);
}

const double nan = std::nan("");
const double inf = HUGE_VAL;

INSTANTIATE_TEST_SUITE_P(
    Glb, GlbRefused,
    ::testing::Values(
        Refused{"viewpoint_from_nan",
                [](SceneWriter& w) {
                    w.viewpoint({nan, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, 45, 1, 0.1, 8, 8);
                },
                "viewpoint: from (nan, 0, 0) is not finite"},
        Refused{"viewpoint_beyond_a_float",
                [](SceneWriter& w) {
                    w.viewpoint({0, 0, 1e39, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 45, 1, 0.1, 8, 8);
                },
                "glb: the viewpoint has a number that is not finite"},
        Refused{"angle_180",
                [](SceneWriter& w) {
                    w.viewpoint({0, 0, 5, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 180, 1, 0.1, 8, 8);
                },
                "viewpoint: angle 180 is not between 0 and 180 degrees"},
        Refused{"angle_0",
                [](SceneWriter& w) {
                    w.viewpoint({0, 0, 5, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, 1, 0.1, 8, 8);
                },
                "viewpoint: angle 0 is not between 0 and 180 degrees"},
        Refused{"aspect_0",
                [](SceneWriter& w) {
                    w.viewpoint({0, 0, 5, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 45, 0, 0.1, 8, 8);
                },
                "viewpoint: aspect 0 is not positive"},
        // Positive, but 0 as a float.
        Refused{"hither_below_the_least_float",
                [](SceneWriter& w) {
                    w.viewpoint({0, 0, 5, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 45, 1, 1e-50, 8, 8);
                },
                "glb: hither 1e-50 is not positive, as glTF's near plane must be"},
        Refused{"hither_0",
                [](SceneWriter& w) {
                    w.viewpoint({0, 0, 5, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 45, 1, 0, 8, 8);
                },
                "glb: hither 0 is not positive, as glTF's near plane must be"},
        Refused{"light_at_infinity",
                [](SceneWriter& w) {
                    w.light({0, inf, 0, 1});
                },
                "light: position (0, inf, 0) is not finite"},
        Refused{"light_of_nan_intensity",
                [](SceneWriter& w) {
                    w.light({0, 0, 0, nan});
                },
                "light: intensity nan is not finite"},
        Refused{"background_nan",
                [](SceneWriter& w) {
                    w.background({0, nan, 0, 0});
                },
                "background: color (0, nan, 0) is not finite"},
        Refused{"surface_nan",
                [](SceneWriter& w) {
                    w.surface({1, 1, 1, 0}, 0, 1, 0, 0, 0, 0, nan);
                },
                "surface: ior nan is not finite"},
        Refused{"surface_ior_beyond_a_float",
                [](SceneWriter& w) {
                    w.surface({1, 1, 1, 0}, 0, 1, 0, 0, 0, 0.5, 1e50);
                },
                "glb: the surface's ior 1e+50 is not finite as a 32-bit float"},
        Refused{"viewpoint_up_beyond_a_float",
                [](SceneWriter& w) {
                    w.viewpoint({0, 0, 5, 1}, {0, 0, 0, 1}, {0, 1e39, 0, 0}, 45, 1, 0.1, 8, 8);
                },
                "glb: the viewpoint has a number that is not finite"},
        Refused{"patch_corner_beyond_a_float",
                [](SceneWriter& w) {
                    w.patch({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, -1e39, 1}}, facing_down_y);
                },
                "glb: a corner of the patch is not finite as a 32-bit float"},
        Refused{"patch_normal_nan",
                [](SceneWriter& w) {
                    w.patch(small_triangle, {{0, -1, 0, 0}, {0, -1, 0, 0}, {nan, -1, 0, 0}});
                },
                "patch: normal (nan, -1, 0) is not finite"},
        Refused{"polygon_corner_inf",
                [](SceneWriter& w) {
                    w.polygon({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, inf, 0, 1}, {0, 1, 0, 1}});
                },
                "polygon: vertex (1, inf, 0) is not finite"}),
    [](const auto& info) { return std::string(info.param.why); });

// Lowers the size limit of the writers this thread opens, for one test.
class FileLimit {
public:
    explicit FileLimit(std::uint64_t bytes) { scenelib::set_glb_file_limit(bytes); }
    ~FileLimit() { scenelib::set_glb_file_limit(0); }
};

// The stores are counted before anything is kept: the call that would
// take the file past the limit is refused whole, and the scene goes on
// without it.
TEST(GlbLimit, ACallThatWouldPassTheLimitIsRefusedWhole) {
    // The headers, the tiny scene's triangle and 100 bytes more.
    const std::uint64_t bytes = 28 + 84 + 100;
    const FileLimit limit(bytes);
    SceneWriter w(nullptr, SceneFormat::glb);
    tiny_scene(w);
    // A square is refused: two triangles take at most 6 corners and 6
    // indices, 144 + 24 bytes.
    const std::vector<Vec4> square = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    const std::string message = "glb: the scene would pass the size limit of " +
                                std::to_string(bytes) +
                                " bytes (a .glb states its lengths in 32 bits)";
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            w.polygon(square);
            ADD_FAILURE() << "no SceneError";
        } catch (const SceneError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
    // One more triangle of its own corners still fits: the square kept
    // nothing.  A second does not.
    w.patch({{0, 0, 2, 1}, {1, 0, 2, 1}, {0, 0, 3, 1}}, facing_down_y);
    try {
        w.patch({{0, 0, 4, 1}, {1, 0, 4, 1}, {0, 0, 5, 1}}, facing_down_y);
        ADD_FAILURE() << "no SceneError";
    } catch (const SceneError& error) {
        EXPECT_EQ(error.what(), message);
    }
    // Nor does the JSON fit: finish says so, and writes nothing.
    EXPECT_THROW(w.finish(), SceneError);
}

// The JSON is counted at the end: finish refuses before it writes a byte.
TEST(GlbLimit, FinishRefusesAFileThatWouldPassTheLimit) {
    const std::string tiny = written(SceneFormat::glb, tiny_scene);
    const FileLimit limit(tiny.size() - 1);
    scenetest::MemoryStream memory;
    {
        SceneWriter w(memory.get(), SceneFormat::glb);
        tiny_scene(w);
        try {
            w.finish();
            ADD_FAILURE() << "no SceneError";
        } catch (const SceneError& error) {
            EXPECT_EQ(error.what(), "glb: the scene would pass the size limit of " +
                                        std::to_string(tiny.size() - 1) +
                                        " bytes (a .glb states its lengths in 32 bits)");
        }
        EXPECT_FALSE(w.finished());
    }
    EXPECT_EQ(memory.size(), 0u);
}

// The limit is a glb's: 2^32 - 1 bytes unless a test lowers it.
TEST(GlbLimit, IsThirtyTwoBitsUnlessLowered) {
    EXPECT_EQ(scenelib::glb_file_limit(), 0xFFFFFFFFu);
    scenelib::set_glb_file_limit(1ull << 40);
    EXPECT_EQ(scenelib::glb_file_limit(), 0xFFFFFFFFu);
    scenelib::set_glb_file_limit(1000);
    EXPECT_EQ(scenelib::glb_file_limit(), 1000u);
    scenelib::set_glb_file_limit(0);
    EXPECT_EQ(scenelib::glb_file_limit(), 0xFFFFFFFFu);
}

// ---- the stream --------------------------------------------------------------

// The writer checks the stream after the glb's bytes: what it could not
// write is reported by finish(), with the system's errno.
TEST(GlbStream, AWriteErrorIsReportedByFinish) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    {
        SceneWriter w(full, SceneFormat::glb);
        tiny_scene(w);
        try {
            w.finish();
            ADD_FAILURE() << "no SceneError";
        } catch (const SceneError& error) {
            EXPECT_STREQ(error.what(), "writing the scene failed: No space left on device");
            EXPECT_EQ(error.error_number(), ENOSPC);
        }
    }
    std::fclose(full);
}

// The module-wide functions write the file at write_end(); the next call
// begins a new scene.
TEST(GlbModuleWide, WriteEndWritesTheFileAndANewSceneFollows) {
    scenetest::SceneCapture capture;
    scenelib::set_output_format(SceneFormat::glb);
    scenelib::output_context.surface_counter = 0;
    const Vec4 from{0, -5, 0, 1}, at{0, 0, 0, 1};
    Vec4 up{0, 0, 1, 0};
    scenelib::write_viewpoint(&from, &at, &up, 60, 1.5, 0.1, 300, 200);
    const Vec4 corners[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}};
    scenelib::write_polygon(3, corners);
    EXPECT_EQ(capture.text(), "");
    scenelib::write_end();
    const std::string first = capture.take();
    const GlbFile file = read_glb(first);
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.json.at("meshes").size(), 1u);
    EXPECT_EQ(file.json.at("cameras").size(), 1u);

    scenelib::write_polygon(3, corners);
    scenelib::write_end();
    const GlbFile second = read_glb(capture.take());
    ASSERT_EQ(second.error, "");
    EXPECT_EQ(second.json.at("meshes").size(), 1u);
    EXPECT_FALSE(second.json.contains("cameras"));
    scenelib::set_output_format(SceneFormat::povray1);
}

}  // namespace
