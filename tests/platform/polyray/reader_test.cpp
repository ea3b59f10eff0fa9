// The Polyray scene reader on its own: what it takes from the text our
// library writes, and the one message it gives for everything else.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/polyray/frame_scene.h"
#include "scene_reader.h"

namespace polyray {
namespace {

using platformtest::frame_header;

const char* const full_surface =
    "define txt001\n"
    "texture {\n"
    "   surface {\n"
    "      ambient <1, 0.5, 0.8>, 0.2\n"
    "      diffuse <1, 0.5, 0.8>, 0.7\n"
    "      specular white, 0.3\n"
    "      microfacet Phong 5\n"
    "      reflection white, 0.25\n"
    "      transmission white, 0.5, 1.33\n"
    "      }\n"
    "   }\n";

// A scene needs a viewpoint and an object; the tests of other statements
// read them followed by these, which add one object (the last) and one point
// and change nothing else.
const char* const view_and_object = "\nviewpoint { }\nobject { sphere <9, 9, 9>, 1 }\n";

// Reads statements that are expected to be valid. A function that returns a value cannot use
// gtest's ASSERT macros, so a failed read is recorded here and the caller still goes on with the
// scene it gets. Callers therefore assert the size of a vector before indexing into it.
Scene read_ok(const std::string& statements) {
    // The appended text begins with a newline, so it cannot run into the last token of the
    // statements or be swallowed by a line comment there. It also leaves the line numbers of the
    // statements themselves unchanged.
    ReadResult r = read_scene(statements + view_and_object, "scene.pi");
    EXPECT_TRUE(r.ok()) << r.error;
    return r.scene;
}

// The comparison is exact, with no tolerance, because a decimal in the scene and the same literal
// here must give the same double. It treats -0 and 0 as equal, so tests that care about the sign
// call std::signbit as well.
void expect_vec(Vec3 v, double x, double y, double z) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

// The empty viewpoint that read_ok appends comes after the header's own, so these checks also show
// that a second viewpoint without settings does not reset the first.
TEST(PolyrayReader, ReadsTheFrameHeader) {
    const Scene s = read_ok(frame_header);
    expect_vec(s.camera.from, 1, 5, 1.5);
    expect_vec(s.camera.at, 0, 0, 0);
    expect_vec(s.camera.up, 0, 0, 1);
    EXPECT_EQ(s.camera.angle, 45);
    EXPECT_EQ(s.camera.aspect, 1);
    EXPECT_EQ(s.camera.hither, 0.01);
    EXPECT_EQ(s.camera.width, 64);
    EXPECT_EQ(s.camera.height, 64);
    expect_vec(s.background, 0, 0, 0);
    // This stops the test before lights[1] is touched if fewer lights were read. The middle light
    // is the one compared, so lights kept in another order would show.
    ASSERT_EQ(s.lights.size(), 3u);
    expect_vec(s.lights[1].colour, 0.57735, 0.57735, 0.57735);
    expect_vec(s.lights[1].position, 1, -4, 4);
    EXPECT_EQ(s.objects.size(), 1u);  // view_and_object's
}

// Builds two respaced copies of one text, one with as much white space as possible and one with
// little, and expects both to read like the original. Only blanks and the surroundings of
// punctuation change; the characters of a name or number are never split.
TEST(PolyrayReader, TakesAnyWhiteSpaceBetweenTokens) {
    const std::string text = std::string(frame_header) + full_surface;
    // These five characters end a token by themselves, so blanks beside them are optional. Between
    // two words or numbers a blank must stay, or they would merge into one token.
    auto punct = [](char c) { return c == ',' || c == '<' || c == '>' || c == '{' || c == '}'; };
    std::string spread, packed;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool blank = c == ' ' || c == '\n';
        // One token a line, with tabs and carriage returns...
        if (blank)
            spread += "\r\n\t ";
        else if (punct(c))
            spread += std::string("\n") + c + "\n\n";
        else
            spread += c;
        // ...and no blank at all where punctuation separates the tokens.
        const bool beside_punct = (!packed.empty() && punct(packed.back())) ||
                                  (i + 1 < text.size() && punct(text[i + 1]));
        // A blank is dropped when it touches punctuation or follows a blank already kept. So
        // "texture {", a newline and an indented "surface" pack to "texture{surface", while
        // "define txt001" keeps its single space.
        if (!blank)
            packed += c;
        else if (!beside_punct && !packed.empty() && packed.back() != ' ')
            packed += ' ';
    }
    // The text as written is the reference for the camera. The light position and the ior below
    // are compared with literals instead, so a mistake common to all three readings would still be
    // noticed there.
    const Scene a = read_ok(std::string(frame_header) + full_surface);
    for (const std::string& text : {spread, packed}) {
        const Scene b = read_ok(text);
        expect_vec(b.camera.from, a.camera.from.x, a.camera.from.y, a.camera.from.z);
        EXPECT_EQ(b.camera.width, a.camera.width);
        ASSERT_EQ(b.lights.size(), 3u);
        expect_vec(b.lights[2].position, -3, 1, 5);
        ASSERT_EQ(b.surfaces.size(), 2u);
        EXPECT_EQ(b.surfaces[1].ior, 1.33);
    }
}

TEST(PolyrayReader, ReadsEverySurfaceSetting) {
    const Scene s = read_ok(full_surface);
    ASSERT_EQ(s.surfaces.size(), 2u);  // the default surface, then txt001
    const Surface& t = s.surfaces[1];
    expect_vec(t.ambient_colour, 1, 0.5, 0.8);
    EXPECT_EQ(t.ambient, 0.2);
    expect_vec(t.diffuse_colour, 1, 0.5, 0.8);
    EXPECT_EQ(t.diffuse, 0.7);
    EXPECT_EQ(t.specular, 0.3);
    EXPECT_EQ(t.microfacet_angle, 5);
    EXPECT_EQ(t.reflection, 0.25);
    EXPECT_EQ(t.transmission, 0.5);
    EXPECT_EQ(t.ior, 1.33);
}

// Runs each shape twice, without and with a texture name, since the name before the closing brace
// is optional and its absence selects the default surface.
TEST(PolyrayReader, ReadsEveryObjectWithAndWithoutATextureName) {
    // The text leaves its brace open so that the loop can finish it with or without a name. The
    // fields a and b are the shape's scalar sizes in the order written, and 0 for a shape that has
    // none.
    struct Case {
        const char* text;
        Shape shape;
        std::size_t points;
        double a, b;
    };
    // A cylinder is expected as a cone with equal radii, so 0.75 appears in both a and b. The
    // torus counts two points because its centre and its axis are both stored as points.
    const Case cases[] = {
        {"object { polygon 4, <30, 30, -1.5>,  <-30, 30, -1.5>,  <-30, -30, -1.5>,  <30, -30, "
         "-1.5>",
         Shape::polygon, 4, 0, 0},
        {"object { sphere <0, 0, 0>, 1.5", Shape::sphere, 1, 1.5, 0},
        {"object { box <-1, -1, -1>, <1, 1, 1>", Shape::box, 2, 0, 0},
        {"object { cone <0, 0, 0>, 1, <0, 0, 2>, 0.5", Shape::cone, 2, 1, 0.5},
        {"object { cylinder <0, 0, 0>, <0, 0, 2>, 0.75", Shape::cone, 2, 0.75, 0.75},
        {"object { torus 2, 0.5, <1, 2, 3>, <0, 1, 0>", Shape::torus, 2, 2, 0.5},
    };
    for (const Case& c : cases) {
        for (const bool named : {false, true}) {
            SCOPED_TRACE(std::string(c.text) + (named ? " txt001" : ""));
            const Scene s =
                read_ok(std::string(full_surface) + c.text + (named ? " txt001 }\n" : " }\n"));
            // The object under test comes first and the sphere from view_and_object second, hence
            // two objects and index 0 below.
            ASSERT_EQ(s.objects.size(), 2u);
            const Object& o = s.objects[0];
            EXPECT_EQ(o.shape, c.shape);
            EXPECT_EQ(o.count, c.points);
            EXPECT_EQ(o.a, c.a);
            EXPECT_EQ(o.b, c.b);
            // Surface 0 is the default that exists before any define, and txt001 is the first one
            // defined, so it gets index 1.
            EXPECT_EQ(o.surface, named ? 1u : 0u);
            // An object remembers the line it was written on, here the one right after the eleven
            // lines of full_surface.
            EXPECT_EQ(o.line, 12);
        }
    }
}

// Patches are kept apart from the other objects, their corners and normals
// each stored once however many patches share them, in the order written.
TEST(PolyrayReader, PatchesShareTheirEqualCornersAndNormals) {
    // The second patch reuses two corners and two normals of the first and brings one new corner
    // and one new normal. Six corners and six normals written therefore leave four of each stored.
    const Scene s =
        read_ok(std::string(full_surface) +
                "object { patch <1, 2, 3>, <0, 0, 1>, <4, 5, 6>, <0, 1, 0>, <7, 8, 9>, "
                "<1, 0, 0> }\n"
                "object { patch <4, 5, 6>, <0, 0, 1>, <7, 8, 9>, <0, 0, 2>, <-0, 0, 0>, "
                "<1, 0, 0> txt001 }\n");
    EXPECT_EQ(s.objects.size(), 1u);  // view_and_object's
    ASSERT_EQ(s.patches.size(), 2u);
    ASSERT_EQ(s.vertices.size(), 4u);
    expect_vec(s.vertices[0], 1, 2, 3);
    expect_vec(s.vertices[1], 4, 5, 6);
    expect_vec(s.vertices[2], 7, 8, 9);
    EXPECT_TRUE(std::signbit(s.vertices[3].x));  // -0 is written apart from 0
    ASSERT_EQ(s.normals.size(), 4u);
    expect_vec(s.normals[3], 0, 0, 2);  // as written, not normalised
    // Indices follow first appearance. The second patch's corners <4, 5, 6> and <7, 8, 9> are
    // already 1 and 2, and <-0, 0, 0> becomes 3. Its normals find <0, 0, 1> at 0, add <0, 0, 2> as
    // 3 and find <1, 0, 0> at 2.
    const struct {
        std::uint32_t vertex[3], normal[3], surface;
    } expected[] = {{{0, 1, 2}, {0, 1, 2}, 0}, {{1, 2, 3}, {0, 3, 2}, 1}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Patch& p = s.patches[i];
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(p.vertex[k], expected[i].vertex[k]);
            EXPECT_EQ(p.normal[k], expected[i].normal[k]);
        }
        EXPECT_EQ(p.surface, expected[i].surface);
    }
}

// Half the memory, at 256 bytes a patch, 512 an object and 64 a point, and
// never beyond what 32-bit indices number.
TEST(PolyrayReader, SetsItsLimitsFromTheMemory) {
    // With 16 GiB, half is 8589934592 bytes, and dividing by 256 gives 33554432 patches. With 2^40
    // bytes the quotients would be 2^31, 2^30 and 2^33, so the caps 2^30, 2^29 and 2^31 apply
    // instead. With 1000 bytes the half is 500, and rounding down gives 1, 0 and 7.
    const struct {
        std::uint64_t memory;
        std::size_t patches, objects, points;
    } cases[] = {
        {std::uint64_t{16} << 30, 33554432, 16777216, 134217728},
        {std::uint64_t{1} << 40, std::size_t{1} << 30, std::size_t{1} << 29, std::size_t{1} << 31},
        {1000, 1, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memory);
        const Limits limits = limits_for_memory(c.memory);
        EXPECT_EQ(limits.patches, c.patches);
        EXPECT_EQ(limits.objects, c.objects);
        EXPECT_EQ(limits.points, c.points);
    }
}

// Each limit is named in its message, at the line of the object that
// passes it.
TEST(PolyrayReader, RefusesAnObjectBeyondALimitAtItsLine) {
    const std::string patch =
        "object { patch <0, 0, 0>, <0, 0, 1>, <1, 0, 0>, <0, 0, 1>, <0, 1, "
        "0>, <0, 0, 1> }\n";
    const std::string sphere = "object { sphere <0, 0, 0>, 1 }\n";
    const std::string box = "object { box <0, 0, 0>, <1, 1, 1> }\n";
    Limits few;
    few.objects = 2;
    few.points = 3;
    few.patches = 2;
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {patch + patch + patch, "scene.pi:3: more than 2 patches"},
        {sphere + sphere + sphere, "scene.pi:3: more than 2 objects other than patches"},
        {box + patch + box,
         "scene.pi:3: more than 3 vertices, centres and axes of objects other than patches"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // No further object is appended, as the limit is reported at the offending object, before
        // the end of the text is reached.
        EXPECT_EQ(read_scene(c.text + "viewpoint { }\n", "scene.pi", few).error, c.message);
    }
}

// An object keeps the index of the surface its name meant when it was read. A second define of the
// name must therefore add a surface rather than overwrite the first, or the first sphere would
// lose its red ambient colour.
TEST(PolyrayReader, ALaterDefinitionOfANameServesTheObjectsAfterIt) {
    const Scene s = read_ok(
        "define t texture { surface { ambient <1, 0, 0>, 1 } }\n"
        "object { sphere <0, 0, 0>, 1 t }\n"
        "define t texture { surface { ambient <0, 1, 0>, 1 } }\n"
        "object { sphere <0, 0, 0>, 1 t }\n");
    ASSERT_EQ(s.objects.size(), 3u);
    EXPECT_EQ(s.surfaces[s.objects[0].surface].ambient_colour.x, 1);
    EXPECT_EQ(s.surfaces[s.objects[1].surface].ambient_colour.y, 1);
}

// Comments stand wherever blanks may, also right after a number, and the
// lines they span still count.
TEST(PolyrayReader, SkipsLineAndBlockComments) {
    // The text goes to read_scene directly, because appending view_and_object would put a newline
    // after the last comment, and a comment ended by the end of the file is one of the cases here.
    const ReadResult r = read_scene(
        "// a hand-edited frame\n"
        "viewpoint { /* the eye */ from <1, 5, 1.5> // and the rest is default\n"
        "   resolution 64,/**/48// wide\n"
        "}/* two\n"
        " lines */object { sphere <0, 0, 0>, 1 }//\n"
        "object { sphere <0, 0, 0>, 2 /* the second */ }// no newline at the end",
        "scene.pi");
    ASSERT_TRUE(r.ok()) << r.error;
    expect_vec(r.scene.camera.from, 1, 5, 1.5);
    EXPECT_EQ(r.scene.camera.width, 64);
    EXPECT_EQ(r.scene.camera.height, 48);
    ASSERT_EQ(r.scene.objects.size(), 2u);
    EXPECT_EQ(r.scene.objects[0].line, 5);
    EXPECT_EQ(r.scene.objects[1].line, 6);
    EXPECT_EQ(r.scene.objects[1].a, 2);
}

TEST(PolyrayReader, TakesTheNumbersThatPercentGWrites) {
    // The two extremes matter most: 1e+12 is the largest magnitude accepted, and 1e-400 is too
    // small for a double and reads as 0 instead of being refused.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"0.57735", 0.57735},    {"-3", -3},         {"1e-06", 1e-6}, {"1.5e+06", 1.5e6},
        {"-1.25e-05", -1.25e-5}, {"100000", 100000}, {"1e+12", 1e12}, {"1e-400", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Scene s = read_ok(std::string("background <") + c.text + ", 0, 0>");
        EXPECT_EQ(s.background.x, c.value);
    }
    const Scene negative_zero = read_ok("background <-0, 0, 0>");
    EXPECT_EQ(negative_zero.background.x, 0.0);
    // The comparison above holds for both zeros, so only the sign bit shows that the minus
    // survived.
    EXPECT_TRUE(std::signbit(negative_zero.background.x));
}

// Every message names the file and the line of the token at fault.
// Numbers are read in one pass where that is exact, and through
// std::from_chars otherwise; either way to the double from_chars gives,
// bit for bit, in the six digits "%g" writes and in more.
TEST(PolyrayReader, ReadsEveryNumberToTheDoubleFromCharsGives) {
    // A fixed seed gives the same numbers on every run, so a failure can be repeated. The state is
    // not reset between formats, so each format is tried on different numbers.
    std::uint64_t state = 12345;
    auto next_double = [&] {
        // One step of a linear congruential generator; it relies on unsigned arithmetic wrapping
        // modulo 2^64, which the language defines.
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The top 53 bits divided by 2^53 give an exact fraction from 0 up to but not including 1.
        // Scaled by at most 1e12 below, the value stays within the reader's limit even after "%g"
        // rounds it.
        const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
        const int exponent = static_cast<int>((state >> 3) % 60) - 47;  // 1e-47 to 1e12
        return (state & 4 ? -unit : unit) * std::pow(10.0, exponent);
    };
    for (const char* format : {"%g", "%.15g", "%.17g"}) {
        SCOPED_TRACE(format);
        std::vector<std::string> texts;
        // One polygon carries 9000 numbers through a single read, and its 3000 vertices stay below
        // the limit of 32767.
        std::string polygon = "object { polygon 3000";
        for (int i = 0; i < 3 * 3000; ++i) {
            char text[40];
            std::snprintf(text, sizeof text, format, next_double());
            texts.push_back(text);
            // Every third number opens a vector and the second after it closes that vector, so
            // numbers 0 to 2 become ", <a, b, c>", with the comma that must precede each vertex.
            polygon += (i % 3 == 0 ? ", <" : ", ") + texts.back() + (i % 3 == 2 ? ">" : "");
        }
        const Scene s = read_ok(polygon + " }\n");
        // The extra point is the centre of the sphere in view_and_object.
        ASSERT_EQ(s.points.size(), 3000u + 1);
        for (int i = 0; i < 3 * 3000; ++i) {
            const Vec3 p = s.points[i / 3];
            // Number i is coordinate i % 3 of point i / 3, so number 7 is the y of point 2.
            const double read = i % 3 == 0 ? p.x : i % 3 == 1 ? p.y : p.z;
            double expected = 0.0;
            std::from_chars(texts[i].data(), texts[i].data() + texts[i].size(), expected);
            // Comparing the bytes rather than the values also tells -0 from 0 and allows no
            // rounding difference.
            EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << texts[i];
        }
    }
}

// Messages are compared whole, so any change to their wording, or to the lists of accepted
// keywords in them, has to be made in this table too.
TEST(PolyrayReader, ReportsWhatItCannotRead) {
    const struct {
        // A std::string rather than a char pointer, because one case contains a NUL byte and gives
        // its length of 22 explicitly; a plain C string would end before it.
        std::string text;
        const char* message;
    } cases[] = {
        {"background <nan, 0, 0>", "scene.pi:1: malformed number 'nan'"},
        {"background <-nan, 0, 0>", "scene.pi:1: malformed number '-nan'"},
        {"background <0, inf, 0>", "scene.pi:1: malformed number 'inf'"},
        {"background <0, 0, -inf>", "scene.pi:1: malformed number '-inf'"},
        {"background <1.2.3, 0, 0>", "scene.pi:1: malformed number '1.2.3'"},
        {"background <1e, 0, 0>", "scene.pi:1: malformed number '1e'"},
        {"background <+1, 0, 0>", "scene.pi:1: malformed number '+1'"},
        {"background <--1, 0, 0>", "scene.pi:1: malformed number '--1'"},
        {"background <1.5x, 0, 0>", "scene.pi:1: malformed number '1.5x'"},
        {"background <1, 5>", "scene.pi:1: expected ',' but found '>'"},
        {"background <1e999, 0, 0>", "scene.pi:1: number '1e999' is beyond the limit of 1e+12"},
        {"background <-2e12, 0, 0>", "scene.pi:1: number '-2e12' is beyond the limit of 1e+12"},
        {"background <0, 0, 0", "scene.pi:1: expected '>' but found end of file"},
        {"\n\nbackground <0, 0, 0>\nsphere <0, 0, 0>, 1",
         "scene.pi:4: expected a statement (viewpoint, background, light, define or object) but "
         "found 'sphere'"},
        {"background <0, 0, 0> }",
         "scene.pi:1: expected a statement (viewpoint, background, light, define or object) but "
         "found '}'"},
        {"light <1, 1, 1> <0, 0, 0>", "scene.pi:1: expected ',' but found '<'"},
        {"viewpoint {\n  from <0, 0, 0>\n  look <1, 1, 1>\n}",
         "scene.pi:3: expected a viewpoint setting (from, at, up, angle, aspect, hither, "
         "resolution) or '}' but found 'look'"},
        {"viewpoint { resolution 64.5, 64 }",
         "scene.pi:1: expected a whole number but found '64.5'"},
        {"viewpoint { resolution 1e3, 64 }", "scene.pi:1: expected a whole number but found '1e3'"},
        {"viewpoint { resolution 4097, 64 }",
         "scene.pi:1: resolution 4097, 64 is outside the limits 1 to 4096"},
        {"viewpoint { resolution 64, 0 }",
         "scene.pi:1: resolution 64, 0 is outside the limits 1 to 4096"},
        {"viewpoint { angle 45",
         "scene.pi:1: expected a viewpoint setting (from, at, up, angle, aspect, hither, "
         "resolution) or '}' but found end of file"},
        {"define txt000 texture { surface { ambient <1, 1, 1>, 0.2 shine 3 } }",
         "scene.pi:1: expected a surface setting (ambient, diffuse, specular, microfacet, "
         "reflection, transmission) or '}' but found 'shine'"},
        {"define txt000 texture { surface { specular <1, 1, 1>, 0.2 } }",
         "scene.pi:1: expected 'white' but found '<'"},
        {"define txt000 texture { surface { microfacet Blinn 5 } }",
         "scene.pi:1: expected 'Phong' but found 'Blinn'"},
        {"define txt000 texture { surface { } ", "scene.pi:1: expected '}' but found end of file"},
        {"define 7 texture { }", "scene.pi:1: expected a texture name but found '7'"},
        {"object { sphere <0, 0, 0>, 1 txt999 }", "scene.pi:1: undefined texture 'txt999'"},
        {"define t texture { surface { } }\nobject { sphere <0, 0, 0>, 1 t t }",
         "scene.pi:2: expected '}' but found 't'"},
        {"object { blob <0, 0, 0>, 1 }",
         "scene.pi:1: expected a shape (polygon, patch, sphere, box, cone, cylinder, torus) but "
         "found 'blob'"},
        {"object { sphere <0, 0, 0>, 1 , }",
         "scene.pi:1: expected a texture name or '}' but found ','"},
        {"object { polygon 2, <0, 0, 0>, <1, 0, 0> }",
         "scene.pi:1: polygon needs at least 3 vertices, not 2"},
        {"object { polygon 40000, <0, 0, 0> }",
         "scene.pi:1: polygon of 40000 vertices is beyond the limit of 32767"},
        {"object { polygon 4, <0, 0, 0>, <1, 0, 0>, <1, 1, 0> }",
         "scene.pi:1: expected ',' but found '}'"},
        {"object { patch <0, 0, 0>, <0, 0, 1>, <1, 0, 0>, <0, 0, 1> }",
         "scene.pi:1: expected ',' but found '}'"},
        {"object { torus 2, 0.5, <0, 0, 0>, <0, 0, 0> }", "scene.pi:1: torus axis has zero length"},
        {"background <0, 0, 0>\n\x01", "scene.pi:2: unexpected character '\\x01'"},
        {std::string("background <0, 0, 0>\n\0", 22), "scene.pi:2: unexpected character '\\x00'"},
        {"object { sphere <0, 0, 0>, 1 } / 2", "scene.pi:1: unexpected character '/'"},
        {"background <0, 0, 0>\n/* a note\n\n",
         "scene.pi:2: comment '/*' is not closed by '*/' before the end of file"},
        {"/* comments /* do not */ nest */",
         "scene.pi:1: expected a statement (viewpoint, background, light, define or object) but "
         "found 'nest'"},
        {"", "scene.pi:1: end of file without a viewpoint"},
        {"// nothing but a comment", "scene.pi:1: end of file without a viewpoint"},
        {"object { sphere <0, 0, 0>, 1 }\n", "scene.pi:2: end of file without a viewpoint"},
        {"viewpoint { }\nlight <1, 1, 1>, <0, 0, 0>\n/* no object */",
         "scene.pi:3: end of file without an object"},
        {"background <" + std::string(100, '9') + ", 0, 0>",
         "scene.pi:1: number '9999999999999999999999999999999999999999...' is beyond the limit of "
         "1e+12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is read without view_and_object, which would supply the missing viewpoint and
        // object that the last cases are about and would follow the texts that must end early.
        const ReadResult r = read_scene(c.text, "scene.pi");
        EXPECT_EQ(r.error, c.message);
    }
}

TEST(PolyrayReader, BoundsTheNumberOfLights) {
    std::string text;
    for (std::size_t i = 0; i < max_lights; ++i) text += "light <1, 1, 1>, <0, 0, 0>\n";
    // Exactly the maximum is still accepted; one more, added next, is refused.
    EXPECT_TRUE(read_scene(text + view_and_object, "scene.pi").ok());
    text += "light <1, 1, 1>, <0, 0, 0>\n";
    EXPECT_EQ(read_scene(text, "scene.pi").error, "scene.pi:1001: more than 1000 lights");
}

}  // namespace
}  // namespace polyray
