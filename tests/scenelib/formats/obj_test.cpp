// OBJ: the whole text of each statement, and of its materials (MTL) on
// the writer's second stream or in the file beside a path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/format_cases.h"
#include "support/mesh_files.h"
#include "support/programs.h"

namespace {

using namespace scenetest::statements;
using scenetest::FormatCase;
using scenetest::SceneFormat;
using scenetest::Vec4;

// A primitive without a surface has the plain material; with one, its name.
FormatCase object(const scenetest::Statement& statement, const std::string& text) {
    std::string named = text;
    const std::string plain = "usemtl scenelib-plain\n";
    named.replace(named.find(plain), plain.size(),
                  "usemtl " + std::string(statement.surface_name) + "\n");
    return {statement, text, named};
}

// Without a viewpoint the caller's up is +Y, OBJ's own: the mirror alone.
// The square's normal is (0, -1, 2) / sqrt 5, mirrored; its corners are
// in the order the mirrored (reversed) triangles first use them.
const char* const obj_polygon =
    "o object1\n"
    "usemtl scenelib-plain\n"
    "v 0 0 0\n"
    "v 1 1 -0.5\n"
    "v 1 0 0\n"
    "v 0 1 -0.5\n"
    "vn 0 -0.447214 -0.894427\n"
    "vn 0 -0.447214 -0.894427\n"
    "vn 0 -0.447214 -0.894427\n"
    "vn 0 -0.447214 -0.894427\n"
    "f 1//1 2//2 3//3\n"
    "f 1//1 4//4 2//2\n";

// The third corner's normal has no direction: the triangle's own.
const char* const obj_patch =
    "o object1\n"
    "usemtl scenelib-plain\n"
    "v 0 0 0\n"
    "v 0 1 -0.25\n"
    "v 1 0 0\n"
    "vn 0 0 -1\n"
    "vn 0 -0.242536 -0.970142\n"
    "vn 0.6 0 -0.8\n"
    "f 1//1 2//2 3//3\n";

// Four corners a face, each face turned away from the box's middle.
const char* const obj_box =
    "o object1\n"
    "usemtl scenelib-plain\n"
    "v 0 0.5 -4\n"
    "v 0 3 1\n"
    "v 0 3 -4\n"
    "v 0 0.5 1\n"
    "v 2 0.5 1\n"
    "v 2 3 -4\n"
    "v 2 3 1\n"
    "v 2 0.5 -4\n"
    "v 0 0.5 1\n"
    "v 2 3 1\n"
    "v 0 3 1\n"
    "v 2 0.5 1\n"
    "v 2 0.5 -4\n"
    "v 0 3 -4\n"
    "v 2 3 -4\n"
    "v 0 0.5 -4\n"
    "v 2 0.5 1\n"
    "v 0 0.5 -4\n"
    "v 2 0.5 -4\n"
    "v 0 0.5 1\n"
    "v 0 3 1\n"
    "v 2 3 -4\n"
    "v 0 3 -4\n"
    "v 2 3 1\n"
    "vn -1 0 0\n"
    "vn -1 0 0\n"
    "vn -1 0 0\n"
    "vn -1 0 0\n"
    "vn 1 0 0\n"
    "vn 1 0 0\n"
    "vn 1 0 0\n"
    "vn 1 0 0\n"
    "vn 0 0 1\n"
    "vn 0 0 1\n"
    "vn 0 0 1\n"
    "vn 0 0 1\n"
    "vn 0 0 -1\n"
    "vn 0 0 -1\n"
    "vn 0 0 -1\n"
    "vn 0 0 -1\n"
    "vn 0 -1 0\n"
    "vn 0 -1 0\n"
    "vn 0 -1 0\n"
    "vn 0 -1 0\n"
    "vn 0 1 0\n"
    "vn 0 1 0\n"
    "vn 0 1 0\n"
    "vn 0 1 0\n"
    "f 1//1 2//2 3//3\n"
    "f 1//1 4//4 2//2\n"
    "f 5//5 6//6 7//7\n"
    "f 5//5 8//8 6//6\n"
    "f 9//9 10//10 11//11\n"
    "f 9//9 12//12 10//10\n"
    "f 13//13 14//14 15//15\n"
    "f 13//13 16//16 14//14\n"
    "f 17//17 18//18 19//19\n"
    "f 17//17 20//20 18//18\n"
    "f 21//21 22//22 23//23\n"
    "f 21//21 24//24 22//22\n";

// Without a second stream there is no MTL text, and the surfaces write
// nothing.
TEST(Obj, EveryStatement) {
    const std::vector<FormatCase> cases = scenetest::mesh_format_cases(
        SceneFormat::obj, nullptr, "", "", object(polygon, obj_polygon), object(patch, obj_patch),
        object(box, obj_box));
    scenetest::expect_format_cases(SceneFormat::obj, cases);
}

// What a writer on two streams in memory writes: the OBJ text and the MTL
// text.
struct TwoTexts {
    std::string obj, mtl;
};

TwoTexts written(const std::function<void(scenelib::SceneWriter&)>& calls,
                 const std::string& materials_name = "scene.mtl") {
    char *obj = nullptr, *mtl = nullptr;
    std::size_t obj_size = 0, mtl_size = 0;
    std::FILE* obj_stream = open_memstream(&obj, &obj_size);
    std::FILE* mtl_stream = open_memstream(&mtl, &mtl_size);
    {
        scenelib::SceneWriter writer(obj_stream, SceneFormat::obj, mtl_stream, materials_name);
        calls(writer);
        writer.finish();
    }
    std::fclose(obj_stream);
    std::fclose(mtl_stream);
    TwoTexts texts{std::string(obj, obj_size), std::string(mtl, mtl_size)};
    std::free(obj);
    std::free(mtl);
    return texts;
}

bool starts_with(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

const std::vector<Vec4> triangle = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}};

// Every material of the scene, the last one defined with a name being the
// one its primitives use, and the plain material of a primitive without a
// surface; the OBJ text names the MTL file first.
TEST(Obj, TheMaterialsGoToTheSecondStream) {
    const TwoTexts texts = written([](scenelib::SceneWriter& w) {
        w.surface({1, 0.5, 0.25, 9}, 0.1, 0.6, 0.3, 0.4, 5, 0.5, 1.33);
        w.surface({1, 0.5, 0.25, 9}, 0.1, 0.6, 0, 0, 0, 0, 1);
        w.polygon(triangle);
        w.set_surface_name("");
        w.polygon(triangle);
    });
    EXPECT_EQ(texts.mtl,
              "newmtl txt000\n"
              "Kd 0.6 0.3 0.15\n"
              "Ks 0.4 0.4 0.4\n"
              "Ns 45.2776\n"
              "d 0.5\n"
              "Ni 1.33\n"
              "illum 6\n"
              "newmtl txt001\n"
              "Kd 0.6 0.3 0.15\n"
              "Ks 0 0 0\n"
              "Ns 1000\n"
              "d 1\n"
              "Ni 1\n"
              "illum 2\n"
              "newmtl scenelib-plain\n"
              "Kd 1 1 1\n"
              "Ks 0 0 0\n"
              "Ns 1\n"
              "d 1\n"
              "Ni 1\n"
              "illum 2\n");
    EXPECT_TRUE(starts_with(texts.obj, "mtllib scene.mtl\no object1\nusemtl txt001\n"))
        << texts.obj;
    EXPECT_NE(texts.obj.find("o object2\nusemtl scenelib-plain\n"), std::string::npos);
}

TEST(Obj, WithoutAMaterialsNameThereIsNoMtllib) {
    const TwoTexts texts = written([](scenelib::SceneWriter& w) { w.polygon(triangle); }, "");
    EXPECT_TRUE(starts_with(texts.obj, "o object1\n")) << texts.obj;
    EXPECT_TRUE(starts_with(texts.mtl, "newmtl scenelib-plain\n")) << texts.mtl;
}

TEST(Obj, AMaterialsNameWithALineBreakIsRefused) {
    try {
        scenelib::SceneWriter writer(stdout, SceneFormat::obj, stdout, "a\nb.mtl");
        FAIL() << "no SceneError";
    } catch (const scenelib::SceneError& error) {
        EXPECT_STREQ(error.what(),
                     "SceneWriter: the materials' name \"a\nb.mtl\" has a control character, "
                     "which mtllib cannot carry");
    }
}

// The change of frame: up +Z is mirrored to -Z and turned onto +Y, so
// (x, y, z) is written (x, z, y), exactly; counterclockwise seen from the
// normal's side in the file, the normal -y becomes -z.
TEST(Obj, TheScenesUpIsTurnedOntoY) {
    const TwoTexts texts = written([](scenelib::SceneWriter& w) {
        w.viewpoint({0, -5, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, 60, 1.5, 0.1, 300, 200);
        w.patch({{1, 2, 3, 1}, {2, 2, 3, 1}, {1, 2, 4, 1}},
                {{0, -1, 0, 0}, {0, -1, 0, 0}, {0, -1, 0, 0}});
    });
    EXPECT_EQ(texts.obj,
              "mtllib scene.mtl\n"
              "o object1\n"
              "usemtl scenelib-plain\n"
              "v 1 3 2\n"
              "v 1 4 2\n"
              "v 2 3 2\n"
              "vn 0 0 -1\n"
              "vn 0 0 -1\n"
              "vn 0 0 -1\n"
              "f 1//1 2//2 3//3\n");
}

// A writer to NAME.obj writes NAME.mtl beside it, each through a temporary
// file put in place by finish() (or by the writer's end of scope);
// abandoned, it leaves neither.
TEST(Obj, AWriterToAPathWritesItsMaterialsBesideIt) {
    scenetest::ScratchDir dir;
    {
        scenelib::SceneWriter writer(dir / "shape.obj", SceneFormat::obj);
        writer.surface({1, 0.5, 0.25, 9}, 0.1, 0.6, 0, 0, 0, 0, 1);
        writer.polygon(triangle);
        writer.abandon();
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
    {
        scenelib::SceneWriter writer(dir / "shape.obj", SceneFormat::obj);
        writer.surface({1, 0.5, 0.25, 9}, 0.1, 0.6, 0, 0, 0, 0, 1);
        writer.polygon(triangle);
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"shape.mtl", "shape.obj"}));
    {
        scenelib::SceneWriter writer(dir / "shape.obj", SceneFormat::obj);
        writer.surface({1, 0.5, 0.25, 9}, 0.1, 0.6, 0, 0, 0, 0, 1);
        writer.polygon(triangle);
        writer.finish();
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"shape.mtl", "shape.obj"}));
    const std::string obj = scenetest::read_file(dir / "shape.obj");
    EXPECT_TRUE(starts_with(obj, "mtllib shape.mtl\no object1\nusemtl txt000\n")) << obj;
    EXPECT_TRUE(starts_with(scenetest::read_file(dir / "shape.mtl"), "newmtl txt000\n"));
}

}  // namespace

namespace {

// OBJ and 3MF write surface names (usemtl, newmtl, a base's name) as the
// scene languages' identifiers; PLY and STL write none, and take any.
TEST(MeshFormats, TheSurfaceNamesTheyWriteAreIdentifiers) {
    const struct {
        SceneFormat format;
        const char* refusal;
    } cases[] = {
        {SceneFormat::obj,
         "set_surface_name: obj cannot carry it: the name \"two words\" is not "
         "one of letters, digits and _ that begins with no digit"},
        {SceneFormat::threemf,
         "set_surface_name: 3mf cannot carry it: the name \"two words\" is "
         "not one of letters, digits and _ that begins with no digit"},
        {SceneFormat::ply, ""},
        {SceneFormat::stl, ""},
    };
    for (const auto& c : cases) {
        std::string message;
        scenetest::written_bytes(c.format, [&](scenelib::SceneWriter& w) {
            message = scenetest::refusal([&] { w.set_surface_name("two words"); });
        });
        EXPECT_EQ(message, c.refusal) << scenelib::format_name(c.format);
    }
}

// A corner whose normal has no direction takes each of its triangles'
// faces, and is stored once for each.  At these exponents 27 of the
// superquadric's 72 corners have normals too small to point anywhere, and
// its 112 triangles store 163 corners: more than a table of shared corners
// sized for 72 holds (in a child, so that a stuck writer fails rather than
// hangs).
TEST(MeshFormats, ACornerOfNoDirectionIsStoredOnceForEachFace) {
    for (const SceneFormat format : {SceneFormat::obj, SceneFormat::ply}) {
        SCOPED_TRACE(scenelib::format_name(format));
        const scenetest::ChildResult result = scenetest::run_in_child([&] {
            ::alarm(10);
            scenetest::MemoryStream stream, materials;
            {
                scenelib::SceneWriter writer(stream.get(), format, materials.get(), "q.mtl");
                writer.set_mesh_resolution(2, 2);
                writer.superquadric({0, 0, 0, 1}, 1, 2.75, 2.75, 2.75, 13.25);
            }
            const std::string text = stream.text();
            const auto lines = [&text](const char* start) {
                std::size_t count = 0;
                for (std::size_t at = text.find(start); at != std::string::npos;
                     at = text.find(start, at + 1))
                    ++count;
                return count;
            };
            const bool counted =
                format == SceneFormat::obj
                    ? lines("\nv ") == 163 && lines("\nvn ") == 163 && lines("\nf ") == 112
                    : lines("element vertex 163\n") == 1 && lines("element face 112\n") == 1;
            _exit(counted ? 0 : 3);
        });
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 0);
    }
}

// A stream that cannot take the file: finish() says why, for the scene's
// stream and for OBJ's materials alike.
TEST(MeshFormats, AFullDiskIsReportedByFinish) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    for (const SceneFormat format : {SceneFormat::stl, SceneFormat::ply, SceneFormat::threemf}) {
        scenelib::SceneWriter writer(full, format);
        writer.polygon(triangle);
        EXPECT_EQ(scenetest::refusal([&] { writer.finish(); }),
                  "writing the scene failed: No space left on device")
            << scenelib::format_name(format);
    }
    std::FILE* obj = std::tmpfile();
    scenelib::SceneWriter writer(obj, SceneFormat::obj, full, "full.mtl");
    writer.polygon(triangle);
    EXPECT_EQ(scenetest::refusal([&] { writer.finish(); }),
              "writing the scene failed: No space left on device");
    std::fclose(obj);
    std::fclose(full);
}

}  // namespace
