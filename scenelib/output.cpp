#include "scenelib/output.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace scenelib {

OutputContext output_context = {
    nullptr, nullptr, 0, static_cast<std::int16_t>(SceneFormat::povray1), 4, 4,
};

std::FILE* output_stream() {
    return output_context.stream != nullptr ? output_context.stream : stdout;
}

SceneFormat active_format() {
    const auto code = static_cast<std::uint16_t>(output_context.format);
    return code <= 7 ? static_cast<SceneFormat>(code) : SceneFormat::none;
}

namespace {

struct Conversion {
    bool zero_pad = false;
    int width = 0;
    int precision = -1;
};

// Enough for any "%g" of a double, any 64-bit integer, and their sign.
constexpr std::size_t number_room = 64;

// std::to_chars in the general format with a precision is defined as C's
// "%g" in the C locale, so digits, exponent form and "nan"/"inf" match.
std::size_t put_real(char* at, double value, int precision) {
    const auto result = std::to_chars(at, at + number_room, value, std::chars_format::general,
                                      precision < 0 ? 6 : precision);
    return static_cast<std::size_t>(result.ptr - at);
}

std::size_t put_integer(char* at, long long value) {
    return static_cast<std::size_t>(std::to_chars(at, at + number_room, value).ptr - at);
}

void pad_to_width(std::string& out, std::size_t start, const Conversion& conv) {
    const std::size_t length = out.size() - start;
    if (conv.width <= 0 || length >= static_cast<std::size_t>(conv.width)) return;
    const std::size_t fill = static_cast<std::size_t>(conv.width) - length;
    std::size_t at = start;
    // Zeros go after the sign; blanks before it.
    if (conv.zero_pad && at < out.size() && out[at] == '-') ++at;
    out.insert(at, fill, conv.zero_pad ? '0' : ' ');
}

void append_number(std::string& out, char conversion, const Conversion& conv,
                   const FormatArg& arg) {
    const std::size_t start = out.size();
    out.resize(start + number_room);
    std::size_t length;
    if (conversion == 'g') {
        const double value = arg.kind() == FormatArg::Kind::integer
                                 ? static_cast<double>(arg.integer())
                                 : arg.real();
        length = put_real(&out[start], value, conv.precision);
    } else {
        const long long value = arg.kind() == FormatArg::Kind::real
                                    ? static_cast<long long>(arg.real())
                                    : arg.integer();
        length = put_integer(&out[start], value);
    }
    out.resize(start + length);
    pad_to_width(out, start, conv);
}

}  // namespace

void format_append(std::string& out, const char* format, const FormatArg* args, std::size_t count) {
    std::size_t next = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            const char* run = p;
            while (p[1] != '\0' && p[1] != '%') ++p;
            out.append(run, static_cast<std::size_t>(p - run + 1));
            continue;
        }
        ++p;
        if (*p == '%') {
            out.push_back('%');
            continue;
        }
        Conversion conv;
        if (*p == '0') {
            conv.zero_pad = true;
            ++p;
        }
        while (*p >= '0' && *p <= '9') conv.width = conv.width * 10 + (*p++ - '0');
        if (*p == '.') {
            conv.precision = 0;
            ++p;
            while (*p >= '0' && *p <= '9') conv.precision = conv.precision * 10 + (*p++ - '0');
        }
        if (*p == '\0') break;
        if (next >= count) continue;
        const FormatArg& arg = args[next++];
        if (*p == 's') {
            const std::size_t start = out.size();
            if (arg.kind() == FormatArg::Kind::text && arg.text() != nullptr)
                out.append(arg.text());
            pad_to_width(out, start, Conversion{false, conv.width, -1});
        } else {
            append_number(out, *p, conv, arg);
        }
    }
}

void write_fragment(std::FILE* stream, const char* format, const FormatArg* args,
                    std::size_t count) {
    // One buffer for the whole run: after the first fragments it has the
    // capacity it needs and formatting allocates nothing.
    static std::string text;
    text.clear();
    format_append(text, format, args, count);
    std::fwrite(text.data(), 1, text.size(), stream);
}

void emit_surface_reference() {
    const char* name = output_context.surface_name;
    if (name == nullptr) return;
    switch (active_format()) {
    case SceneFormat::povray1:
    case SceneFormat::povray2:
        emit(" texture { %s }", name);
        break;
    case SceneFormat::polyray:
        emit(" %s", name);
        break;
    case SceneFormat::rayshade:
        emit("%s ", name);
        break;
    default:
        break;
    }
}

void fail_with(const char* format, const FormatArg* args, std::size_t count) {
    std::FILE* stream = output_stream();
    write_fragment(stream, format, args, count);
    if (stream != stderr) write_fragment(stderr, format, args, count);
    std::exit(1);
}

void fail_on_stderr(const char* message) {
    write_fragment(stderr, message, nullptr, 0);
    std::exit(1);
}

}  // namespace scenelib
