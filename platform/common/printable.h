// Text as a message can show it on one line.
#pragma once

#include <string>
#include <string_view>

namespace standin {

// text with each byte outside printable ASCII (0x20 to 0x7e), and each
// byte of also_hex, written as \xNN in lower-case hex.  A caller whose
// readers must tell its escapes from the text's own passes "\\".
inline std::string printable(std::string_view text, std::string_view also_hex = {}) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && also_hex.find(c) == std::string_view::npos) {
            out += c;
        } else {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

}  // namespace standin
