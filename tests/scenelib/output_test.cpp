/*
 * Checks the text the scene functions write and the module-wide settings that steer it. Number
 * formatting is compared with the C library's printf, and whole scenes are captured as strings and
 * compared with one another or with fixed text. The settings outlive the call that makes them, so
 * a test that changes the mesh resolution puts it back to 4 by 4, and the one that passes a local
 * array as surface name ends by clearing it.
 */
#include "scenelib/internal/output.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include "scenelib/internal/module_wide_state.h"
#include "support/scene_capture.h"

using scenelib::FragmentArg;
using scenelib::SceneFormat;
using scenelib::Vec4;

namespace {

std::string formatted(const char* format, double value) {
    const FragmentArg arg(value);
    std::string out;
    scenelib::format_append(out, format, &arg, 1);
    return out;
}

// The longest "%g" text, such as -1.79769e+308, has 13 characters, so 64 bytes leave ample room.
// snprintf follows the current locale, which the locale test below relies on to see a decimal
// comma.
std::string printf_g(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The numbers are formatted without printf; they must still read exactly
// as the C library's "%g" writes them in the C locale.
TEST(OutputPath, RealsReadAsPrintfG) {
    const double inf = std::numeric_limits<double>::infinity();
    const double specials[] = {0.0,
                               -0.0,
                               1.0,
                               -1.0,
                               0.5,
                               1e-4,
                               9.99999e-5,
                               1e-5,
                               123456,
                               999999.5,
                               1e6,
                               1234567,
                               1e-300,
                               4.9e-324,
                               1e308,
                               0.57735026918962584,
                               84.49747468305833,
                               6.123233995736766e-17,
                               inf,
                               -inf,
                               std::nan(""),
                               -std::nan("")};
    for (double value : specials) EXPECT_EQ(formatted("%g", value), printf_g("%g", value)) << value;

    std::mt19937_64 bits(2026);
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t pattern = bits();
        double value;
        // The raw bits may give any double, NaN included. Even rounds replace it: the shift leaves
        // 53 bits, dividing by 2^53 and taking off 0.5 gives -0.5 up to 0.5, and an exponent from
        // -20 to 19 keeps the magnitude within 262144.
        std::memcpy(&value, &pattern, sizeof value);
        // Half of them near the scale of scene coordinates.
        if (i % 2 == 0)
            value = std::ldexp(static_cast<double>(pattern >> 11) / 9007199254740992.0 - 0.5,
                               int(pattern % 40) - 20);
        ASSERT_EQ(formatted("%g", value), printf_g("%g", value)) << pattern;
    }
}

TEST(OutputPath, WidthPrecisionAndIntegers) {
    const FragmentArg args[] = {FragmentArg(7), FragmentArg(-42), FragmentArg(1234),
                                FragmentArg("txt"), FragmentArg(3.14159265)};
    std::string out;
    // 1234 is wider than its field of 3 and stays whole, while 3.14 is padded with six spaces to a
    // width of 10. "%%" takes no argument, so five arguments serve five conversions.
    scenelib::format_append(out, "[%03d|%d|%03d|%s|%10.3g|100%%]", args, 5);
    EXPECT_EQ(out, "[007|-42|1234|txt|      3.14|100%]");
}

// Scene text must not follow the host program's locale: a decimal comma
// is read by no renderer.
TEST(OutputPath, SceneTextIgnoresADecimalCommaLocale) {
    const auto write_scene = [] {
        return scenetest::scene_text(SceneFormat::polyray, [] {
            const Vec4 triangle[3] = {
                {0.5, -1.25, 1e-7, 1}, {1234567.0, 2, 3, 1}, {0, 0.1, 0.2, 1}};
            const Vec4 normals[3] = {{0.6, 0, 0.8, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
            const Vec4 centre{0.25, 0, 0, 1};
            scenelib::write_polygon(3, triangle);
            scenelib::write_patch(3, triangle, normals);
            scenelib::set_mesh_resolution(1, 1);
            scenelib::write_superquadric(&centre, 1.5, 1.5, 1.5, 0.3, 2.7);
            scenelib::set_mesh_resolution(4, 4);
        });
    };
    const std::string in_c_locale = write_scene();

    // setlocale returns a pointer whose text a later call may overwrite, so the name is copied
    // before the locale changes.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the locale de_DE.UTF-8 is needed: localedef -i de_DE -f UTF-8 de_DE.UTF-8";
    ASSERT_EQ(printf_g("%g", 0.5), "0,5");  // the locale is really in force
    const std::string in_german_locale = write_scene();
    std::setlocale(LC_ALL, saved.c_str());

    EXPECT_EQ(in_german_locale, in_c_locale);
    // "polygon 3" has nine characters, so the comma nine past its start is the one after the
    // vertex count. Finding it as the first comma of the text shows that none comes before it.
    EXPECT_EQ(in_c_locale.find(','), in_c_locale.find("polygon 3,") + 9);
    EXPECT_NE(in_c_locale.find("<0.5, -1.25, 1e-07>"), std::string::npos);
}

TEST(OutputContext, NullStreamSelectsStandardOutputAndLeavesTheFileAlone) {
    std::FILE* file = std::tmpfile();
    scenelib::set_output_stream(file);
    scenelib::set_output_stream(nullptr);
    EXPECT_EQ(scenelib::output_stream(), stdout);
    EXPECT_EQ(scenetest::read_all(file), "");
    std::fclose(file);
}

// The resolution the meshes are written at: a cone's band has 4 u
// patches, a sphere 12 u v.
std::pair<std::size_t, std::size_t> resolution_written() {
    const Vec4 ball{0, 0, 0, 1}, base{0, 0, 0, 1}, apex{0, 0, 1, 1};
    const auto patches = [](const std::function<void()>& write) {
        const std::string text = scenetest::scene_text(SceneFormat::nff, write);
        std::size_t n = 0;
        for (std::size_t at = text.find("pp 3\n"); at != std::string::npos;
             at = text.find("pp 3\n", at + 1))
            ++n;
        return n;
    };
    // With u 3 and v 2 the cone gives 12 patches, and 12 / 4 is 3. The sphere gives 72, so 72 / 12
    // = 6 is u times v, and 6 / 3 = 2 is v.
    const std::size_t u = patches([&] { scenelib::write_cone_mesh(&base, &apex); }) / 4;
    const std::size_t uv = patches([&] { scenelib::write_sphere_mesh(&ball); }) / 12;
    return {u, u != 0 ? uv / u : 0};
}

TEST(OutputContext, ResolutionChangesOnlyWhenBothArePositive) {
    scenelib::set_mesh_resolution(3, 2);
    // A bad value on either side must leave both as they were: 0 by 5 may not slip in the 5.
    for (auto [u, v] : {std::pair{0, 5}, {5, 0}, {-1, -1}, {-32768, 7}}) {
        scenelib::set_mesh_resolution(static_cast<std::int16_t>(u), static_cast<std::int16_t>(v));
        EXPECT_EQ(resolution_written(), (std::pair<std::size_t, std::size_t>{3, 2}))
            << u << " by " << v;
    }
    scenelib::set_mesh_resolution(1, 1);
    EXPECT_EQ(resolution_written(), (std::pair<std::size_t, std::size_t>{1, 1}));
    scenelib::set_mesh_resolution(4, 4);
}

TEST(OutputContext, SurfaceNameIsUsedByPointer) {
    char name[] = "wood";
    const Vec4 triangle[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    scenetest::SceneCapture capture;
    scenelib::set_output_format(SceneFormat::polyray);
    scenelib::set_surface_name(name);
    scenelib::write_polygon(3, triangle);
    // Both names have four letters, so the terminator at the end of the array stays in place. The
    // text is read through the caller's pointer at each write, so the array must live until
    // another name or null is set.
    std::memcpy(name, "iron", 4);
    scenelib::write_polygon(3, triangle);
    scenelib::set_surface_name(nullptr);
    scenelib::write_polygon(3, triangle);
    EXPECT_EQ(capture.text(),
              "object { polygon 3, <0, 0, 0>,  <1, 0, 0>,  <0, 1, 0> wood }\n"
              "object { polygon 3, <0, 0, 0>,  <1, 0, 0>,  <0, 1, 0> iron }\n"
              "object { polygon 3, <0, 0, 0>,  <1, 0, 0>,  <0, 1, 0> }\n");
}

TEST(OutputContext, RawCodesAndTheEnumeratorSelectTheSameFormat) {
    const Vec4 triangle[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    scenetest::SceneCapture capture;
    // The std::int16_t argument selects the overload for raw codes, where 3 is polyray. take()
    // empties the capture, so the text compared at the end is the second polygon's alone.
    scenelib::set_output_format(std::int16_t{3});
    scenelib::write_polygon(3, triangle);
    const std::string by_code = capture.take();
    scenelib::set_output_format(SceneFormat::polyray);
    scenelib::write_polygon(3, triangle);
    EXPECT_EQ(capture.text(), by_code);
}

}  // namespace
