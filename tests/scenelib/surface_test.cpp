// What every format's surface has in common: the generated names, the
// Phong exponent, and a name that cannot be made.  Each format's text of a
// surface is in its own file (formats/<name>_test.cpp).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/format_cases.h"
#include "support/memory_stream.h"
#include "support/mesh_text.h"

using scenelib::SceneFormat;
using scenelib::Vec4;
using Writer = scenelib::SceneDispatcher;
using scenetest::address_sanitizer;
using scenetest::writer_text;

namespace {

struct Surface {
    Vec4 color;
    double ambient, diffuse, reflection, specular, highlight_angle, transmission, ior;
};

// Every optional line on, and every one off.
const Surface full = {{1, 0.5, 0.25, 9}, 0.1, 0.6, 0.3, 0.4, 5, 0.5, 1.33};
const Surface bare = {{1, 0.5, 0.25, 9}, 0.1, 0.6, 0, 0, 0, 0, 1};

const char* write_surface(Writer& w, const Surface& s) {
    return w.surface(s.color, s.ambient, s.diffuse, s.reflection, s.specular, s.highlight_angle,
                     s.transmission, s.ior);
}

// The text of one surface with the counter at 42 beforehand.
std::string surface_text(SceneFormat format, const Surface& s) {
    return writer_text(format, [&](Writer& w) { write_surface(w, s); });
}

// A writer of its own on a context of its own, its stream in memory.
class OwnWriter {
public:
    explicit OwnWriter(std::uint64_t counter, SceneFormat format = SceneFormat::polyray)
        : context_{memory_.get(), nullptr, counter, static_cast<std::int16_t>(format), 4, 4},
          writer_(context_, Writer::Names::kept) {}
    OwnWriter(const OwnWriter&) = delete;
    OwnWriter& operator=(const OwnWriter&) = delete;

    scenelib::OutputContext& context() { return context_; }
    // The current surface name after the call.
    const char* surface(const Surface& s) {
        writer_.run([&](Writer& w) { write_surface(w, s); },
                    [](const scenelib::Failure& f) { ADD_FAILURE() << f.message(); });
        return context_.surface_name;
    }
    std::string text() { return memory_.text(); }

private:
    scenetest::MemoryStream memory_;
    scenelib::OutputContext context_;
    Writer writer_;
};

// A name set by the caller is replaced in every format: by the generated
// one, which takes the counter's number, where the format names surfaces,
// and by none elsewhere; an unknown code writes nothing.
TEST(WriteSurface, TheCallersNameGivesWayToTheGeneratedOneOrToNone) {
    std::vector<int> codes = {scenetest::first_unknown_code(), -1};
    for (int code = 0; code < scenelib::format_count(); ++code) codes.push_back(code);
    for (int code : codes) {
        const scenelib::Format* format = scenelib::find_format(code);
        const bool named = format != nullptr && format->has(scenelib::native::named_surfaces);
        SCOPED_TRACE(format != nullptr ? format->name() : std::to_string(code).c_str());
        for (const Surface* s : {&full, &bare}) {
            OwnWriter own(42, static_cast<SceneFormat>(code));
            own.context().surface_name = "caller";
            const char* name = own.surface(*s);
            if (named) {
                ASSERT_NE(name, nullptr);
                EXPECT_STREQ(name, "txt042");
                EXPECT_EQ(own.context().surface_counter, 43u);
            } else {
                EXPECT_EQ(name, nullptr);
                EXPECT_EQ(own.context().surface_counter, 42u);
            }
            if (format == nullptr) {
                EXPECT_EQ(own.text(), "");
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
    // Polyray takes the angle itself (formats/polyray_test.cpp).
}

TEST(WriteSurface, TheAnimationsSurfacesAreTheFirstTwoNames) {
    OwnWriter own(0);
    const Vec4 floor = {1.0, 0.75, 0.33, 0};
    const Vec4 object = {1.0, 0.5, 0.8, 0};
    EXPECT_STREQ(own.surface({floor, 0.2, 0.8, 0.0, 0.0, 0.0, 0.0, 1.0}), "txt000");
    EXPECT_STREQ(own.surface({object, 0.2, 0.7, 0.0, 0.3, 5.0, 0.0, 1.0}), "txt001");
    EXPECT_EQ(own.text(),
              "define txt000\ntexture {\n   surface {\n      ambient <1, 0.75, 0.33>, 0.2\n"
              "      diffuse <1, 0.75, 0.33>, 0.8\n      }\n   }\n"
              "define txt001\ntexture {\n   surface {\n      ambient <1, 0.5, 0.8>, 0.2\n"
              "      diffuse <1, 0.5, 0.8>, 0.7\n      specular white, 0.3\n"
              "      microfacet Phong 5\n      }\n   }\n");
}

// The name each call leaves current, with the counter starting at start.
std::vector<std::string> names_written(std::uint64_t start,
                                       const std::vector<SceneFormat>& formats) {
    OwnWriter own(start);
    std::vector<std::string> names;
    for (SceneFormat format : formats) {
        own.context().format = static_cast<std::int16_t>(format);
        const char* name = own.surface(bare);
        names.push_back(name != nullptr ? name : "(none)");
    }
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

// The module-wide functions hand out the names a writer keeps: a later
// name never moves an earlier one.
TEST(WriteSurface, EarlierNamesOutliveLaterOnes) {
    OwnWriter own(7);
    const char* first = own.surface(bare);
    for (int i = 0; i < 5000; ++i) own.surface(bare);
    EXPECT_STREQ(first, "txt007");
    EXPECT_STREQ(own.context().surface_name, "txt5007");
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

// The module-wide counter runs on from whatever the program has written
// before: the first generated name of text ("txt1234") and its number.
struct GeneratedName {
    std::string name;
    unsigned long long number = 0;
};
GeneratedName first_generated_name(const std::string& text) {
    GeneratedName first;
    const std::size_t at = text.find("txt");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no generated name in " << text;
        return first;
    }
    const std::size_t end = text.find_first_not_of("0123456789", at + 3);
    first.name = text.substr(at, end - at);
    first.number = std::stoull(first.name.substr(3));
    return first;
}

TEST(WriteSurface, NameThatCannotBeAllocatedEndsTheRun) {
    if (address_sanitizer) GTEST_SKIP() << "AddressSanitizer ends the process when memory runs out";
    const scenetest::ChildResult result = scenetest::run_in_child([] {
        scenelib::set_output_format(SceneFormat::rayshade);
        scenelib::write_surface(&bare.color, 0.1, 0.6, 0, 0, 0, 0, 1);
        exhaust_memory();
        scenelib::write_surface(&full.color, 0.1, 0.6, 0, 0, 0, 0, 1);
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    // Nothing of the second surface before the message, which carries the
    // counter that was not advanced.
    const GeneratedName first = first_generated_name(result.stream_text);
    const std::string message =
        "Failed to allocate texture name " + std::to_string(first.number + 1) + "\n";
    EXPECT_EQ(result.stream_text, "surface " + first.name +
                                      "\n   ambient 0.1 0.05 0.025\n   diffuse 0.6 0.3 0.15\n" +
                                      message);
    EXPECT_EQ(result.stderr_text, message);
}

TEST(WriteSurface, AllocationMessageGoesOnceWhenTheStreamIsStandardError) {
    if (address_sanitizer) GTEST_SKIP() << "AddressSanitizer ends the process when memory runs out";
    const scenetest::ChildResult result = scenetest::run_in_child([] {
        scenelib::set_output_stream(stderr);
        scenelib::set_output_format(SceneFormat::povray1);
        scenelib::write_surface(&bare.color, 0.1, 0.6, 0, 0, 0, 0, 1);
        exhaust_memory();
        scenelib::write_surface(&bare.color, 0.1, 0.6, 0, 0, 0, 0, 1);
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.stream_text, "");
    const GeneratedName first = first_generated_name(result.stderr_text);
    EXPECT_EQ(result.stderr_text,
              "#declare " + first.name +
                  " = texture {\n   color red 1 green 0.5 blue 0.25\n   ambient 0.1\n"
                  "   diffuse 0.6\n   }\nFailed to allocate texture name " +
                  std::to_string(first.number + 1) + "\n");
}

}  // namespace
