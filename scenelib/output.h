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

// Everything a scene's writing depends on between calls.
struct OutputContext {
    std::FILE* stream;         // null until set: standard output
    const char* surface_name;  // current surface, or null for none
    std::uint64_t surface_counter;
    std::int16_t format;
    std::int16_t mesh_u;
    std::int16_t mesh_v;
};

// The context of the module-wide functions.
extern OutputContext output_context;

// The stream the module-wide functions print on: the selected one, or
// standard output.
std::FILE* output_stream();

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

// How a format spells the pieces every statement is made of.
struct Syntax {
    // A vector, e.g. "<%g, %g, %g>".
    const char* vector;
    // Between the items of a list (a vector and a number, two corners, a
    // corner and its normal), before the blank, e.g. ",".
    const char* separator;
    // The reference to the current surface, e.g. " texture { %s }"; null
    // in a format that does not name surfaces.
    const char* surface_reference;
};

// Where the writers of one scene put their text: the stream, and the
// current surface name the statements refer to.
class Output {
public:
    explicit Output(OutputContext& context) : context_(context) {}

    std::FILE* stream() const { return context_.stream != nullptr ? context_.stream : stdout; }
    // The current surface, or null for none.
    const char* surface_name() const { return context_.surface_name; }

    void emit(const char* text) { write_fragment(stream(), text, nullptr, 0); }
    template <class... Args>
    void emit(const char* format, const Args&... args) {
        const FormatArg list[] = {FormatArg(args)...};
        write_fragment(stream(), format, list, sizeof...(Args));
    }
    // A fragment with the three coordinates x, y, z of v.
    void emit_xyz(const char* format, const Vec4& v) { emit(format, v.x, v.y, v.z); }
    // A fragment with x, y, z of a and then x, y, z of b: a corner and its
    // normal, or two corners.
    void emit_xyz_xyz(const char* format, const Vec4& a, const Vec4& b) {
        emit(format, a.x, a.y, a.z, b.x, b.y, b.z);
    }

    // v in the format's vector syntax.
    void vector(const Syntax& syntax, const Vec4& v) { emit_xyz(syntax.vector, v); }
    // The format's list separator and a blank.
    void separator(const Syntax& syntax) {
        emit(syntax.separator);
        emit(" ");
    }
    // The reference to the current surface, when a name is set.
    void surface_reference(const Syntax& syntax) { surface_reference(syntax.surface_reference); }
    // The reference in a spelling of its own (reference is a "%s" format).
    void surface_reference(const char* reference) {
        if (reference != nullptr && context_.surface_name != nullptr)
            emit(reference, context_.surface_name);
    }

    // Ends the run: the message goes to the scene's stream and, when that is
    // not standard error, to standard error as well, so whoever runs the
    // program sees why it stopped; then exit status 1.
    template <class... Args>
    [[noreturn]] void fail(const char* format, const Args&... args) {
        const FormatArg list[] = {FormatArg(args)...};
        fail_with(format, list, sizeof...(Args));
    }
    [[noreturn]] void fail(const char* message) { fail_with(message, nullptr, 0); }
    // Ends the run with the message on standard error only; exit status 1.
    [[noreturn]] void fail_on_stderr(const char* message);

private:
    [[noreturn]] void fail_with(const char* format, const FormatArg* args, std::size_t count);

    OutputContext& context_;
};

}  // namespace scenelib
