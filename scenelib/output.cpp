#include "scenelib/internal/output.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "scenelib/internal/atomic_file.h"
#include "scenelib/internal/number_format.h"

namespace scenelib {

namespace {

struct Conversion {
    bool zero_pad = false;
    int width = 0;
    int precision = -1;
};

// Enough for any "%g" of a double, any 64-bit integer, and their sign.
constexpr std::size_t number_room = 64;

// "%g" is format_g6, C's six digits without printf.  Another precision
// takes std::to_chars in the general format, defined as C's "%g" in the C
// locale, so digits, exponent form and "nan"/"inf" match.
std::size_t put_real(char* at, double value, int precision) {
    if (precision < 0 || precision == 6) return static_cast<std::size_t>(format_g6(value, at) - at);
    const auto result =
        std::to_chars(at, at + number_room, value, std::chars_format::general, precision);
    return static_cast<std::size_t>(result.ptr - at);
}

std::size_t put_integer(char* at, long long value) {
    return static_cast<std::size_t>(std::to_chars(at, at + number_room, value).ptr - at);
}

// A real for "%d": truncated, and kept within range so that the conversion
// is defined for every double.
long long truncated(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9.2e18) return LLONG_MAX;
    if (value <= -9.2e18) return LLONG_MIN;
    return static_cast<long long>(value);
}

// Where a fragment's text goes: a std::string, a writer's buffer, or a
// message of fixed size.  Only the first allocates, so the messages of the
// writers that stop on exhausted memory still get out.
class StringSink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    void append(const char* text, std::size_t length) { out_.append(text, length); }
    void fill(char c, std::size_t count) { out_.append(count, c); }

private:
    std::string& out_;
};

class OutputSink {
public:
    explicit OutputSink(Output& out) : out_(out) {}
    void append(const char* text, std::size_t length) { out_.append(text, length); }
    void fill(char c, std::size_t count) {
        for (; count > 0; --count) out_.append(&c, 1);
    }

private:
    Output& out_;
};

// Keeps what fits and a terminating NUL.
class MessageSink {
public:
    MessageSink(char* buffer, std::size_t size) : buffer_(buffer), room_(size - 1) {
        buffer_[0] = '\0';
    }
    void append(const char* text, std::size_t length) {
        const std::size_t part = std::min(length, room_ - used_);
        std::memcpy(buffer_ + used_, text, part);
        used_ += part;
        buffer_[used_] = '\0';
    }
    void fill(char c, std::size_t count) {
        for (; count > 0; --count) append(&c, 1);
    }

private:
    char* buffer_;
    std::size_t room_;
    std::size_t used_ = 0;
};

// A conversion's text, padded to its width: zeros after the sign, blanks
// before it.
template <class Sink>
void append_padded(Sink& sink, const char* text, std::size_t length, const Conversion& conv) {
    const std::size_t width = conv.width > 0 ? static_cast<std::size_t>(conv.width) : 0;
    const std::size_t fill = width > length ? width - length : 0;
    if (conv.zero_pad && length > 0 && text[0] == '-') {
        sink.append(text, 1);
        ++text;
        --length;
    }
    sink.fill(conv.zero_pad ? '0' : ' ', fill);
    sink.append(text, length);
}

template <class Sink>
void append_argument(Sink& sink, char conversion, const Conversion& conv, const FragmentArg& arg) {
    if (conversion == 's') {
        const char* text = arg.kind() == FragmentArg::Kind::text ? arg.text() : nullptr;
        if (text == nullptr) text = "";
        append_padded(sink, text, std::strlen(text), Conversion{false, conv.width, -1});
        return;
    }
    char digits[number_room];
    std::size_t length;
    if (conversion == 'g') {
        const double value = arg.kind() == FragmentArg::Kind::integer
                                 ? static_cast<double>(arg.integer())
                                 : arg.real();
        length = put_real(digits, value, conv.precision);
    } else {
        const long long value =
            arg.kind() == FragmentArg::Kind::real ? truncated(arg.real()) : arg.integer();
        length = put_integer(digits, value);
    }
    append_padded(sink, digits, length, conv);
}

template <class Sink>
void format_into(Sink& sink, const char* format, const FragmentArg* args, std::size_t count) {
    std::size_t next = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            const char* run = p;
            while (p[1] != '\0' && p[1] != '%') ++p;
            sink.append(run, static_cast<std::size_t>(p - run + 1));
            continue;
        }
        ++p;
        if (*p == '%') {
            sink.append(p, 1);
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
        if (next < count) append_argument(sink, *p, conv, args[next++]);
    }
}

}  // namespace

void format_append(std::string& out, const char* format, const FragmentArg* args,
                   std::size_t count) {
    StringSink sink(out);
    format_into(sink, format, args, count);
}

void Output::append(const char* text, std::size_t length) {
    // A piece as large as the buffer goes to the stream as it lies, with
    // one fwrite after the text kept before it: copying it through the
    // buffer would only cut it into the buffer's pieces.
    if (length >= sizeof buffer_) {
        flush();
        put(stream(), text, length);
        return;
    }
    while (length > 0) {
        if (used_ == sizeof buffer_) flush();
        const std::size_t part = std::min(length, sizeof buffer_ - used_);
        std::memcpy(buffer_ + used_, text, part);
        used_ += part;
        text += part;
        length -= part;
    }
}

void Output::flush() {
    if (used_ > 0) put(stream(), buffer_, used_);
    used_ = 0;
}

void Output::put(std::FILE* stream, const char* bytes, std::size_t length) {
    errno = 0;
    if (std::fwrite(bytes, 1, length, stream) != length && write_error_ == 0)
        write_error_ = errno != 0 ? errno : EIO;
}

void Output::reserve(std::uint64_t bytes) {
    if (context_.file == nullptr) return;
    const long at = std::ftell(stream());
    if (at < 0) return;
    context_.file->reserve(static_cast<std::uint64_t>(at) + used_, bytes);
}

void Output::write_companion(const char* text, std::size_t length) {
    if (context_.companion == nullptr || length == 0) return;
    put(context_.companion, text, length);
}

void Output::append_fragment(const char* format, const FragmentArg* args, std::size_t count) {
    if (recorder_ != nullptr) recorder_->fragment(format, args, count);
    OutputSink sink(*this);
    format_into(sink, format, args, count);
}

Failure::Failure(bool stderr_only, const char* format, const FragmentArg* args, std::size_t count)
    : stderr_only_(stderr_only) {
    MessageSink sink(message_, sizeof message_);
    format_into(sink, format, args, count);
}

}  // namespace scenelib
