// SceneWriter: the same text as the module-wide functions in every format,
// its errors thrown before any text of the failing call, and its own
// surface names, counter and resolution.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/every_call.h"
#include "support/memory_stream.h"
#include "support/scene_capture.h"

namespace {

using scenelib::Light;
using scenelib::SceneError;
using scenelib::SceneFormat;
using scenelib::SceneWriter;
using scenelib::Vec4;

using scenetest::MemoryStream;

// The module-wide functions behind the members of a SceneWriter, so that
// one scene drives both.  The records the functions may change are copies.
struct ModuleWide {
    // write_viewpoint gets a pointer to the by-value up and may rewrite it. Returning that copy
    // gives the scene the same result a SceneWriter returns, so both sets of up vectors can be
    // compared.
    Vec4 viewpoint(const Vec4& from, const Vec4& at, Vec4 up, double angle, double aspect,
                   double hither, int x_res, int y_res) {
        scenelib::write_viewpoint(&from, &at, &up, angle, aspect, hither,
                                  static_cast<std::int16_t>(x_res),
                                  static_cast<std::int16_t>(y_res));
        return up;
    }
    void light(const Light& light) { scenelib::write_light(&light); }
    void background(const Vec4& color) { scenelib::write_background(&color); }
    void surface(const Vec4& color, double ambient, double diffuse, double reflection,
                 double specular, double highlight_angle, double transmission, double ior) {
        scenelib::write_surface(&color, ambient, diffuse, reflection, specular, highlight_angle,
                                transmission, ior);
    }
    void set_surface_name(const char* name) { scenelib::set_surface_name(name); }
    void set_mesh_resolution(int u, int v) {
        scenelib::set_mesh_resolution(static_cast<std::int16_t>(u), static_cast<std::int16_t>(v));
    }
    void polygon(const std::vector<Vec4>& corners) {
        scenelib::write_polygon(static_cast<std::int16_t>(corners.size()), corners.data());
    }
    void patch(const std::vector<Vec4>& corners, const std::vector<Vec4>& normals) {
        scenelib::write_patch(static_cast<std::int16_t>(corners.size()), corners.data(),
                              normals.data());
    }
    void cone(Vec4 base, Vec4 apex, bool approximate) {
        scenelib::write_cone(&base, &apex, approximate ? 1 : 0);
    }
    void cone_mesh(const Vec4& base, const Vec4& apex) { scenelib::write_cone_mesh(&base, &apex); }
    void box(const Vec4& a, const Vec4& b) { scenelib::write_box(&a, &b); }
    void sphere(const Vec4& s, bool approximate) {
        scenelib::write_sphere(&s, approximate ? 1 : 0);
    }
    void sphere_mesh(const Vec4& s) { scenelib::write_sphere_mesh(&s); }
    void torus(const Vec4& center, Vec4 normal, double major, double minor, bool approximate) {
        scenelib::write_torus(&center, &normal, major, minor, approximate ? 1 : 0);
    }
    void torus_mesh(const Vec4& center, Vec4 normal, double major, double minor) {
        scenelib::write_torus_mesh(&center, &normal, major, minor);
    }
    void superquadric(const Vec4& center, double rx, double ry, double rz, double e1, double e2) {
        scenelib::write_superquadric(&center, rx, ry, rz, e1, e2);
    }
};

// The adapter's set_surface_name takes a C string; a writer takes a
// std::string, and "" means none.
struct ModuleWideScene : ModuleWide {
    // This hides the base's member without being virtual, so the scene has to be driven through a
    // ModuleWideScene for "" to become null. name is read at once and must not be null itself; any
    // other text is passed on as the caller's pointer, not as a copy.
    void set_surface_name(const char* name) {
        ModuleWide::set_surface_name(*name != '\0' ? name : nullptr);
    }
};

class EveryFormat : public ::testing::TestWithParam<int> {
protected:
    SceneFormat format() const { return static_cast<SceneFormat>(GetParam()); }
};

// The scene is written twice, through the module-wide functions and then through a writer, and the
// two texts and lists of up vectors must agree. The module-wide part sits in its own block, so its
// capture has ended before the writer starts.
TEST_P(EveryFormat, WriterTextAndUpVectorsMatchTheModuleWideFunctions) {
    std::string module_text;
    std::vector<Vec4> module_ups;
    {
        scenetest::SceneCapture capture;
        scenelib::set_output_format(format());
        ModuleWideScene module;
        module_ups = scenetest::write_scene(module);
        scenelib::write_end();
        module_text = capture.text();
        // Surface name and resolution outlive this block and would carry over into later tests, so
        // both are put back.
        scenelib::set_surface_name(nullptr);
        scenelib::set_mesh_resolution(4, 4);
    }
    MemoryStream stream;
    SceneWriter writer(stream.get(), format());
    const std::vector<Vec4> writer_ups = scenetest::write_scene(writer);
    writer.finish();

    // The module-wide counter runs on from the program's earlier surfaces.
    EXPECT_EQ(stream.text(), scenetest::renumbered(module_text, 0));
    // The sizes have to match before the loop indexes both lists. Comparing bytes demands the same
    // bits, so even 0 and -0 would differ.
    ASSERT_EQ(writer_ups.size(), module_ups.size());
    for (std::size_t i = 0; i < writer_ups.size(); ++i)
        EXPECT_EQ(std::memcmp(&writer_ups[i], &module_ups[i], sizeof(Vec4)), 0) << i;
    // Two empty texts would also be equal, so each format but none has to have written something.
    if (format() != SceneFormat::none) {
        EXPECT_FALSE(module_text.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(SceneWriter, EveryFormat, ::testing::Range(0, scenelib::format_count()),
                         [](const auto& info) {
                             return std::string(
                                 scenelib::format_name(static_cast<SceneFormat>(info.param)));
                         });

// One failing call: its message, in a format, after a sphere that must
// stay the only text.
struct FailingCall {
    // Doubles as the test's name, so it has to be unique and made of letters, digits and
    // underscores, as GoogleTest demands.
    const char* why;
    SceneFormat format;
    // A plain function pointer: the lambdas in the table cannot capture, but they can use triangle
    // because it has static storage.
    void (*call)(SceneWriter&);
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const FailingCall& c, std::ostream* out) { *out << c.why; }

// Holds four points so that a vertex count of 4 still stays inside the array; the same points
// stand in for normals.
const Vec4 triangle[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};

const FailingCall failing_calls[] = {
    {"povray1_patch_of_4", SceneFormat::povray1,
     [](SceneWriter& w) { w.patch(4, triangle, triangle); },
     "Smooth triangles must have 3 vertices"},
    {"povray2_patch_of_2", SceneFormat::povray2,
     [](SceneWriter& w) { w.patch(2, triangle, triangle); },
     "Smooth triangles must have 3 vertices"},
    {"polyray_patch_of_4", SceneFormat::polyray,
     [](SceneWriter& w) { w.patch(4, triangle, triangle); },
     "Patches must have 3 vertices, input was 4"},
    {"vivid_patch_of_0", SceneFormat::vivid, [](SceneWriter& w) { w.patch(0, triangle, triangle); },
     "Patches must have 3 vertices, input was 0"},
    {"rayshade_patch_of_4", SceneFormat::rayshade,
     [](SceneWriter& w) { w.patch(4, triangle, triangle); },
     "Smooth triangles must have 3 vertices, not 4"},
    {"torus_mesh_about_no_axis", SceneFormat::nff,
     [](SceneWriter& w) {
         w.torus({0, 0, 0, 1}, {0, 0, 0, 0}, 2, 1);
     },
     "torus: normal (0, 0, 0) is zero"},
    {"approximate_torus_about_no_axis", SceneFormat::polyray,
     [](SceneWriter& w) {
         // Not exactly zero, yet short enough to be refused as zero: the length is held against a
         // tolerance, not tested for equality.
         w.torus({0, 0, 0, 1}, {0, 0, 1e-9, 0}, 2, 1, true);
     },
     "torus: normal (0, 0, 1e-09) is zero"},
    {"resolution_above_32767", SceneFormat::nff,
     [](SceneWriter& w) { w.set_mesh_resolution(40000, 8); },
     "set_mesh_resolution: u 40000 is not from 1 to 32767"},
    {"resolution_0", SceneFormat::nff, [](SceneWriter& w) { w.set_mesh_resolution(4, 0); },
     "set_mesh_resolution: v 0 is not from 1 to 32767"},
    {"negative_polygon_count", SceneFormat::nff, [](SceneWriter& w) { w.polygon(-1, triangle); },
     "polygon: vertex_count -1 is negative"},
    {"polygon_without_corners", SceneFormat::nff, [](SceneWriter& w) { w.polygon(3, nullptr); },
     "polygon: vertices is null for a vertex_count of 3"},
    {"patch_without_normals", SceneFormat::nff,
     [](SceneWriter& w) { w.patch(3, triangle, nullptr); },
     "patch: normals is null for a vertex_count of 3"},
    {"patch_with_fewer_normals", SceneFormat::nff,
     [](SceneWriter& w) {
         // The overload for vectors knows both lengths and can compare them, which the pointer
         // form above cannot.
         w.patch(std::vector<Vec4>(triangle, triangle + 3),
                 std::vector<Vec4>(triangle, triangle + 2));
     },
     "patch: 2 normals for 3 vertices"},
    {"unknown_format", SceneFormat::nff,
     [](SceneWriter& w) { w.set_format(static_cast<SceneFormat>(-1)); },
     "set_format: format code -1 is not a format's"},
};

class FailingCallTest : public ::testing::TestWithParam<FailingCall> {};

// The sphere before the call gives the stream known text, and the one after it shows that the
// writer still works. Between them the text, format and resolution must stay the same.
TEST_P(FailingCallTest, ThrowsItsMessageAndWritesNothingOfTheCall) {
    const FailingCall& c = GetParam();
    MemoryStream stream;
    SceneWriter writer(stream.get(), c.format);
    // 2 by 2 differs from the values the failing calls pass, so a half-applied setting shows:
    // resolution_0 passes a valid u of 4, and mesh_u() must still be 2.
    writer.set_mesh_resolution(2, 2);
    writer.sphere({1, 2, 3, 4});
    const std::string before = stream.text();
    try {
        c.call(writer);
        ADD_FAILURE() << "no SceneError";
    } catch (const SceneError& error) {
        EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_EQ(stream.text(), before);
    // The writer goes on as it was.
    EXPECT_EQ(writer.format(), c.format);
    EXPECT_EQ(writer.mesh_u(), 2);
    EXPECT_EQ(writer.mesh_v(), 2);
    writer.sphere({1, 2, 3, 4});
    // Both spheres are the same, so the full stream must be the first text twice; a stray piece of
    // the refused call would break this.
    EXPECT_EQ(stream.text(), before + before);
}

INSTANTIATE_TEST_SUITE_P(SceneWriter, FailingCallTest, ::testing::ValuesIn(failing_calls),
                         [](const auto& info) { return std::string(info.param.why); });

TEST(SceneWriterConstruction, AnUnknownFormatCodeIsRefused) {
    for (int code : {scenelib::format_count(), -1, 32767}) {
        try {
            SceneWriter writer(stdout, static_cast<SceneFormat>(code));
            ADD_FAILURE() << code;
        } catch (const SceneError& error) {
            EXPECT_EQ(error.what(),
                      "SceneWriter: format code " + std::to_string(code) + " is not a format's");
        }
    }
}

TEST(SceneWriterSurfaces, NamesAreTheWritersOwnAndCountPerWriter) {
    MemoryStream first_stream, second_stream;
    SceneWriter first(first_stream.get(), SceneFormat::polyray);
    SceneWriter second(second_stream.get(), SceneFormat::polyray);
    const Vec4 white{1, 1, 1, 0};
    EXPECT_EQ(first.surface(white, 0.1, 0.9, 0, 0, 0, 0, 1), "txt000");
    EXPECT_EQ(first.surface(white, 0.1, 0.9, 0, 0, 0, 0, 1), "txt001");
    EXPECT_EQ(second.surface(white, 0.1, 0.9, 0, 0, 0, 0, 1), "txt000");
    EXPECT_EQ(first.surface_name(), "txt001");

    // Changing name after the call must not reach the writer, which keeps its own copy, unlike the
    // module-wide function that keeps the pointer.
    std::string name = "wood";
    first.set_surface_name(name);
    name = "iron";
    first.sphere({0, 0, 0, 1});
    EXPECT_EQ(first.surface_name(), "wood");

    // A format without named surfaces leaves no current surface.
    first.set_format(SceneFormat::nff);
    // The call returns an empty name and also clears "wood", and it takes no number from the
    // counter: after txt000 and txt001 the next named surface is txt002.
    EXPECT_EQ(first.surface(white, 0.1, 0.9, 0, 0, 0, 0, 1), "");
    EXPECT_EQ(first.surface_name(), "");
    first.set_format(SceneFormat::polyray);
    first.sphere({0, 0, 0, 1});
    EXPECT_EQ(first.surface(white, 0.1, 0.9, 0, 0, 0, 0, 1), "txt002");

    const std::string text = first_stream.text();
    EXPECT_NE(text.find("object { sphere <0, 0, 0>, 1 wood }\n"), std::string::npos);
    EXPECT_NE(text.find("f 1 1 1 0.9 0 100000 0 1\nobject { sphere <0, 0, 0>, 1 }\n"),
              std::string::npos);
}

TEST(SceneWriterValues, CallersRecordsStayAsTheyWere) {
    MemoryStream stream;
    SceneWriter writer(stream.get(), SceneFormat::povray1);
    // The apex radius 0.25 is less than the base's 1, so the ends trade places in the text; base
    // and apex themselves must keep their w.
    const Vec4 base{0, 0, 0, 1}, apex{0, 0, 2, 0.25};
    writer.cone(base, apex);
    // A length of 3 would show as 1 if the writer normalized the caller's vector in place.
    const Vec4 normal{0, 0, 3, 0};
    writer.torus({0, 0, 0, 1}, normal, 2, 0.5);
    const Vec4 up{0, 0, 2, 0};
    const Vec4 written = writer.viewpoint({0, -10, 0, 1}, {0, 0, 0, 1}, up, 90, 1, 0.1, 8, 8);
    EXPECT_EQ(base.w, 1);
    EXPECT_EQ(apex.w, 0.25);
    EXPECT_EQ(normal.z, 3);
    EXPECT_EQ(up.z, 2);
    // 2 tan(45 degrees), up to rounding.
    EXPECT_NEAR(written.z, 2.0, 1e-12);
    // The narrower end is written as the base.
    EXPECT_NE(stream.text().find("   translate <0 0 2>\n"), std::string::npos);
}

// A stream that counts the writes reaching it, without stdio buffering.
class CountingStream {
public:
    // The stream holds this as its cookie, so the object may neither move nor be copied while the
    // file is open. Without buffering, output reaches write() at once and is not gathered by
    // stdio; setvbuf has to be called before any output.
    CountingStream() {
        const cookie_io_functions_t functions = {nullptr, &CountingStream::write, nullptr, nullptr};
        file_ = fopencookie(this, "w", functions);
        setvbuf(file_, nullptr, _IONBF, 0);
    }
    // A writer on this file must be gone first; the test declares the stream before the writer, so
    // the stream is destroyed after it.
    ~CountingStream() { std::fclose(file_); }
    CountingStream(const CountingStream&) = delete;
    CountingStream& operator=(const CountingStream&) = delete;

    std::FILE* file() { return file_; }
    std::vector<std::size_t> writes;

private:
    // A C callback has no object, so the cookie carries it. Returning the full size reports
    // success; a smaller count would tell stdio that the write failed.
    static ssize_t write(void* cookie, const char*, std::size_t size) {
        static_cast<CountingStream*>(cookie)->writes.push_back(size);
        return static_cast<ssize_t>(size);
    }
    std::FILE* file_;
};

TEST(SceneWriterOutput, EachCallIsOneWriteAndALargeMeshGoesOutInPieces) {
    CountingStream stream;
    SceneWriter writer(stream.file(), SceneFormat::povray2);
    writer.viewpoint({0, -10, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, 45, 1, 0.1, 8, 8);
    writer.box({0, 0, 0, 1}, {1, 1, 1, 1});
    EXPECT_EQ(stream.writes.size(), 2u);
    stream.writes.clear();

    writer.set_mesh_resolution(16, 16);
    writer.superquadric({0, 0, 0, 1}, 1, 1, 1, 1, 1);
    ASSERT_GT(stream.writes.size(), 10u);
    std::size_t total = 0;
    for (std::size_t size : stream.writes) {
        EXPECT_LE(size, 8192u);
        total += size;
    }
    // 64 columns of 126 smooth triangles.
    EXPECT_GT(total, 64u * 126u * 100u);
}

}  // namespace
