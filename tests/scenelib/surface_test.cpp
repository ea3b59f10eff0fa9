#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "scenelib/output.h"
#include "support/mesh_text.h"
#include "support/scene_capture.h"

using scenelib::output_context;
using scenelib::SceneFormat;
using scenelib::Vec4;
using scenetest::address_sanitizer;
using scenetest::scene_text;

namespace {

struct Surface {
    Vec4 color;
    double ambient, diffuse, reflection, specular, highlight_angle, transmission, ior;
};

// Every optional line on, and every one off.
const Surface full = {{1, 0.5, 0.25, 9}, 0.1, 0.6, 0.3, 0.4, 5, 0.5, 1.33};
const Surface bare = {{1, 0.5, 0.25, 9}, 0.1, 0.6, 0, 0, 0, 0, 1};

// The text of one surface, with the counter at 42 beforehand, and in *name
// the current surface name it leaves.
std::string surface_text(SceneFormat format, const Surface& s, const char** name = nullptr) {
    output_context.surface_counter = 42;
    return scene_text(format, [&] {
        scenelib::write_surface(&s.color, s.ambient, s.diffuse, s.reflection, s.specular,
                                s.highlight_angle, s.transmission, s.ior);
        if (name != nullptr) *name = output_context.surface_name;
    });
}

struct FormatCase {
    SceneFormat format;
    const char* name;  // left current, or null
    const char* full;
    const char* bare;
};

const FormatCase format_cases[] = {
    {SceneFormat::none, nullptr, "", ""},
    {static_cast<SceneFormat>(scenetest::first_unknown_code()), nullptr, "", ""},
    {static_cast<SceneFormat>(-1), nullptr, "", ""},
    {SceneFormat::nff, nullptr, "f 1 0.5 0.25 0.6 0.3 45.2776 0.5 1.33\n",
     "f 1 0.5 0.25 0.6 0 100000 0 1\n"},
    {SceneFormat::povray1, "txt042",
     "#declare txt042 = texture {\n"
     "   color red 1 green 0.5 blue 0.25 alpha 1.0\n"
     "   ambient 0.1\n"
     "   diffuse 0.6\n"
     "   phong 0.4 phong_size 45.2776\n"
     "   reflection 0.3\n"
     "   refraction 0.5 ior 1.33\n"
     "   }\n",
     "#declare txt042 = texture {\n"
     "   color red 1 green 0.5 blue 0.25\n"
     "   ambient 0.1\n"
     "   diffuse 0.6\n"
     "   }\n"},
    {SceneFormat::povray2, "txt042",
     "#declare txt042 = texture {\n"
     "   pigment {\n"
     "   color red 1 green 0.5 blue 0.25 alpha 1.0\n"
     "   }\n"
     "   finish {\n"
     "   ambient 0.1\n"
     "   diffuse 0.6\n"
     "   phong 0.4 phong_size 45.2776\n"
     "   reflection 0.3\n"
     "   refraction 0.5 ior 1.33\n"
     "   }\n"
     "   }\n",
     "#declare txt042 = texture {\n"
     "   pigment {\n"
     "   color red 1 green 0.5 blue 0.25\n"
     "   }\n"
     "   finish {\n"
     "   ambient 0.1\n"
     "   diffuse 0.6\n"
     "   }\n"
     "   }\n"},
    {SceneFormat::polyray, "txt042",
     "define txt042\n"
     "texture {\n"
     "   surface {\n"
     "      ambient <1, 0.5, 0.25>, 0.1\n"
     "      diffuse <1, 0.5, 0.25>, 0.6\n"
     "      specular white, 0.4\n"
     "      microfacet Phong 5\n"
     "      reflection white, 0.3\n"
     "      transmission white, 0.5, 1.33\n"
     "      }\n"
     "   }\n",
     "define txt042\n"
     "texture {\n"
     "   surface {\n"
     "      ambient <1, 0.5, 0.25>, 0.1\n"
     "      diffuse <1, 0.5, 0.25>, 0.6\n"
     "      }\n"
     "   }\n"},
    {SceneFormat::vivid, nullptr,
     "surface = {\n"
     "   ambient = 0.1 0.05 0.025;\n"
     "   diffuse = 0.6 0.3 0.15;\n"
     "   shine = 45.2776 0.4 0.4 0.4;\n"
     "   specular = 0.3 0.3 0.3;\n"
     "   transparent = 0.5 0.25 0.125;\n"
     "   ior = 1.33;\n"
     "   }\n",
     "surface = {\n"
     "   ambient = 0.1 0.05 0.025;\n"
     "   diffuse = 0.6 0.3 0.15;\n"
     "   }\n"},
    {SceneFormat::qrt, nullptr,
     "DEFAULT (\n"
     "   amb = (0.1,0.05,0.025),\n"
     "   diff = (0.6,0.3,0.15),\n"
     "   reflect = 0.4, sreflect = 45.2776,\n"
     "   mirror = (0.3,0.15,0.075),\n"
     "   trans = (0.5,0.25,0.125), index = 1.33,\n"
     "   dither = 0 )\n",
     "DEFAULT (\n"
     "   amb = (0.1,0.05,0.025),\n"
     "   diff = (0.6,0.3,0.15),\n"
     "   reflect = 0, sreflect = 100000,\n"
     "   mirror = (0,0,0),\n"
     "   trans = (0,0,0), index = 1,\n"
     "   dither = 0 )\n"},
    {SceneFormat::rayshade, "txt042",
     "surface txt042\n"
     "   ambient 0.1 0.05 0.025\n"
     "   diffuse 0.6 0.3 0.15\n"
     "   specular 0.4 0.4 0.4\n"
     "   specpow 45.2776\n"
     "   reflect 0.3\n"
     "   transp 0.5 index 1.33\n",
     "surface txt042\n"
     "   ambient 0.1 0.05 0.025\n"
     "   diffuse 0.6 0.3 0.15\n"},
};

TEST(WriteSurface, EveryFormatWithAndWithoutTheOptionalLines) {
    for (const FormatCase& c : format_cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        for (const Surface* s : {&full, &bare}) {
            // A name set by the caller is replaced in every case.
            scenelib::set_surface_name("caller");
            const char* name = "unset";
            EXPECT_EQ(surface_text(c.format, *s, &name), s == &full ? c.full : c.bare);
            if (c.name == nullptr) {
                EXPECT_EQ(name, nullptr);
                EXPECT_EQ(output_context.surface_counter, 42u);
            } else {
                ASSERT_NE(name, nullptr);
                EXPECT_STREQ(name, c.name);
                EXPECT_EQ(output_context.surface_counter, 43u);
            }
        }
    }
}

TEST(WriteSurface, PhongExponentFromTheHighlightAngle) {
    const struct {
        double angle;
        const char* exponent;
    } cases[] = {{0, "100000"},      {-0.0, "100000"}, {-10, "100000"}, {5, "45.2776"}, {30, "1"},
                 {44.9, "0.122515"}, {45, "1e-06"},    {60, "1e-06"},   {360, "1e-06"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        Surface s = bare;
        s.highlight_angle = c.angle;
        s.specular = 0.5;
        EXPECT_EQ(surface_text(SceneFormat::nff, s),
                  std::string("f 1 0.5 0.25 0.6 0 ") + c.exponent + " 0 1\n");
        EXPECT_EQ(surface_text(SceneFormat::rayshade, s),
                  std::string("surface txt042\n   ambient 0.1 0.05 0.025\n   diffuse 0.6 0.3 0.15\n"
                              "   specular 0.5 0.5 0.5\n   specpow ") +
                      c.exponent + "\n");
    }
    // Polyray takes the angle itself.
    Surface wide = bare;
    wide.highlight_angle = 60;
    wide.specular = 0.5;
    EXPECT_EQ(surface_text(SceneFormat::polyray, wide),
              "define txt042\ntexture {\n   surface {\n      ambient <1, 0.5, 0.25>, 0.1\n"
              "      diffuse <1, 0.5, 0.25>, 0.6\n      specular white, 0.5\n"
              "      microfacet Phong 60\n      }\n   }\n");
}

TEST(WriteSurface, NegativeCoefficientsAndNegativeZeros) {
    // A negative transmission is no transparency for the colour but still
    // refracts; negative zeros leave the optional lines out.
    Surface s = bare;
    s.transmission = -0.5;
    s.specular = -0.0;
    s.reflection = -0.0;
    EXPECT_EQ(surface_text(SceneFormat::povray1, s),
              "#declare txt042 = texture {\n   color red 1 green 0.5 blue 0.25\n   ambient 0.1\n"
              "   diffuse 0.6\n   refraction -0.5 ior 1\n   }\n");
    s.transmission = -0.0;
    EXPECT_EQ(surface_text(SceneFormat::vivid, s),
              "surface = {\n   ambient = 0.1 0.05 0.025;\n   diffuse = 0.6 0.3 0.15;\n   }\n");
}

TEST(WriteSurface, DriverSurfacesAreTheFirstTwoNames) {
    scenetest::SceneCapture capture;
    scenelib::set_output_format(SceneFormat::polyray);
    output_context.surface_counter = 0;
    const Vec4 floor = {1.0, 0.75, 0.33, 0};
    const Vec4 object = {1.0, 0.5, 0.8, 0};
    scenelib::write_surface(&floor, 0.2, 0.8, 0.0, 0.0, 0.0, 0.0, 1.0);
    EXPECT_STREQ(output_context.surface_name, "txt000");
    scenelib::write_surface(&object, 0.2, 0.7, 0.0, 0.3, 5.0, 0.0, 1.0);
    EXPECT_STREQ(output_context.surface_name, "txt001");
    EXPECT_EQ(capture.text(),
              "define txt000\ntexture {\n   surface {\n      ambient <1, 0.75, 0.33>, 0.2\n"
              "      diffuse <1, 0.75, 0.33>, 0.8\n      }\n   }\n"
              "define txt001\ntexture {\n   surface {\n      ambient <1, 0.5, 0.8>, 0.2\n"
              "      diffuse <1, 0.5, 0.8>, 0.7\n      specular white, 0.3\n"
              "      microfacet Phong 5\n      }\n   }\n");
    scenelib::set_surface_name(nullptr);
}

// The name each call leaves current, with the counter starting at start.
std::vector<std::string> names_written(std::uint64_t start,
                                       const std::vector<SceneFormat>& formats) {
    scenetest::SceneCapture capture;
    output_context.surface_counter = start;
    std::vector<std::string> names;
    for (SceneFormat format : formats) {
        scenelib::set_output_format(format);
        scenelib::write_surface(&bare.color, 0.1, 0.6, 0, 0, 0, 0, 1);
        names.push_back(output_context.surface_name ? output_context.surface_name : "(none)");
    }
    scenelib::set_surface_name(nullptr);
    return names;
}

TEST(WriteSurface, OnlyNamedFormatsTakeANumber) {
    EXPECT_EQ(names_written(0, {SceneFormat::povray1, SceneFormat::povray2, SceneFormat::qrt,
                                SceneFormat::polyray, SceneFormat::nff, SceneFormat::rayshade,
                                SceneFormat::vivid, SceneFormat::none, SceneFormat::povray1}),
              (std::vector<std::string>{"txt000", "txt001", "(none)", "txt002", "(none)", "txt003",
                                        "(none)", "(none)", "txt004"}));
}

TEST(WriteSurface, NamesStayUniquePastNineHundredNinetyNine) {
    std::vector<SceneFormat> formats(14, SceneFormat::rayshade);
    EXPECT_EQ(names_written(998, formats),
              (std::vector<std::string>{"txt998", "txt999", "txt1000", "txt1001", "txt1002",
                                        "txt1003", "txt1004", "txt1005", "txt1006", "txt1007",
                                        "txt1008", "txt1009", "txt1010", "txt1011"}));
    EXPECT_EQ(names_written(100, {SceneFormat::polyray}), std::vector<std::string>{"txt100"});
    // A counter far beyond 16 bits still gives every digit.
    EXPECT_EQ(names_written(4294967296ull, {SceneFormat::povray2}),
              std::vector<std::string>{"txt4294967296"});
}

TEST(WriteSurface, EarlierNamesOutliveLaterOnes) {
    scenetest::SceneCapture capture;
    scenelib::set_output_format(SceneFormat::polyray);
    output_context.surface_counter = 7;
    scenelib::write_surface(&bare.color, 0.1, 0.6, 0, 0, 0, 0, 1);
    const char* first = output_context.surface_name;
    for (int i = 0; i < 5000; ++i) scenelib::write_surface(&bare.color, 0.1, 0.6, 0, 0, 0, 0, 1);
    EXPECT_STREQ(first, "txt007");
    EXPECT_STREQ(output_context.surface_name, "txt5007");
    scenelib::set_surface_name(nullptr);
}

// Where exhaust_memory keeps what it takes, so that no allocation is
// optimised away.
void* volatile taken;

// Takes every byte a tight address-space limit leaves, in sizes down to the
// smallest, so that the next allocation of any size fails.
void exhaust_memory() {
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    rlimit limit;
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (16u << 20);
    setrlimit(RLIMIT_AS, &limit);
    const auto take_all = [](std::size_t size) {
        while ((taken = std::malloc(size)) != nullptr) {
        }
    };
    for (std::size_t size = std::size_t{1} << 20; size > 64; size /= 2) take_all(size);
    // Every small size, so that no cached chunk of a list node's size is left.
    for (std::size_t size = 64; size > 0; --size) take_all(size);
}

TEST(WriteSurface, NameThatCannotBeAllocatedEndsTheRun) {
    if (address_sanitizer) GTEST_SKIP() << "AddressSanitizer ends the process when memory runs out";
    const scenetest::ChildResult result = scenetest::run_in_child([] {
        scenelib::set_output_format(SceneFormat::rayshade);
        output_context.surface_counter = 1234;
        scenelib::write_surface(&bare.color, 0.1, 0.6, 0, 0, 0, 0, 1);
        exhaust_memory();
        scenelib::write_surface(&full.color, 0.1, 0.6, 0, 0, 0, 0, 1);
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    // Nothing of the second surface before the message, which carries the
    // counter that was not advanced.
    EXPECT_EQ(result.stream_text,
              "surface txt1234\n   ambient 0.1 0.05 0.025\n   diffuse 0.6 0.3 0.15\n"
              "Failed to allocate texture name 1235\n");
    EXPECT_EQ(result.stderr_text, "Failed to allocate texture name 1235\n");
}

TEST(WriteSurface, AllocationMessageGoesOnceWhenTheStreamIsStandardError) {
    if (address_sanitizer) GTEST_SKIP() << "AddressSanitizer ends the process when memory runs out";
    const scenetest::ChildResult result = scenetest::run_in_child([] {
        scenelib::set_output_stream(stderr);
        scenelib::set_output_format(SceneFormat::povray1);
        output_context.surface_counter = 5;
        scenelib::write_surface(&bare.color, 0.1, 0.6, 0, 0, 0, 0, 1);
        exhaust_memory();
        scenelib::write_surface(&bare.color, 0.1, 0.6, 0, 0, 0, 0, 1);
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.stream_text, "");
    EXPECT_EQ(result.stderr_text,
              "#declare txt005 = texture {\n   color red 1 green 0.5 blue 0.25\n   ambient 0.1\n"
              "   diffuse 0.6\n   }\nFailed to allocate texture name 6\n");
}

}  // namespace
