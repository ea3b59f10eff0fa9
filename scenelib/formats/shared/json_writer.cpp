/*
 * Appends JSON tokens to one string, with a single flag deciding whether a comma goes before the
 * next one. Values and keys pass through separate(), which writes a due comma and sets the flag;
 * an opening bracket or a key clears it again, and a closing bracket sets it. Calls are written
 * out in the order made, so callers must pair each begin with its end.
 */
#include "scenelib/formats/shared/json_writer.h"

#include <charconv>

namespace scenelib {

namespace {

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing beyond U+10FFFF.
bool valid_utf8(const std::string& s) {
    std::size_t k = 0;
    while (k < s.size()) {
        const auto lead = static_cast<unsigned char>(s[k]);
        std::size_t extra;
        if (lead < 0x80)
            extra = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3;
        else
            return false;
        // Checked before the loop reads ahead: a lone 0xE2 at the end leaves 1 byte where more
        // than 2 are needed.
        if (s.size() - k <= extra) return false;
        for (std::size_t j = 1; j <= extra; ++j)
            if ((static_cast<unsigned char>(s[k + j]) & 0xC0) != 0x80) return false;
        const auto second = extra > 0 ? static_cast<unsigned char>(s[k + 1]) : 0;
        // E0 and F0 bar overlong forms, ED the surrogates, and F4 90 would already be U+110000.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
            return false;
        k += extra + 1;
    }
    return true;
}

}  // namespace

void JsonWriter::separate() {
    if (needs_comma_) text_ += ',';
    needs_comma_ = true;
}

void JsonWriter::open(char bracket) {
    separate();
    text_ += bracket;
    ++depth_;
    needs_comma_ = false;
}

void JsonWriter::close(char bracket) {
    text_ += bracket;
    --depth_;
    needs_comma_ = true;
}

void JsonWriter::begin_object() { open('{'); }
void JsonWriter::end_object() { close('}'); }
void JsonWriter::begin_array() { open('['); }
void JsonWriter::end_array() { close(']'); }

void JsonWriter::key(const char* name) {
    separate();
    text_ += '"';
    // Written unescaped, so a name must hold no quote, backslash or control character.
    text_ += name;
    text_ += "\":";
    needs_comma_ = false;
}

void JsonWriter::number(double value) {
    separate();
    const float f = static_cast<float>(value);
    // Tested after narrowing, so 1e-50 also becomes 0, and -0.0 loses its sign.
    if (f == 0.0f) {
        text_ += '0';
        return;
    }
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, f);
    text_.append(digits, result.ptr);
}

void JsonWriter::integer(std::uint64_t value) {
    separate();
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text_.append(digits, result.ptr);
}

void JsonWriter::floats(const float* values, std::size_t count) {
    begin_array();
    for (std::size_t k = 0; k < count; ++k) number(values[k]);
    end_array();
}

void JsonWriter::bool_property(const char* name, bool value) {
    key(name);
    // Adds no comma after a key, but makes one due for the next property.
    separate();
    text_ += value ? "true" : "false";
}

void JsonWriter::string(const std::string& s) {
    separate();
    const bool utf8 = valid_utf8(s);
    text_ += '"';
    for (const char ch : s) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == '"' || byte == '\\') {
            text_ += '\\';
            text_ += ch;
        } else if (byte < 0x20 || (byte >= 0x80 && !utf8)) {
            static const char hex[] = "0123456789abcdef";
            text_ += "\\u00";
            text_ += hex[byte >> 4];
            text_ += hex[byte & 15];
        } else {
            text_ += ch;
        }
    }
    text_ += '"';
}

}  // namespace scenelib
