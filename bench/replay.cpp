#include "bench/replay.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace bench {

namespace {

// More than any fragment of a patch, and than the room a fragment may take
// in the to_chars buffer: six numbers of at most 13 characters, the
// literal text and the surface name.
constexpr std::size_t fragment_room = 1024;

[[noreturn]] void refuse(const char* why) {
    std::fprintf(stderr, "writers_bench: %s\n", why);
    std::exit(2);
}

}  // namespace

FragmentLog::FragmentLog(SceneFormat format, const char* surface_name)
    : format_(format),
      name_(surface_name),
      name_length_(surface_name != nullptr ? std::strlen(surface_name) : 0) {
    if (name_length_ > fragment_room / 2) refuse("the surface name is too long to record");
}

std::uint8_t FragmentLog::shape_of(const char* format, Args args) {
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        if (std::strcmp(shapes_[i].format, format) == 0) return static_cast<std::uint8_t>(i);
    }
    // The patch formats use the bare conversions only: no flags, widths or
    // precisions, and no "%%".
    Shape shape{format, args, {}};
    std::string literal;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            literal.push_back(*p);
            continue;
        }
        ++p;
        if (*p != 'g' && *p != 'd' && *p != 's') refuse("a fragment has a conversion not replayed");
        shape.pieces.push_back({literal, *p});
        literal.clear();
    }
    shape.pieces.push_back({literal, 0});
    shapes_.push_back(shape);
    if (shapes_.size() > 255) refuse("too many kinds of fragment");
    return static_cast<std::uint8_t>(shapes_.size() - 1);
}

void FragmentLog::record(std::uint8_t shape, int length) {
    if (length < 0 || static_cast<std::size_t>(length) >= fragment_room)
        refuse("a fragment did not format");
    ops_.push_back(shape);
    lengths_.push_back(static_cast<std::uint32_t>(length));
}

void FragmentLog::text_fragment(const char* format) {
    char buffer[fragment_room];
    const int length = std::snprintf(buffer, sizeof buffer, "%s", format);
    record(shape_of(format, Args::none), length);
    text_.append(buffer, static_cast<std::size_t>(length));
}

void FragmentLog::count_fragment(const char* format, int count) {
    char buffer[fragment_room];
    const int length = std::snprintf(buffer, sizeof buffer, format, count);
    record(shape_of(format, Args::count), length);
    counts_.push_back(count);
    text_.append(buffer, static_cast<std::size_t>(length));
}

void FragmentLog::name_fragment(const char* format) {
    char buffer[fragment_room];
    const int length = std::snprintf(buffer, sizeof buffer, format, name_);
    record(shape_of(format, Args::name), length);
    text_.append(buffer, static_cast<std::size_t>(length));
}

void FragmentLog::reals_fragment(const char* format, const Vec4& vertex, const Vec4& normal) {
    char buffer[fragment_room];
    const int length = std::snprintf(buffer, sizeof buffer, format, vertex.x, vertex.y, vertex.z,
                                     normal.x, normal.y, normal.z);
    record(shape_of(format, Args::six_reals), length);
    for (double value : {vertex.x, vertex.y, vertex.z, normal.x, normal.y, normal.z})
        reals_.push_back(value);
    text_.append(buffer, static_cast<std::size_t>(length));
}

// The fragments of write_patch for a triangle, format by format, in the
// order it writes them.
void FragmentLog::add_patch(const Vec4* vertices, const Vec4* normals) {
    ++patches_;
    switch (format_) {
    case SceneFormat::none:
        break;
    case SceneFormat::nff:
        count_fragment("pp %d\n", 3);
        for (int k = 0; k < 3; ++k) reals_fragment("%g %g %g %g %g %g\n", vertices[k], normals[k]);
        break;
    case SceneFormat::povray1:
        text_fragment("object { smooth_triangle { ");
        for (int k = 0; k < 3; ++k)
            reals_fragment("<%g %g %g> <%g %g %g> ", vertices[k], normals[k]);
        text_fragment("}");
        if (name_ != nullptr) name_fragment(" texture { %s }");
        text_fragment(" }\n");
        break;
    case SceneFormat::povray2:
        text_fragment("object { smooth_triangle { ");
        for (int k = 0; k < 3; ++k) {
            reals_fragment("<%g, %g, %g>, <%g, %g, %g>", vertices[k], normals[k]);
            if (k < 2) text_fragment(",");
            text_fragment(" ");
        }
        text_fragment("}");
        if (name_ != nullptr) name_fragment(" texture { %s }");
        text_fragment(" }\n");
        break;
    case SceneFormat::polyray:
        text_fragment("object { patch ");
        for (int k = 0; k < 3; ++k) {
            reals_fragment("<%g, %g, %g>, <%g, %g, %g>", vertices[k], normals[k]);
            if (k < 2) text_fragment(", ");
        }
        if (name_ != nullptr) name_fragment(" %s");
        text_fragment(" }\n");
        break;
    case SceneFormat::vivid:
        text_fragment("patch = {");
        for (int k = 0; k < 3; ++k)
            reals_fragment(" vertex = %g %g %g; normal = %g %g %g;", vertices[k], normals[k]);
        text_fragment(" }\n");
        break;
    case SceneFormat::rayshade:
        text_fragment("triangle");
        if (name_ != nullptr) name_fragment(" %s");
        text_fragment("\n");
        for (int k = 0; k < 3; ++k) reals_fragment("%g %g %g %g %g %g ", vertices[k], normals[k]);
        text_fragment("\n");
        break;
    default:
        // QRT patches are polygons without normals: another writer's text.
        refuse("only the formats that write patches with normals are recorded");
    }
}

void FragmentLog::replay_fprintf(std::FILE* stream) const {
    const double* real = reals_.data();
    const int* count = counts_.data();
    for (std::uint8_t op : ops_) {
        const Shape& shape = shapes_[op];
        switch (shape.args) {
        case Args::none:
            // The plain way prints a fragment without numbers through its
            // format string as well; the text holds no '%'.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
            std::fprintf(stream, shape.format);
#pragma GCC diagnostic pop
            break;
        case Args::count:
            std::fprintf(stream, shape.format, *count++);
            break;
        case Args::name:
            std::fprintf(stream, shape.format, name_);
            break;
        case Args::six_reals:
            std::fprintf(stream, shape.format, real[0], real[1], real[2], real[3], real[4],
                         real[5]);
            real += 6;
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
