// The table of formats: each code's name, the names read back, and the
// codes the table does not know.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "scenelib/scenelib.h"

namespace {

using scenelib::SceneFormat;

struct Named {
    SceneFormat format;
    const char* name;
};

// The rows are written out by hand, so a renamed or reordered format in the library shows here
// instead of being followed silently.
const Named named_formats[] = {
    {SceneFormat::none, "none"},         {SceneFormat::nff, "nff"},
    {SceneFormat::povray1, "povray1"},   {SceneFormat::polyray, "polyray"},
    {SceneFormat::vivid, "vivid"},       {SceneFormat::qrt, "qrt"},
    {SceneFormat::rayshade, "rayshade"}, {SceneFormat::povray2, "povray2"},
    {SceneFormat::pbrt, "pbrt"},         {SceneFormat::x3d, "x3d"},
};

TEST(FormatTable, EachCodeHasItsNameAndTheNameItsCode) {
    for (const Named& f : named_formats) {
        SCOPED_TRACE(f.name);
        EXPECT_STREQ(scenelib::format_name(f.format), f.name);
        // Nine of the ten rows expect something other than this starting value, so a lookup that
        // succeeded without storing its result would be noticed.
        SceneFormat read = SceneFormat::none;
        EXPECT_TRUE(scenelib::format_from_name(f.name, &read));
        EXPECT_EQ(read, f.format);
    }
}

TEST(FormatTable, EveryKnownCodeRoundTripsAndTheCodesAreContiguous) {
    const int count = scenelib::format_count();
    // The quotient is the row count, 10. A larger count passes, so a format added to the library
    // needs no edit here, and the loop below covers it.
    EXPECT_GE(count, static_cast<int>(sizeof named_formats / sizeof named_formats[0]));
    for (int code = 0; code < count; ++code) {
        const auto format = static_cast<SceneFormat>(code);
        const char* name = scenelib::format_name(format);
        // A null name ends the test here, before it reaches the lookup and the failure messages.
        ASSERT_NE(name, nullptr) << code;
        SceneFormat read = SceneFormat::none;
        EXPECT_TRUE(scenelib::format_from_name(name, &read)) << name;
        EXPECT_EQ(read, format) << name;
    }
}

TEST(FormatTable, UnknownCodesHaveNoName) {
    const int count = scenelib::format_count();
    // The two codes just past the end, one just before the start, and both limits of a 16-bit
    // code.
    for (int code : {count, count + 1, -1, -32768, 32767}) {
        EXPECT_EQ(scenelib::format_name(static_cast<SceneFormat>(static_cast<std::int16_t>(code))),
                  nullptr)
            << code;
    }
}

TEST(FormatTable, UnknownNamesLeaveTheFormatAlone) {
    // Matching is exact: a change of case, a missing or different digit, and a stray space or
    // newline each make a name unknown.
    for (const char* name : {"NFF", "", "povray", "povray3", "nff ", " nff", "none\n"}) {
        // Starting from qrt rather than none exposes a lookup that resets its output on failure.
        SceneFormat read = SceneFormat::qrt;
        EXPECT_FALSE(scenelib::format_from_name(name, &read)) << '"' << name << '"';
        EXPECT_EQ(read, SceneFormat::qrt);
    }
    SceneFormat read = SceneFormat::qrt;
    EXPECT_FALSE(scenelib::format_from_name(nullptr, &read));
    EXPECT_EQ(read, SceneFormat::qrt);
}

}  // namespace
