// scenedemo's showcase read by real renderers: POV-Ray in both of its
// syntaxes, Tachyon and Open Asset Import for NFF, and our polyray stand-in;
// Tachyon's brightness of the meshes against the native objects; and the
// sphere mesh and superquadric rendered by POV-Ray and by the stand-in, held
// against each other pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "examples/masks.h"
#include "examples/scenedemo_runs.h"
#include "platform/child_process.h"
#include "platform/targa_file.h"
#include "support/programs.h"

namespace demotest {
namespace {

using platformtest::Picture;
using platformtest::ScratchDir;

// ---- what the showcase holds ---------------------------------------------

// scenedemo cuts its meshes 6 by 6.
constexpr int mesh_u = 6, mesh_v = 6;
constexpr int cone_mesh = 4 * mesh_u;
constexpr int sphere_mesh = 12 * mesh_u * mesh_v;
constexpr int torus_mesh = 2 * mesh_u * mesh_v;
constexpr int superquadric_mesh = 4 * mesh_u * (8 * mesh_v - 2);

// The red patches outside Polyray: the front row's cone, cylinder, sphere
// and torus meshes, and the back row's torus, which is a mesh in every
// format without a torus statement.
constexpr int red_patches = 2 * cone_mesh + sphere_mesh + 2 * torus_mesh;
// With the superquadric and the one smooth triangle.
constexpr int patches = red_patches + superquadric_mesh + 1;
// Native cone, cylinder and sphere of the back row; two lights.
constexpr int native_curved = 3, lights = 2;
constexpr int floor_corners = 4, box_faces = 6;

// ---- POV-Ray -------------------------------------------------------------

struct PovraySyntax {
    const char* name;  // scenedemo's format name
    // POV-Ray 3.7 reads the 1.0 syntax after this line, which the library
    // leaves to the caller.
    const char* preamble;
    bool version1;
};

void PrintTo(const PovraySyntax& syntax, std::ostream* out) { *out << syntax.name; }

const PovraySyntax povray1 = {"povray1", "#version 1.0;\n", true};
const PovraySyntax povray2 = {"povray2", "", false};

// POV-Ray wraps its messages at 80 columns and indents the continuation
// lines by one blank; this joins each warning back into one line with
// single blanks, without the "File ... line ...: Parse Warning:" lead.
std::vector<std::string> povray_warnings(const std::string& log) {
    std::vector<std::string> warnings;
    std::istringstream lines(log);
    std::string line;
    bool in_warning = false;
    while (std::getline(lines, line)) {
        const auto lead = line.find("Warning:");
        if (lead != std::string::npos) {
            warnings.push_back(line.substr(lead + 8));
            in_warning = true;
        } else if (in_warning && !line.empty() && line[0] == ' ') {
            warnings.back() += line;
        } else {
            in_warning = false;
        }
    }
    for (std::string& w : warnings) {
        std::istringstream words(w);
        std::string word, single;
        while (words >> word) single += (single.empty() ? "" : " ") + word;
        w = single;
    }
    return warnings;
}

bool starts_with(const std::string& text, const std::string& lead) {
    return text.compare(0, lead.size(), lead) == 0;
}
bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The warnings that the formats themselves bring into POV-Ray 3.7: a
// warning is allowed when it begins with lead and ends with tail.
struct AllowedWarning {
    const char* lead;
    const char* tail;
    bool povray1;
    bool povray2;
};

const AllowedWarning allowed_warnings[] = {
    // The version notes: the 2.0 syntax has no version line, and the 1.0
    // syntax is read in 3.7's compatibility mode.
    {"This scene did not contain a #version directive.", "", false, true},
    {"The scene finished parsing with a language version set to 3.1 or earlier.", "", true, false},
    {"assumed_gamma not specified, so gamma_correction is turned off", "", true, true},
    // The camera vectors are written with six digits.
    {"Camera vectors are not perpendicular.", "", true, true},
    // The 1.0 syntax puts colour, finish and refraction straight into the
    // texture.
    {"Found '", "' that should be in 'pigment' statement.", true, false},
    {"Found '", "' that should be in 'finish' statement.", true, false},
    {"Found '", "' that should be in 'interior' statement.", true, false},
    // A transparent surface: the 2.0 syntax states it with "alpha", both
    // syntaxes its refraction in the finish, where 3.7 wants filter and an
    // interior.
    {"Keyword ALPHA discontinued. Use FILTER instead.", "", false, true},
    {"Refraction value unnecessary to turn on refraction.", "", true, true},
    {"Index of refraction value should be specified in 'interior{...}' statement.", "", true, true},
};

bool allowed(const std::string& warning, const PovraySyntax& syntax) {
    for (const AllowedWarning& a : allowed_warnings) {
        if (!(syntax.version1 ? a.povray1 : a.povray2)) continue;
        if (starts_with(warning, a.lead) && ends_with(warning, a.tail)) return true;
    }
    return false;
}

// The number after "label:" at the start of a line, or -1 when there is none.
long figure_after(const std::string& text, const std::string& label) {
    const auto at = text.find("\n" + label + ":");
    if (at == std::string::npos) return -1;
    return std::strtol(text.c_str() + at + label.size() + 2, nullptr, 10);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += "  " + l + "\n";
    return text;
}

// "Total: N" of POV-Ray's parser statistics: every object and light read.
long povray_total(const std::string& log) { return figure_after(log, "Total"); }

class PovrayReadsTheShowcase : public ::testing::TestWithParam<PovraySyntax> {};

TEST_P(PovrayReadsTheShowcase, WithoutErrorsOrWarningsOfItsOwn) {
    DEMOTEST_REQUIRE_PROGRAM(povray, "povray", "povray");
    const PovraySyntax& syntax = GetParam();
    const std::string text = syntax.preamble + scenedemo_text({syntax.name});
    const PovrayRun r = render_with_povray(povray, text, 160, 120);
    const std::string log = r.run.out + r.run.err;

    EXPECT_EQ(r.run.status, 0) << log;
    EXPECT_EQ(log.find("Parse Error"), std::string::npos) << log;
    EXPECT_EQ(log.find("Fatal error"), std::string::npos) << log;
    std::vector<std::string> unexpected;
    for (const std::string& w : povray_warnings(log))
        if (!allowed(w, syntax)) unexpected.push_back(w);
    EXPECT_TRUE(unexpected.empty()) << "unexpected warnings:\n" << joined(unexpected);

    // The floor as a fan of two triangles, and the box natively.
    EXPECT_EQ(povray_total(log), patches + (floor_corners - 2) + 1 + native_curved + lights) << log;
    EXPECT_EQ(r.image.width, 160);
    EXPECT_EQ(r.image.height, 120);
}

INSTANTIATE_TEST_SUITE_P(Scenedemo, PovrayReadsTheShowcase, ::testing::Values(povray1, povray2),
                         [](const auto& info) { return std::string(info.param.name); });

// The 1.0 syntax states cones and cylinders as clipped quadrics turned into
// place, the 2.0 syntax as cone statements; both must draw one picture.
TEST(Scenedemo, BothPovraySyntaxesGiveTheSamePicture) {
    DEMOTEST_REQUIRE_PROGRAM(povray, "povray", "povray");
    const PovrayRun first =
        render_with_povray(povray, povray1.preamble + scenedemo_text({"povray1"}), 320, 240);
    const PovrayRun second = render_with_povray(povray, scenedemo_text({"povray2"}), 320, 240);
    ASSERT_EQ(first.run.status, 0) << first.run.err;
    ASSERT_EQ(second.run.status, 0) << second.run.err;
    ASSERT_EQ(first.image.pixels.size(), second.image.pixels.size());
    ASSERT_FALSE(first.image.pixels.empty());
    std::size_t differing = 0;
    for (std::size_t k = 0; k < first.image.pixels.size(); ++k) {
        const auto& a = first.image.pixels[k];
        const auto& b = second.image.pixels[k];
        if (std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8)
            ++differing;
    }
    // Today the pictures are identical; a cone 12 percent too short in
    // either syntax changes about one pixel in 120.
    EXPECT_LE(differing, first.image.pixels.size() / 400);
}

// ---- NFF -----------------------------------------------------------------

int distinct_colours(const Picture& image) {
    std::set<int> colours;
    for (const auto& p : image.pixels) colours.insert(p.r << 16 | p.g << 8 | p.b);
    return static_cast<int>(colours.size());
}

TEST(Scenedemo, TachyonRendersTheNffShowcase) {
    DEMOTEST_REQUIRE_PROGRAM(tachyon, "tachyon", "tachyon");
    ScratchDir dir;
    platformtest::write_file(dir / "scene.nff", scenedemo_text({"nff"}));
    const ProgramRun run = run_program(dir.path(), tachyon, {"scene.nff", "-o", "out.tga"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // Tachyon stops reading at a statement it does not know and renders
    // what it has, so its object count is the proof that it read all of
    // the file.  Its lights count as objects; it cuts every polygon into a
    // fan of triangles.
    const int objects = patches + (floor_corners - 2) + box_faces * 2 + native_curved + lights;
    EXPECT_NE(run.out.find("Scene contains " + std::to_string(objects) + " objects."),
              std::string::npos)
        << run.out;
    const Picture image = platformtest::read_targa(dir / "out.tga");
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 240);
    EXPECT_GT(distinct_colours(image), 100);
}

// The NFF text as statements: each begins with its keyword line ("v", "b",
// "l", "f", "p", "pp", "c" or "s") and holds the lines of numbers and of
// viewpoint settings that follow it.
std::vector<std::string> nff_statements(const std::string& text) {
    const std::set<std::string> keywords = {"v", "b", "l", "f", "p", "pp", "c", "s"};
    std::vector<std::string> statements;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (statements.empty() || keywords.count(line.substr(0, line.find(' '))) != 0)
            statements.emplace_back();
        statements.back() += line + "\n";
    }
    return statements;
}

std::string keyword_of(const std::string& statement) {
    return statement.substr(0, statement.find_first_of(" \n"));
}

// One red object of the showcase's two rows, as NFF statements.
struct RowObject {
    const char* name;
    bool mesh;
    std::string text;
};

// The camera, background and lights of the NFF showcase, and its red
// objects in the order written: the back row's native cone, cylinder and
// sphere and its torus mesh, then the front row's meshes.
struct NffShowcase {
    std::string setting;
    std::string red_surface;
    std::vector<RowObject> objects;
};

NffShowcase split_nff_showcase(const std::string& text) {
    const std::vector<std::string> statements = nff_statements(text);
    NffShowcase showcase;
    std::size_t next = 0;
    while (next < statements.size() && keyword_of(statements[next]) != "f")
        showcase.setting += statements[next++];
    // The stone surface and the floor, then the red surface.
    next += 2;
    EXPECT_LT(next, statements.size());
    if (next >= statements.size()) return showcase;
    showcase.red_surface = statements[next++];
    const struct {
        const char* name;
        const char* keyword;
        int count;
    } parts[] = {{"native cone", "c", 1},
                 {"native cylinder", "c", 1},
                 {"native sphere", "s", 1},
                 {"back torus mesh", "pp", torus_mesh},
                 {"cone mesh", "pp", cone_mesh},
                 {"cylinder mesh", "pp", cone_mesh},
                 {"sphere mesh", "pp", sphere_mesh},
                 {"front torus mesh", "pp", torus_mesh}};
    for (const auto& part : parts) {
        RowObject object{part.name, std::string(part.keyword) == "pp", ""};
        for (int k = 0; k < part.count && next < statements.size(); ++k, ++next) {
            EXPECT_EQ(keyword_of(statements[next]), part.keyword) << part.name;
            object.text += statements[next];
        }
        showcase.objects.push_back(object);
    }
    return showcase;
}

Picture render_with_tachyon(const std::string& tachyon, const std::string& text) {
    ScratchDir dir;
    platformtest::write_file(dir / "scene.nff", text);
    const ProgramRun run = run_program(dir.path(), tachyon, {"scene.nff", "-o", "out.tga"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return platformtest::read_targa(dir / "out.tga");
}

// The pixels where picture differs from the empty setting's picture.
std::vector<bool> covered(const Picture& picture, const Picture& empty) {
    std::vector<bool> mask(picture.pixels.size());
    for (std::size_t k = 0; k < mask.size() && k < empty.pixels.size(); ++k) {
        const auto& a = picture.pixels[k];
        const auto& b = empty.pixels[k];
        mask[k] = a.r != b.r || a.g != b.g || a.b != b.b;
    }
    return mask;
}

// NFF takes a polygon's front side from its counterclockwise order; mesh
// triangles that ran the other way, against their corner normals, came out
// of Tachyon almost black beside the native objects.
TEST(Scenedemo, TachyonLightsTheNffMeshesLikeTheNativeObjects) {
    DEMOTEST_REQUIRE_PROGRAM(tachyon, "tachyon", "tachyon");
    const NffShowcase showcase = split_nff_showcase(scenedemo_text({"nff"}));
    ASSERT_EQ(showcase.objects.size(), 8u);
    const Picture picture = render_with_tachyon(tachyon, scenedemo_text({"nff"}));
    const Picture empty = render_with_tachyon(tachyon, showcase.setting);
    // Each object alone in the setting shows where it lies in the picture;
    // a pixel that two of them cover is left out, as one hides the other.
    std::vector<std::vector<bool>> masks;
    for (const RowObject& object : showcase.objects)
        masks.push_back(covered(
            render_with_tachyon(tachyon, showcase.setting + showcase.red_surface + object.text),
            empty));
    std::vector<double> brightness;
    for (std::size_t i = 0; i < masks.size(); ++i) {
        double sum = 0;
        int count = 0;
        for (std::size_t k = 0; k < masks[i].size(); ++k) {
            bool alone = masks[i][k];
            for (std::size_t j = 0; j < masks.size() && alone; ++j) alone = j == i || !masks[j][k];
            if (!alone) continue;
            const auto& p = picture.pixels[k];
            sum += (p.r + p.g + p.b) / 3.0;
            ++count;
        }
        EXPECT_GT(count, 100) << showcase.objects[i].name;
        brightness.push_back(count > 0 ? sum / count : 0);
    }
    // Measured: the native sphere 93 of 255; the native cone and cylinder
    // 0.91 of it, the meshes 0.77 (cylinder) to 1.04 (back torus).  With
    // the mesh triangles clockwise the cone, cylinder and torus meshes came
    // to 0.11 to 0.13 of it.
    const double sphere = brightness[2];
    ASSERT_GT(sphere, 50);
    for (std::size_t i = 0; i < brightness.size(); ++i) {
        const RowObject& object = showcase.objects[i];
        const double ratio = brightness[i] / sphere;
        std::printf("%s: brightness %.1f of 255, %.2f of the native sphere's\n", object.name,
                    brightness[i], ratio);
        RecordProperty(std::string(object.name) + " brightness", std::to_string(brightness[i]));
        EXPECT_GT(ratio, 0.6) << object.name;
        EXPECT_LT(ratio, 1.4) << object.name;
    }
}

// The face counts of the meshes that "assimp info -v" lists, in its order,
// from lines like "    3 (): [3072 / 0 / 1024 | triangle]".
std::vector<int> assimp_mesh_faces(const std::string& info) {
    std::vector<int> faces;
    std::istringstream lines(info.substr(info.find("\nMeshes:  (name)") + 1));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.find('[') != std::string::npos) {
        const auto faces_at = line.rfind(" / ");
        faces.push_back(std::atoi(line.c_str() + faces_at + 3));
    }
    return faces;
}

TEST(Scenedemo, OpenAssetImportFindsTheNffShowcasesMeshesAndFaces) {
    DEMOTEST_REQUIRE_PROGRAM(assimp, "assimp", "assimp-utils");
    ScratchDir dir;
    platformtest::write_file(dir / "scene.nff", scenedemo_text({"nff"}));
    // A raw import, so that the counts are the importer's own and no
    // post-processing step splits or joins anything.
    const ProgramRun run = run_program(dir.path(), assimp, {"info", "scene.nff", "-r", "-v"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    // The importer gathers the "p" polygons and, apart from them, the "pp"
    // patches into one mesh per surface ("f"); every "s" and every "c"
    // becomes a mesh of its own, tessellated into 5120 and 1024 triangles.
    std::vector<int> expected = {
        1,          // floor: "p" with the stone surface
        box_faces,  // box: six "p" with the steel surface
        1024,
        1024,
        5120,               // native cone, cylinder and sphere
        red_patches,        // "pp" with the red surface
        superquadric_mesh,  // "pp" with the glass surface
        1,                  // the smooth triangle, "pp" with the green surface
    };
    std::vector<int> found = assimp_mesh_faces(run.out);
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected) << run.out;
    EXPECT_EQ(figure_after(run.out, "Meshes"), 8);
    EXPECT_EQ(figure_after(run.out, "Faces"), 1 + box_faces + 2 * 1024 + 5120 + patches);
    EXPECT_EQ(figure_after(run.out, "Cameras"), 1);
    EXPECT_EQ(figure_after(run.out, "Lights"), lights);
}

// ---- Polyray -------------------------------------------------------------

Picture render_with_polyray(const std::string& text, ProgramRun* run) {
    ScratchDir dir;
    platformtest::write_file(dir / "scene.pi", text);
    *run = run_program(dir.path(), POLYRAY_EXE, {"scene.pi"});
    return platformtest::read_targa(dir / "out.tga");
}

TEST(Scenedemo, PolyrayStandInRendersThePolyrayShowcase) {
    ProgramRun run;
    const Picture image = render_with_polyray(scenedemo_text({"polyray"}), &run);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 240);
    EXPECT_GT(distinct_colours(image), 100);
}

// ---- the same meshes through two renderers -------------------------------

std::vector<bool> object_mask(const Picture& image) {
    std::vector<bool> mask;
    for (const auto& p : image.pixels) mask.push_back(p.r != 0 || p.g != 0 || p.b != 0);
    return mask;
}

class MeshesAgreeAcrossRenderers : public ::testing::TestWithParam<PovraySyntax> {};

// The sphere mesh and the superquadric on black, seen through one camera:
// POV-Ray reads the camera as direction, right and up vectors, the
// stand-in as from, at, up and angle, so equal masks show that the vectors
// say what the Polyray viewpoint says and that both read the same meshes.
TEST_P(MeshesAgreeAcrossRenderers, ObjectMasksCoverTheSamePixels) {
    DEMOTEST_REQUIRE_PROGRAM(povray, "povray", "povray");
    const PovraySyntax& syntax = GetParam();
    constexpr int side = 128;
    const PovrayRun pov = render_with_povray(
        povray, syntax.preamble + scenedemo_text({"--meshes", syntax.name}), side, side);
    ASSERT_EQ(pov.run.status, 0) << pov.run.err;
    ProgramRun run;
    const Picture poly = render_with_polyray(scenedemo_text({"--meshes", "polyray"}), &run);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(pov.image.width, side);
    ASSERT_EQ(pov.image.height, side);
    ASSERT_EQ(poly.width, side);
    ASSERT_EQ(poly.height, side);

    const MaskAgreement masks = compare_masks(object_mask(pov.image), object_mask(poly));
    RecordProperty("mask_agreement", std::to_string(masks.fraction));
    std::printf("masks agree on %d of %d pixels; objects cover %d (POV-Ray), %d (polyray)\n",
                masks.agree, side * side, masks.in_first, masks.in_second);
    EXPECT_GE(masks.fraction, 0.97);
    // The objects fill a good part of the frame, so the agreement is not
    // that of two black pictures.
    EXPECT_GT(masks.in_first, side * side / 5);
    EXPECT_GT(masks.in_second, side * side / 5);
}

INSTANTIATE_TEST_SUITE_P(Scenedemo, MeshesAgreeAcrossRenderers, ::testing::Values(povray2, povray1),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace demotest
