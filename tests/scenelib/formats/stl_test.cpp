// STL: the header and every facet of each statement, read back field by
// field; the frame (mirrored, up on +Z), the face normals and the
// refusals.
#include <gtest/gtest.h>

#include "scenelib/formats/shared/mesh_scene.h"
#include "support/format_cases.h"
#include "support/mesh_files.h"

namespace {

using namespace scenetest::statements;
using scenetest::FormatCase;
using scenetest::SceneFormat;

std::string stl_header(int triangles) {
    return "header binary STL written by scenelib, +Z up count " + std::to_string(triangles) + "\n";
}

// Without a viewpoint the caller's up is +Y: mirrored, then a quarter turn
// about x onto +Z, (x, y, z) -> (x, z, y).  The square's normal
// (0, -1, 2) / sqrt 5 becomes (0, 2, -1) / sqrt 5.
const std::string stl_polygon = stl_header(2) +
                                "facet 0 0.894427 -0.447214\n"
                                " corner 0 0 0\n"
                                " corner 1 0.5 1\n"
                                " corner 1 0 0\n"
                                "facet 0 0.894427 -0.447214\n"
                                " corner 0 0 0\n"
                                " corner 0 0.5 1\n"
                                " corner 1 0.5 1\n";

const std::string stl_patch = stl_header(1) +
                              "facet 0 0.970142 -0.242536\n"
                              " corner 0 0 0\n"
                              " corner 0 0.25 1\n"
                              " corner 1 0 0\n";

// The faces, each turned to face away from the box's middle.
const std::string stl_box = stl_header(12) +
                            "facet -1 0 0\n"
                            " corner 0 4 0.5\n"
                            " corner 0 -1 3\n"
                            " corner 0 4 3\n"
                            "facet -1 0 0\n"
                            " corner 0 4 0.5\n"
                            " corner 0 -1 0.5\n"
                            " corner 0 -1 3\n"
                            "facet 1 0 0\n"
                            " corner 2 -1 0.5\n"
                            " corner 2 4 3\n"
                            " corner 2 -1 3\n"
                            "facet 1 0 0\n"
                            " corner 2 -1 0.5\n"
                            " corner 2 4 0.5\n"
                            " corner 2 4 3\n"
                            "facet 0 -1 0\n"
                            " corner 0 -1 0.5\n"
                            " corner 2 -1 3\n"
                            " corner 0 -1 3\n"
                            "facet 0 -1 0\n"
                            " corner 0 -1 0.5\n"
                            " corner 2 -1 0.5\n"
                            " corner 2 -1 3\n"
                            "facet 0 1 0\n"
                            " corner 2 4 0.5\n"
                            " corner 0 4 3\n"
                            " corner 2 4 3\n"
                            "facet 0 1 0\n"
                            " corner 2 4 0.5\n"
                            " corner 0 4 0.5\n"
                            " corner 0 4 3\n"
                            "facet 0 0 -1\n"
                            " corner 2 -1 0.5\n"
                            " corner 0 4 0.5\n"
                            " corner 2 4 0.5\n"
                            "facet 0 0 -1\n"
                            " corner 2 -1 0.5\n"
                            " corner 0 -1 0.5\n"
                            " corner 0 4 0.5\n"
                            "facet 0 0 1\n"
                            " corner 0 -1 3\n"
                            " corner 2 4 3\n"
                            " corner 0 4 3\n"
                            "facet 0 0 1\n"
                            " corner 0 -1 3\n"
                            " corner 2 -1 3\n"
                            " corner 2 4 3\n";

const std::string empty_scene = stl_header(0);

TEST(Stl, EveryStatement) {
    const std::vector<FormatCase> cases = scenetest::mesh_format_cases(
        SceneFormat::stl, scenetest::stl_text, empty_scene, empty_scene, {polygon, stl_polygon},
        {patch, stl_patch}, {box, stl_box});
    scenetest::expect_format_cases(SceneFormat::stl, cases, scenetest::stl_text);
}

using scenelib::SceneWriter;
using scenelib::Vec4;

// The bytes themselves of a one-triangle file: a header that readers do
// not take for ASCII STL, the count, the facet's normal, corners and
// attribute word, all little-endian.
TEST(Stl, OneTriangleIsTheseBytes) {
    const std::string bytes = scenetest::written_bytes(SceneFormat::stl, [](SceneWriter& w) {
        w.polygon({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 2, 1}});
    });
    ASSERT_EQ(bytes.size(), 134u);
    EXPECT_EQ(bytes.substr(0, 37), "binary STL written by scenelib, +Z up");
    EXPECT_EQ(bytes.substr(37, 43), std::string(43, '\0'));
    // Up +Y before any viewpoint: (x, y, z) -> (x, z, y); the face normal
    // -y becomes -z, its zeros unsigned.
    const unsigned char expected[54] = {
        1, 0, 0,    0,                                      // one triangle
        0, 0, 0,    0,    0, 0, 0, 0,    0, 0, 0x80, 0xBF,  // 0 0 -1
        0, 0, 0,    0,    0, 0, 0, 0,    0, 0, 0,    0,     // 0 0 0
        0, 0, 0,    0,    0, 0, 0, 0x40, 0, 0, 0,    0,     // 0 2 0
        0, 0, 0x80, 0x3F, 0, 0, 0, 0,    0, 0, 0,    0,     // 1 0 0
        0, 0};
    EXPECT_EQ(bytes.substr(80), std::string(reinterpret_cast<const char*>(expected), 54));
}

// A viewpoint's up +Z is mirrored to -Z and turned half about x onto +Z:
// (x, y, z) is written (x, -y, z), the mirror image POV-Ray's picture
// needs in a right-handed frame.
TEST(Stl, TheScenesUpIsTurnedOntoZ) {
    const std::string text =
        scenetest::stl_text(scenetest::written_bytes(SceneFormat::stl, [](SceneWriter& w) {
            w.viewpoint({0, -5, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, 60, 1.5, 0.1, 300, 200);
            w.patch({{1, 2, 3, 1}, {2, 2, 3, 1}, {1, 2, 4, 1}},
                    {{0, -1, 0, 0}, {0, -1, 0, 0}, {0, -1, 0, 0}});
        }));
    EXPECT_EQ(text, stl_header(1) +
                        "facet 0 1 0\n"
                        " corner 1 -2 3\n"
                        " corner 1 -2 4\n"
                        " corner 2 -2 3\n");
}

// A call that would take the count past its field is refused before
// anything of it is stored; what came before is written.
TEST(Stl, ACallPastTheTriangleCountIsRefused) {
    scenelib::set_mesh_file_limit(3);
    std::string message;
    const std::string bytes = scenetest::written_bytes(SceneFormat::stl, [&](SceneWriter& w) {
        w.polygon({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}});
        message = scenetest::refusal([&] {
            w.polygon({{0, 0, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}});
        });
    });
    scenelib::set_mesh_file_limit(0);
    EXPECT_EQ(message,
              "stl: the scene would have more than 3 triangles, the most an STL file counts");
    EXPECT_EQ(scenetest::le_u32(bytes, 80), 2u);
    EXPECT_EQ(bytes.size(), 84u + 2 * 50);
}

// Corners past a float's range cannot be written.
TEST(Stl, ACornerPastAFloatIsRefused) {
    std::string message;
    scenetest::written_bytes(SceneFormat::stl, [&](SceneWriter& w) {
        message = scenetest::refusal([&] {
            w.polygon({{0, 0, 0, 1}, {1e39, 0, 0, 1}, {0, 1, 0, 1}});
        });
    });
    EXPECT_EQ(message, "stl: a corner is not finite as a 32-bit float");
}

}  // namespace
