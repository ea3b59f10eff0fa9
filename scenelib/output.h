// Conventions for writers and tests: CONTRIBUTING.md at the top of the tree.
// The output context and the one path by which scene text reaches the
// caller's stream.  Internal to the library.
//
// Writers say what to write as a fragment: a format string in the printf
// subset "%g", "%d", "%s" (with an optional '0' flag, width and precision)
// and its arguments.  The fragment is formatted here, always in the C
// locale ('.' as the decimal point, no grouping), and handed to the stream
// with one fwrite.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "scenelib/scenelib.h"

namespace scenelib {

struct OutputContext {
    std::FILE* stream;         // null until set: standard output
    const char* surface_name;  // current surface, or null for none
    std::uint64_t surface_counter;
    std::int16_t format;
    std::int16_t mesh_u;
    std::int16_t mesh_v;
};

extern OutputContext output_context;

// The stream writers print on: the selected one, or standard output.
std::FILE* output_stream();

// The format the writers dispatch on.  Codes are compared as unsigned, so
// every value outside 0 to 7, negative ones included, reads as none.
SceneFormat active_format();

// True for a code outside 0 to 7.  Such a code writes nothing, but unlike
// the format none it does not run the meshes that none stands for in the
// sphere, torus and cone writers.
inline bool format_code_unknown() {
    return active_format() == SceneFormat::none && output_context.format != 0;
}

// One argument of a fragment.
class FormatArg {
public:
    FormatArg(double value) : kind_(Kind::real) { value_.real = value; }
    FormatArg(int value) : kind_(Kind::integer) { value_.integer = value; }
    FormatArg(long long value) : kind_(Kind::integer) { value_.integer = value; }
    FormatArg(const char* value) : kind_(Kind::text) { value_.text = value; }

    enum class Kind { real, integer, text };
    Kind kind() const { return kind_; }
    double real() const { return value_.real; }
    long long integer() const { return value_.integer; }
    const char* text() const { return value_.text; }

private:
    Kind kind_;
    union {
        double real;
        long long integer;
        const char* text;
    } value_;
};

// Appends the formatted fragment to out.  A conversion whose argument is of
// another kind converts it ("%g" of an integer, "%d" of a real truncated
// and held within the range of a long long, NaN as 0);
// a missing argument writes nothing.
void format_append(std::string& out, const char* format, const FormatArg* args, std::size_t count);

// Formats one fragment in a buffer on the stack, without touching the heap,
// and writes it to stream with a single fwrite.
void write_fragment(std::FILE* stream, const char* format, const FormatArg* args,
                    std::size_t count);

// One fragment of scene text on the context's stream.
inline void emit(const char* text) { write_fragment(output_stream(), text, nullptr, 0); }
template <class... Args>
void emit(const char* format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)...};
    write_fragment(output_stream(), format, list, sizeof...(Args));
}

// A fragment with the three coordinates x, y, z of v.
inline void emit_xyz(const char* format, const Vec4& v) { emit(format, v.x, v.y, v.z); }
// A fragment with x, y, z of a and then x, y, z of b: a corner and its normal.
inline void emit_xyz_xyz(const char* format, const Vec4& a, const Vec4& b) {
    emit(format, a.x, a.y, a.z, b.x, b.y, b.z);
}

// The reference to the current surface in the formats that name surfaces,
// when a name is set: " texture { %s }" in POV-Ray, " %s" in Polyray and
// "%s " in Rayshade (which puts it right after the primitive's keyword).
void emit_surface_reference();

// The end of a POV-Ray triangle or smooth triangle: its closing brace, the
// surface reference, and the brace of the object around it.
inline void emit_povray_triangle_end() {
    emit("}");
    emit_surface_reference();
    emit(" }\n");
}

// One triangle of a cone, torus or superquadric mesh.  Their loops walk
// the grid clockwise seen from outside; the triangle is written as corners
// 0, 2, 1 (each with its normal) so that it runs counterclockwise, as the
// sphere mesh does and as NFF readers take for the front side.
void write_outward_patch(const Vec4 (&vertices)[3], const Vec4 (&normals)[3]);

// Ends the run: the message goes to the context's stream and, when that is
// not standard error, to standard error as well, so whoever runs the
// program sees why it stopped; then exit status 1.
template <class... Args>
[[noreturn]] void fail_on_stream(const char* format, const Args&... args);
// Ends the run with the message on standard error only; exit status 1.
[[noreturn]] void fail_on_stderr(const char* message);

[[noreturn]] void fail_with(const char* format, const FormatArg* args, std::size_t count);

template <class... Args>
[[noreturn]] void fail_on_stream(const char* format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)...};
    fail_with(format, list, sizeof...(Args));
}
template <>
[[noreturn]] inline void fail_on_stream(const char* format) {
    fail_with(format, nullptr, 0);
}

}  // namespace scenelib
