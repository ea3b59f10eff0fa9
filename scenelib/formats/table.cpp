// The table of formats, built from the files of this directory: each file
// but this one is one format and defines <file name>_format() (CMake lists
// them in format_list.inc).  A format's code is its place in the table.

#include "scenelib/formats/format.h"

namespace scenelib {

#define SCENELIB_FORMAT(file) const Format& file##_format();
#include "format_list.inc"
#undef SCENELIB_FORMAT

namespace {

constexpr int most_formats = 64;

struct Table {
    const Format* formats[most_formats] = {};
    int count = 0;
};

// Each format at the place of its code.  The codes must run from 0 without
// a gap (formats_test checks it): a gap, or a code beyond what the table
// holds, ends the table there.
Table build() {
    Table table;
    const Format* listed[] = {
#define SCENELIB_FORMAT(file) &file##_format(),
#include "format_list.inc"
#undef SCENELIB_FORMAT
    };
    for (const Format* format : listed) {
        const int code = static_cast<int>(format->code());
        if (code >= 0 && code < most_formats) table.formats[code] = format;
    }
    while (table.count < most_formats && table.formats[table.count] != nullptr) ++table.count;
    return table;
}

// Built at its first use, whichever writer comes first.
const Table& table() {
    static const Table built = build();
    return built;
}

}  // namespace

const Format* find_format(int code) {
    const Table& known = table();
    return code >= 0 && code < known.count ? known.formats[code] : nullptr;
}

int known_format_count() { return table().count; }

std::string identifier_fault(const std::string& name) {
    const auto letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    bool fits = !name.empty() && letter(name[0]);
    for (const char c : name) fits = fits && (letter(c) || (c >= '0' && c <= '9'));
    if (fits) return "";
    // The name as the message can show it on one line: other bytes as \xNN.
    std::string shown;
    for (const char c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 0x20 && code < 0x7f && c != '\\') {
            shown += c;
        } else {
            static const char hex[] = "0123456789abcdef";
            shown += "\\x";
            shown += hex[code >> 4];
            shown += hex[code & 15];
        }
    }
    return "the name \"" + shown +
           "\" is not one of letters, digits and _ that begins with no digit";
}

}  // namespace scenelib
