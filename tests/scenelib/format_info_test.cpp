// What each format says of its file: its extension, its frame against
// POV-Ray's, its encoding; and the README's table of formats, which states
// the same facts for readers.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "scenelib/scenelib.h"

namespace {

using scenelib::FormatInfo;
using scenelib::SceneFormat;

struct Facts {
    SceneFormat code;
    const char* name;
    const char* extension;
    bool right_handed, mirrored, binary;
};

// The facts the gallery and the readers hold the pictures against.
const Facts expected[] = {
    {SceneFormat::none, "none", "", false, false, false},
    // Right-handed, but Tachyon, its reader, takes its camera left-handed.
    {SceneFormat::nff, "nff", ".nff", true, false, false},
    {SceneFormat::povray1, "povray1", ".pov", false, false, false},
    {SceneFormat::polyray, "polyray", ".pi", false, false, false},
    {SceneFormat::vivid, "vivid", ".v", true, true, false},
    {SceneFormat::qrt, "qrt", ".qrt", true, true, false},
    {SceneFormat::rayshade, "rayshade", ".ray", true, true, false},
    {SceneFormat::povray2, "povray2", ".pov", false, false, false},
    {SceneFormat::pbrt, "pbrt", ".pbrt", false, false, false},
    // Right-handed, the caller's coordinates mirrored into the file's frame.
    {SceneFormat::x3d, "x3d", ".x3dv", true, false, false},
    {SceneFormat::glb, "glb", ".glb", true, false, true},
    {SceneFormat::obj, "obj", ".obj", true, false, false},
    {SceneFormat::ply, "ply", ".ply", true, false, true},
    {SceneFormat::stl, "stl", ".stl", true, false, true},
    {SceneFormat::threemf, "3mf", ".3mf", true, false, true},
};

void expect_facts(const FormatInfo& info, const Facts& facts) {
    EXPECT_EQ(info.code, facts.code);
    EXPECT_STREQ(info.name, facts.name);
    EXPECT_STREQ(info.extension, facts.extension);
    EXPECT_EQ(info.right_handed, facts.right_handed);
    EXPECT_EQ(info.mirrored, facts.mirrored);
    EXPECT_EQ(info.binary, facts.binary);
}

TEST(FormatInfo, EachFormatDescribesItsFile) {
    const std::vector<FormatInfo> all = scenelib::all_formats();
    ASSERT_EQ(all.size(), std::size(expected));
    ASSERT_EQ(static_cast<int>(all.size()), scenelib::format_count());
    for (std::size_t k = 0; k < all.size(); ++k) {
        SCOPED_TRACE(expected[k].name);
        expect_facts(all[k], expected[k]);
        const std::optional<FormatInfo> one = scenelib::format_info(expected[k].code);
        ASSERT_TRUE(one.has_value());
        expect_facts(*one, expected[k]);
        EXPECT_EQ(scenelib::format_writes_text(expected[k].code), !expected[k].binary);
        // A mirrored picture comes only from a right-handed frame.
        EXPECT_TRUE(!all[k].mirrored || all[k].right_handed);
    }
}

TEST(FormatInfo, AnUnknownCodeHasNone) {
    EXPECT_FALSE(scenelib::format_info(static_cast<SceneFormat>(-1)).has_value());
    EXPECT_FALSE(
        scenelib::format_info(static_cast<SceneFormat>(scenelib::format_count())).has_value());
}

// The cells of a row of a Markdown table, trimmed.
std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> found;
    std::string cell;
    std::istringstream in(row.substr(1));
    while (std::getline(in, cell, '|')) {
        const auto first = cell.find_first_not_of(' ');
        const auto last = cell.find_last_not_of(' ');
        found.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    return found;
}

bool starts_with(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each format's row of the README's table of formats: its extension
// after its name, its handedness first in that column and whether its
// readers show the mirror image, and "bytes, not text" where it is.
TEST(FormatInfo, TheReadmeTableStatesEachFormatsFacts) {
    std::ifstream readme(SCENELIB_README);
    ASSERT_TRUE(readme) << "cannot read " << SCENELIB_README;
    std::vector<std::vector<std::string>> rows;
    std::size_t handedness = 0;
    for (std::string line; std::getline(readme, line);) {
        if (!starts_with(line, "| ")) continue;
        const std::vector<std::string> row = cells(line);
        if (row.size() > 3 && row[0] == "format" && row[1] == "states natively") {
            for (std::size_t k = 0; k < row.size(); ++k)
                if (row[k] == "handedness") handedness = k;
            rows.clear();
        } else if (handedness != 0 && row.size() > handedness) {
            rows.push_back(row);
        }
    }
    ASSERT_NE(handedness, 0u) << "no table of formats with a handedness column";
    for (const FormatInfo& info : scenelib::all_formats()) {
        SCOPED_TRACE(info.name);
        const std::string name = std::string("`") + info.name + "`";
        const std::vector<std::string>* found = nullptr;
        for (const auto& row : rows)
            if (row[0] == name || starts_with(row[0], name + ":")) found = &row;
        ASSERT_NE(found, nullptr) << "no row for " << name;
        const std::vector<std::string>& row = *found;
        const std::string& hand = row[handedness];
        if (info.extension[0] == '\0') {
            EXPECT_EQ(hand, "—");
        } else {
            EXPECT_TRUE(contains(row[0], std::string("(`") + info.extension + "`)")) << row[0];
            EXPECT_TRUE(starts_with(hand, info.right_handed ? "right-handed" : "left-handed"))
                << hand;
            EXPECT_EQ(contains(hand, "mirror image"), info.mirrored) << hand;
        }
        bool bytes = false;
        for (const std::string& cell : row) bytes = bytes || contains(cell, "bytes, not text");
        EXPECT_EQ(bytes, info.binary);
    }
}

}  // namespace
