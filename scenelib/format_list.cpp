// The public list of formats (scenelib/scene_writer.h), read from the
// table of formats and their descriptions.
#include <cstring>

#include "scenelib/formats/format.h"
#include "scenelib/scene_writer.h"

namespace scenelib {

// Gives null for a code outside the table, so a caller must test the result before using it as a
// string.
const char* format_name(SceneFormat format) {
    const Format* found = find_format(static_cast<int>(format));
    return found != nullptr ? found->name() : nullptr;
}

// The match is exact, case included. On a null or unknown name *format is left as it was.
bool format_from_name(const char* name, SceneFormat* format) {
    if (name == nullptr) return false;
    for (int code = 0; code < known_format_count(); ++code) {
        const Format* known = find_format(code);
        if (std::strcmp(known->name(), name) == 0) {
            *format = known->code();
            return true;
        }
    }
    return false;
}

int format_count() { return known_format_count(); }

// A code the table does not know counts as text, since only a format found there can be binary.
bool format_writes_text(SceneFormat format) {
    const Format* found = find_format(static_cast<int>(format));
    return found == nullptr || !found->binary();
}

namespace {

FormatInfo info_of(const Format& format) {
    const FormatDescription& d = format.description();
    const Handedness frame = d.file.handedness;
    // Three frames count as right-handed, but only Handedness::right also sets the fifth field
    // below: right_converted gives true then false, left gives false for both.
    const bool right_handed = frame == Handedness::right || frame == Handedness::right_read_left ||
                              frame == Handedness::right_converted;
    // Filled by position: two neighbouring bools exchanged here would still compile.
    return FormatInfo{d.code,
                      d.name,
                      d.file.extension,
                      right_handed,
                      frame == Handedness::right,
                      d.file.encoding == Encoding::binary,
                      d.leaves_out};
}

}  // namespace

std::optional<FormatInfo> format_info(SceneFormat format) {
    const Format* found = find_format(static_cast<int>(format));
    if (found == nullptr) return std::nullopt;
    return info_of(*found);
}

// Entries are in code order, so all[i] describes the format with code i.
std::vector<FormatInfo> all_formats() {
    std::vector<FormatInfo> all;
    for (int code = 0; code < known_format_count(); ++code)
        all.push_back(info_of(*find_format(code)));
    return all;
}

}  // namespace scenelib
