// The output context and the one path by which scene text reaches the
// caller's stream.  Internal to the library.
//
// Writers say what to write as a fragment: a format string in the printf
// subset "%g", "%d", "%s" (with an optional '0' flag, width and precision)
// and its arguments.  The fragment is formatted here, always in the C
// locale ('.' as the decimal point, no grouping), into the writer's buffer,
// which goes to the stream with one fwrite when the call ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "scenelib/types.h"

namespace scenelib {

class AtomicFile;

// Everything a scene's writing depends on between calls.
struct OutputContext {
    std::FILE* stream;         // null until set: standard output
    const char* surface_name;  // current surface, or null for none
    std::uint64_t surface_counter;
    std::int16_t format;
    std::int16_t mesh_u;
    std::int16_t mesh_v;
    // Where the last viewpoint looked (the origin before one): pbrt's
    // lights are scaled for their distance to it.
    Vec4 look_at{0.0, 0.0, 0.0, 1.0};
    // A second stream, for a format whose scene is two files (OBJ's
    // materials), and the name the first file refers to it by ("" for
    // none); null where the writer has none.
    std::FILE* companion = nullptr;
    const char* companion_name = nullptr;
    // The new file under the stream, where the writer made it (a writer to
    // a path): a format that knows its length ahead reserves it.
    AtomicFile* file = nullptr;
};

// One argument of a fragment.
class FragmentArg {
public:
    FragmentArg(double value) : kind_(Kind::real) { value_.real = value; }
    FragmentArg(int value) : kind_(Kind::integer) { value_.integer = value; }
    FragmentArg(long long value) : kind_(Kind::integer) { value_.integer = value; }
    FragmentArg(const char* value) : kind_(Kind::text) { value_.text = value; }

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
void format_append(std::string& out, const char* format, const FragmentArg* args,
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

// Why a call cannot go on.  The message is kept in the object itself, so
// that it can be made and reported when the heap is exhausted; the layer
// that was called catches it, drops the call's text and reports it (the
// module-wide functions on the streams, a SceneWriter as a SceneError).
class Failure {
public:
    Failure(bool stderr_only, const char* format, const FragmentArg* args, std::size_t count);

    // The whole message, ending in a newline.
    const char* message() const { return message_; }
    // Whether the module-wide functions print it on standard error only,
    // not also on the scene's stream.
    bool stderr_only() const { return stderr_only_; }

private:
    bool stderr_only_;
    char message_[256];
};

// Told of every fragment an Output formats, with its format string and
// arguments, before it is formatted: writers_bench records the library's
// own fragments through it, to replay them with fprintf.
class FragmentRecorder {
public:
    virtual void fragment(const char* format, const FragmentArg* args, std::size_t count) = 0;

protected:
    ~FragmentRecorder() = default;
};

// Where the writers of one scene put their text: the stream, the text of
// the current call, and the current surface name the statements refer to.
// The text is kept until the call ends (flush) and dropped when it fails
// (discard), so a failing call writes nothing; a call longer than the
// buffer, a large mesh, goes out in pieces of its size, so that memory
// stays flat.
class Output {
public:
    explicit Output(OutputContext& context) : context_(context) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    std::FILE* stream() const { return context_.stream != nullptr ? context_.stream : stdout; }
    // The current surface, or null for none.
    const char* surface_name() const { return context_.surface_name; }
    // Where the last viewpoint looked.
    const Vec4& look_at() const { return context_.look_at; }
    // The second stream and its name, or null.
    std::FILE* companion() const { return context_.companion; }
    const char* companion_name() const { return context_.companion_name; }
    // Null, or what is told of each fragment from now on.
    void set_recorder(FragmentRecorder* recorder) { recorder_ = recorder; }

    void emit(const char* text) { append_fragment(text, nullptr, 0); }
    template <class... Args>
    void emit(const char* format, const Args&... args) {
        const FragmentArg list[] = {FragmentArg(args)...};
        append_fragment(format, list, sizeof...(Args));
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

    // Hands the text kept so far to the stream with one fwrite; a write
    // that does not all arrive leaves its errno in write_error().
    void flush();
    // The scene's file grows by bytes more: where it is the writer's own new
    // file, their room is set aside at once (AtomicFile::reserve), and the
    // caller then writes all of them.  Elsewhere nothing happens.
    void reserve(std::uint64_t bytes);
    // The errno of the first write that failed, or 0.
    int write_error() const { return write_error_; }
    // Drops the text kept so far.
    void discard() { used_ = 0; }
    // Appends text as it is, through the buffer; a piece of the buffer's
    // size or more goes to the stream at once, after the text kept so far.
    void append(const char* text, std::size_t length);
    // Writes text on the second stream at once (it is not the call's text,
    // which goes out when the call ends); a write that does not all
    // arrive leaves its errno in write_error().
    void write_companion(const char* text, std::size_t length);

    // The call cannot go on: throws a Failure whose message the
    // module-wide functions print on the scene's stream and, when that is
    // not standard error, on standard error too.
    template <class... Args>
    [[noreturn]] void fail(const char* format, const Args&... args) {
        const FragmentArg list[] = {FragmentArg(args)...};
        throw Failure(false, format, list, sizeof...(Args));
    }
    [[noreturn]] void fail(const char* message) { throw Failure(false, message, nullptr, 0); }
    // The same, printed on standard error only.
    [[noreturn]] void fail_on_stderr(const char* message) {
        throw Failure(true, message, nullptr, 0);
    }

private:
    // One fwrite of the bytes to the scene's stream or its companion; what
    // does not arrive sets write_error().
    void put(std::FILE* stream, const char* bytes, std::size_t length);
    void append_fragment(const char* format, const FragmentArg* args, std::size_t count);

    OutputContext& context_;
    FragmentRecorder* recorder_ = nullptr;
    int write_error_ = 0;
    // Large enough for every statement but the meshes and very long
    // polygons or surface names.
    char buffer_[8192];
    std::size_t used_ = 0;
};

}  // namespace scenelib
