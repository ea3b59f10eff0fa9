// The table of formats: each code, its name, what it states natively and
// where its statements are.  A code is its row's place in the table.
#include <cstring>

#include "scenelib/formats/format.h"

namespace scenelib {

// One file each in this directory.
const Format& nff_format();
const Format& povray1_format();
const Format& povray2_format();
const Format& polyray_format();
const Format& vivid_format();
const Format& qrt_format();
const Format& rayshade_format();
const Format& pbrt_format();
const Format& x3d_format();

namespace {

// The format none writes no text: everything falls back, and the
// fallbacks end in statements that write nothing.
const Format& no_statements() {
    static const Format none;
    return none;
}

struct Table {
    const FormatRow* rows;
    int count;
};

// Built at its first use, whichever writer comes first.
Table table() {
    using namespace native;
    static const FormatRow rows[] = {
        {SceneFormat::none, "none", 0, no_statements()},
        {SceneFormat::nff, "nff", polygon | patch | cone | sphere, nff_format()},
        {SceneFormat::povray1, "povray1", patch | box | cone | sphere | named_surfaces,
         povray1_format()},
        {SceneFormat::polyray, "polyray",
         polygon | patch | box | cone | sphere | torus | named_surfaces, polyray_format()},
        {SceneFormat::vivid, "vivid", polygon | patch | cone | sphere, vivid_format()},
        {SceneFormat::qrt, "qrt", sphere, qrt_format()},
        {SceneFormat::rayshade, "rayshade",
         polygon | patch | box | cone | sphere | torus | named_surfaces, rayshade_format()},
        {SceneFormat::povray2, "povray2", patch | box | cone | sphere | named_surfaces,
         povray2_format()},
        {SceneFormat::pbrt, "pbrt", polygon | patch | box | cylinder | sphere | named_surfaces,
         pbrt_format()},
        {SceneFormat::x3d, "x3d",
         polygon | patch | box | cylinder | pointed_cone | sphere | named_surfaces, x3d_format()},
    };
    return {rows, static_cast<int>(sizeof rows / sizeof rows[0])};
}

}  // namespace

const FormatRow* find_format(int code) {
    const Table known = table();
    return code >= 0 && code < known.count ? &known.rows[code] : nullptr;
}

const char* format_name(SceneFormat format) {
    const FormatRow* row = find_format(static_cast<int>(format));
    return row != nullptr ? row->name : nullptr;
}

bool format_from_name(const char* name, SceneFormat* format) {
    if (name == nullptr) return false;
    const Table known = table();
    for (int code = 0; code < known.count; ++code) {
        if (std::strcmp(known.rows[code].name, name) == 0) {
            *format = known.rows[code].code;
            return true;
        }
    }
    return false;
}

int format_count() { return table().count; }

}  // namespace scenelib
