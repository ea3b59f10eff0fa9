#include "bench/replay.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "scenelib/internal/writer.h"

namespace bench {

namespace {

// More than any fragment of a patch, and than the room a fragment may take
// in the to_chars buffer: nine numbers of at most 13 characters, the
// literal text and the surface name.
constexpr std::size_t fragment_room = 1024;

[[noreturn]] void refuse(const char* why) {
    std::fprintf(stderr, "writers_bench: %s\n", why);
    std::exit(2);
}

// printf's arguments are fixed where it is called: one call for each
// number of reals a fragment may take.
constexpr int most_reals = 9;

template <class Print>
int print_reals(const Print& print, const char* format, const double* r, int count) {
    switch (count) {
    case 1:
        return print(format, r[0]);
    case 2:
        return print(format, r[0], r[1]);
    case 3:
        return print(format, r[0], r[1], r[2]);
    case 4:
        return print(format, r[0], r[1], r[2], r[3]);
    case 5:
        return print(format, r[0], r[1], r[2], r[3], r[4]);
    case 6:
        return print(format, r[0], r[1], r[2], r[3], r[4], r[5]);
    case 7:
        return print(format, r[0], r[1], r[2], r[3], r[4], r[5], r[6]);
    case 8:
        return print(format, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
    case 9:
        return print(format, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
    default:
        return -1;
    }
}

}  // namespace

FragmentLog::FragmentLog(SceneFormat format, const char* surface_name)
    : format_(format),
      name_(surface_name),
      name_length_(surface_name != nullptr ? std::strlen(surface_name) : 0) {
    if (name_length_ > fragment_room / 2) refuse("the surface name is too long to record");
}

// The library's patch writer, on a context of its own, tells the log of
// each fragment; its text is dropped, as text() is formatted here.
void FragmentLog::add_patch(const Vec4* vertices, const Vec4* normals) {
    ++patches_;
    scenelib::OutputContext context{nullptr, name_, 0, static_cast<std::int16_t>(format_), 1, 1};
    scenelib::SceneDispatcher writer(context, scenelib::SceneDispatcher::Names::kept);
    writer.out().set_recorder(this);
    writer.patch(3, vertices, normals);
    writer.out().set_recorder(nullptr);
    writer.out().discard();
    end_literal();
}

// A fragment with conversions is kept as the library formats it.  The
// library also writes a statement's literal text in pieces (a separator,
// then its blank; POV-Ray 1.0's empty separator); the plain way prints a
// run of literal text at once, so a run between two conversions, within
// one patch, is one fragment here.
void FragmentLog::fragment(const char* format, const scenelib::FragmentArg* args,
                           std::size_t count) {
    if (count != 0) {
        end_literal();
        record(format, args, count);
        return;
    }
    // The plain way prints such text through its format string as well,
    // so it holds no '%'.
    if (std::strchr(format, '%') != nullptr) refuse("a fragment without arguments holds a '%'");
    literal_ += format;
}

void FragmentLog::end_literal() {
    if (literal_.empty()) return;
    record(literal_, nullptr, 0);
    literal_.clear();
}

std::uint8_t FragmentLog::shape_of(const std::string& format, const scenelib::FragmentArg* args,
                                   std::size_t count) {
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        if (shapes_[i].format == format) return static_cast<std::uint8_t>(i);
    }
    // The patch fragments use the bare conversions only, each given an
    // argument of its own kind: no flags, widths or precisions, and no
    // "%%".
    Shape shape{format, Args::none, 0, {}};
    std::string literal;
    std::size_t given = 0;
    for (const char* p = format.c_str(); *p != '\0'; ++p) {
        if (*p != '%') {
            literal.push_back(*p);
            continue;
        }
        ++p;
        using Kind = scenelib::FragmentArg::Kind;
        const Kind wanted = *p == 'g' ? Kind::real : *p == 'd' ? Kind::integer : Kind::text;
        if ((*p != 'g' && *p != 'd' && *p != 's') || given >= count || args[given].kind() != wanted)
            refuse("a fragment has a conversion not replayed");
        ++given;
        shape.pieces.push_back({literal, *p});
        literal.clear();
    }
    shape.pieces.push_back({literal, 0});
    const char first = shape.pieces.front().conversion;
    shape.reals = first == 'g' ? static_cast<int>(given) : 0;
    shape.args = given == 0     ? Args::none
                 : first == 'g' ? Args::reals
                 : first == 'd' ? Args::count
                                : Args::name;
    for (const Piece& piece : shape.pieces) {
        if (piece.conversion != 0 && piece.conversion != first)
            refuse("a fragment mixes kinds of argument");
    }
    if (given != count || (shape.args != Args::reals && given > 1) || shape.reals > most_reals)
        refuse("a fragment takes arguments the replay does not print");
    shapes_.push_back(shape);
    if (shapes_.size() > 255) refuse("too many kinds of fragment");
    return static_cast<std::uint8_t>(shapes_.size() - 1);
}

void FragmentLog::record(const std::string& format, const scenelib::FragmentArg* args,
                         std::size_t count) {
    const std::uint8_t op = shape_of(format, args, count);
    const Shape& shape = shapes_[op];
    const char* const f = shape.format.c_str();
    char buffer[fragment_room];
    int length = -1;
    switch (shape.args) {
    case Args::none:
        length = std::snprintf(buffer, sizeof buffer, "%s", f);
        break;
    case Args::count: {
        const long long value = args[0].integer();
        if (value < INT_MIN || value > INT_MAX) refuse("a count does not fit an int");
        counts_.push_back(static_cast<int>(value));
        length = std::snprintf(buffer, sizeof buffer, f, counts_.back());
        break;
    }
    case Args::name:
        if (name_ == nullptr || std::strcmp(args[0].text(), name_) != 0)
            refuse("a fragment names another surface");
        length = std::snprintf(buffer, sizeof buffer, f, name_);
        break;
    case Args::reals: {
        const std::size_t first = reals_.size();
        for (std::size_t i = 0; i < count; ++i) reals_.push_back(args[i].real());
        length = print_reals(
            [&](const char* format_string, auto... values) {
                return std::snprintf(buffer, sizeof buffer, format_string, values...);
            },
            f, reals_.data() + first, shape.reals);
        break;
    }
    }
    if (length < 0 || static_cast<std::size_t>(length) >= fragment_room)
        refuse("a fragment did not format");
    ops_.push_back(op);
    lengths_.push_back(static_cast<std::uint32_t>(length));
    text_.append(buffer, static_cast<std::size_t>(length));
}

void FragmentLog::replay_fprintf(std::FILE* stream) const {
    const double* real = reals_.data();
    const int* count = counts_.data();
    const auto print = [stream](const char* format, auto... values) {
        return std::fprintf(stream, format, values...);
    };
    for (std::uint8_t op : ops_) {
        const Shape& shape = shapes_[op];
        switch (shape.args) {
        case Args::none:
            // The plain way prints a fragment without numbers through its
            // format string as well; the text holds no '%'.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
            std::fprintf(stream, shape.format.c_str());
#pragma GCC diagnostic pop
            break;
        case Args::count:
            std::fprintf(stream, shape.format.c_str(), *count++);
            break;
        case Args::name:
            std::fprintf(stream, shape.format.c_str(), name_);
            break;
        case Args::reals:
            print_reals(print, shape.format.c_str(), real, shape.reals);
            real += shape.reals;
            break;
        }
    }
}

void FragmentLog::replay_fwrite(std::FILE* stream) const {
    const char* at = text_.data();
    for (std::uint32_t length : lengths_) {
        std::fwrite(at, 1, length, stream);
        at += length;
    }
}

void FragmentLog::replay_fwrite_block(std::FILE* stream) const {
    std::fwrite(text_.data(), 1, text_.size(), stream);
}

void FragmentLog::replay_to_chars(std::FILE* stream) const {
    static char buffer[std::size_t{1} << 16];
    char* const end = buffer + sizeof buffer;
    char* at = buffer;
    const double* real = reals_.data();
    const int* count = counts_.data();
    for (std::uint8_t op : ops_) {
        if (static_cast<std::size_t>(end - at) < fragment_room) {
            std::fwrite(buffer, 1, static_cast<std::size_t>(at - buffer), stream);
            at = buffer;
        }
        for (const Piece& piece : shapes_[op].pieces) {
            std::memcpy(at, piece.literal.data(), piece.literal.size());
            at += piece.literal.size();
            switch (piece.conversion) {
            case 'g':
                at = std::to_chars(at, end, *real++, std::chars_format::general, 6).ptr;
                break;
            case 'd':
                at = std::to_chars(at, end, *count++).ptr;
                break;
            case 's':
                std::memcpy(at, name_, name_length_);
                at += name_length_;
                break;
            default:
                break;
            }
        }
    }
    std::fwrite(buffer, 1, static_cast<std::size_t>(at - buffer), stream);
}

}  // namespace bench
