// PLY: the header and every vertex and face of each statement, read
// back field by field; the frame (mirrored, the caller's up kept), the
// colours and the refusals.
#include <gtest/gtest.h>

#include "scenelib/formats/shared/mesh_scene.h"
#include "support/format_cases.h"
#include "support/mesh_files.h"

namespace {

using namespace scenetest::statements;
using scenetest::FormatCase;
using scenetest::SceneFormat;

// Checks the PLY writer by comparing text: each test has a scene written to bytes, ply_text turns
// those bytes into lines, and the result is held against this header followed by the expected "v"
// and "f" lines. The header's counts are passed in by hand, so they must agree with the lines
// appended after it. The statement cases go through the shared mesh helpers, while the later tests
// drive a SceneWriter themselves for colours and for the vertex limit. That limit is set outside
// the writer, so the test that lowers it also resets it.
std::string ply_header(int vertices, int faces) {
    // The properties stand in the order of the fields on a "v" line: position, normal after "n",
    // colour after "c". Colours are uchar, hence 0 to 255, and face indices are uint, which is
    // where the vertex limit tested below comes from.
    return "ply\n"
           "format binary_little_endian 1.0\n"
           "comment written by scenelib\n"
           "element vertex " +
           std::to_string(vertices) +
           "\n"
           "property float x\n"
           "property float y\n"
           "property float z\n"
           "property float nx\n"
           "property float ny\n"
           "property float nz\n"
           "property uchar red\n"
           "property uchar green\n"
           "property uchar blue\n"
           "element face " +
           std::to_string(faces) +
           "\n"
           "property list uchar uint vertex_indices\n"
           "end_header\n";
}

// The square's normal is (0, -1, 2) / sqrt 5, mirrored; its corners are
// stored in the order the mirrored (reversed) triangles first use them.
const std::string ply_polygon = ply_header(4, 2) +
                                "v 0 0 0 n 0 -0.447214 -0.894427 c 255 255 255\n"
                                "v 1 1 -0.5 n 0 -0.447214 -0.894427 c 255 255 255\n"
                                "v 1 0 0 n 0 -0.447214 -0.894427 c 255 255 255\n"
                                "v 0 1 -0.5 n 0 -0.447214 -0.894427 c 255 255 255\n"
                                "f 0 1 2\n"
                                "f 0 3 1\n";

// The third corner's normal has no direction: the triangle's own.
const std::string ply_patch = ply_header(3, 1) +
                              "v 0 0 0 n 0 0 -1 c 255 255 255\n"
                              "v 0 1 -0.25 n 0 -0.242536 -0.970142 c 255 255 255\n"
                              "v 1 0 0 n 0.6 0 -0.8 c 255 255 255\n"
                              "f 0 1 2\n";

// The faces, each turned to face away from the box's middle.
const std::string ply_box = ply_header(24, 12) +
                            "v 0 0.5 -4 n -1 0 0 c 255 255 255\n"
                            "v 0 3 1 n -1 0 0 c 255 255 255\n"
                            "v 0 3 -4 n -1 0 0 c 255 255 255\n"
                            "v 0 0.5 1 n -1 0 0 c 255 255 255\n"
                            "v 2 0.5 1 n 1 0 0 c 255 255 255\n"
                            "v 2 3 -4 n 1 0 0 c 255 255 255\n"
                            "v 2 3 1 n 1 0 0 c 255 255 255\n"
                            "v 2 0.5 -4 n 1 0 0 c 255 255 255\n"
                            "v 0 0.5 1 n 0 0 1 c 255 255 255\n"
                            "v 2 3 1 n 0 0 1 c 255 255 255\n"
                            "v 0 3 1 n 0 0 1 c 255 255 255\n"
                            "v 2 0.5 1 n 0 0 1 c 255 255 255\n"
                            "v 2 0.5 -4 n 0 0 -1 c 255 255 255\n"
                            "v 0 3 -4 n 0 0 -1 c 255 255 255\n"
                            "v 2 3 -4 n 0 0 -1 c 255 255 255\n"
                            "v 0 0.5 -4 n 0 0 -1 c 255 255 255\n"
                            "v 2 0.5 1 n 0 -1 0 c 255 255 255\n"
                            "v 0 0.5 -4 n 0 -1 0 c 255 255 255\n"
                            "v 2 0.5 -4 n 0 -1 0 c 255 255 255\n"
                            "v 0 0.5 1 n 0 -1 0 c 255 255 255\n"
                            "v 0 3 1 n 0 1 0 c 255 255 255\n"
                            "v 2 3 -4 n 0 1 0 c 255 255 255\n"
                            "v 0 3 -4 n 0 1 0 c 255 255 255\n"
                            "v 2 3 1 n 0 1 0 c 255 255 255\n"
                            "f 0 1 2\n"
                            "f 0 3 1\n"
                            "f 4 5 6\n"
                            "f 4 7 5\n"
                            "f 8 9 10\n"
                            "f 8 11 9\n"
                            "f 12 13 14\n"
                            "f 12 15 13\n"
                            "f 16 17 18\n"
                            "f 16 19 17\n"
                            "f 20 21 22\n"
                            "f 20 23 21\n";

// Even with nothing to draw, the full property list is expected, with both counts 0.
const std::string empty_scene = ply_header(0, 0);

TEST(Ply, EveryStatement) {
    // The empty text is given twice because a surface alone adds no vertex or face; 3MF passes a
    // separate text in the second place, since it lists the material. One text per shape is enough
    // here, as PLY output carries no surface name.
    const std::vector<FormatCase> cases = scenetest::mesh_format_cases(
        SceneFormat::ply, scenetest::ply_text, empty_scene, empty_scene, {polygon, ply_polygon},
        {patch, ply_patch}, {box, ply_box});
    scenetest::expect_format_cases(SceneFormat::ply, cases, scenetest::ply_text);
}

using scenelib::SceneWriter;
using scenelib::Vec4;

// Each vertex has its object's surface colour, held to [0, 1] and rounded
// to a byte; the caller's up (+Z here) is kept, the scene only mirrored.
TEST(Ply, VerticesHaveTheirSurfacesColour) {
    const std::string text =
        scenetest::ply_text(scenetest::written_bytes(SceneFormat::ply, [](SceneWriter& w) {
            // With this up, z is negated just as in the statement cases that set no viewpoint:
            // corner (0, 0, 1) is expected at 0 0 -1. STL would turn the same scene onto +Z.
            w.viewpoint({0, -5, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, 60, 1.5, 0.1, 300, 200);
            // 1 gives 255, 0.5 gives 127.5 and rounds up to 128, and -0.25 is held to 0.
            w.surface({1, 0.5, -0.25, 0}, 0.1, 0.6, 0, 0, 0, 0, 1);
            w.polygon({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}});
            // 2 is held to 1 and gives 255, and 0.2 gives 51. 0.002 gives 0.51, which rounds to 1
            // where truncation would give 0. The first triangle must keep its own colour after
            // this change.
            w.surface({2, 0.2, 0.002, 0}, 0.1, 0.6, 0, 0, 0, 0, 1);
            w.polygon({{0, 0, 2, 1}, {1, 0, 2, 1}, {0, 0, 3, 1}});
        }));
    // Mirroring flips the winding, so the last two corners swap, which keeps the face order in
    // step with the normal 0 -1 0. Indices run on through the file: the second face starts at 3.
    EXPECT_EQ(text, ply_header(6, 2) +
                        "v 0 0 0 n 0 -1 0 c 255 128 0\n"
                        "v 0 0 -1 n 0 -1 0 c 255 128 0\n"
                        "v 1 0 0 n 0 -1 0 c 255 128 0\n"
                        "v 0 0 -2 n 0 -1 0 c 255 51 1\n"
                        "v 0 0 -3 n 0 -1 0 c 255 51 1\n"
                        "v 1 0 -2 n 0 -1 0 c 255 51 1\n"
                        "f 0 1 2\n"
                        "f 3 4 5\n");
}

TEST(Ply, ACallPastTheIndicesIsRefused) {
    // Five leaves room for the first triangle's 3 vertices but not for the 6 that two would need.
    scenelib::set_mesh_file_limit(5);
    std::string message;
    const std::string text =
        scenetest::ply_text(scenetest::written_bytes(SceneFormat::ply, [&](SceneWriter& w) {
            w.polygon({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}});
            // The message is taken inside the callback, so writing carries on and the file is
            // still finished for the last check.
            message = scenetest::refusal([&] {
                w.polygon({{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}});
            });
        }));
    // Reset before the checks, so that later tests do not run under the limit of 5.
    scenelib::set_mesh_file_limit(0);
    EXPECT_EQ(message,
              "ply: the scene would have more than 5 vertices, the most 32-bit indices number");
    // A count of 3 shows that the refused triangle added no vertices.
    EXPECT_EQ(text.find("element vertex 3\n") != std::string::npos, true) << text;
}

}  // namespace
