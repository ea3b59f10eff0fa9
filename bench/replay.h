// Scene text recorded as the fragments write_patch emits: the library's own
// format strings, each with the doubles, count or surface name it was
// given, told to the log by the output path itself (a FragmentRecorder)
// while the library's patch writer writes each triangle, so that no format
// is copied here; a run of literal text between two conversions is one
// fragment.  The record is replayed onto a real stream in the ways the
// writers are measured against:
//
//   fprintf      one fprintf per fragment with the fragment's own format
//                string, the plain way of writing such text (the baseline);
//   fwrite       the finished text from memory, one fwrite per fragment:
//                the stream's own cost at the writers' granularity;
//   fwrite_block the finished text in a single fwrite: the stream's ceiling;
//   to_chars     the same doubles through std::to_chars in the general
//                format with precision 6 and the literal text copied, into
//                a 64 KiB buffer written out when full: the standard
//                library's ceiling for formatting these numbers.
//
// Every replay writes exactly text(); writers_bench checks that, and that
// text() is what the library writes, before it times anything.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scenelib/internal/output.h"
#include "scenelib/scenelib.h"

namespace bench {

using scenelib::SceneFormat;
using scenelib::Vec4;

class FragmentLog : private scenelib::FragmentRecorder {
public:
    // Patches are recorded as write_patch writes them in format, with
    // surface_name (or null) as the current surface.
    FragmentLog(SceneFormat format, const char* surface_name);

    void add_patch(const Vec4* vertices, const Vec4* normals);

    std::size_t patches() const { return patches_; }
    std::size_t fragments() const { return ops_.size(); }
    // The text of all fragments, formatted once with snprintf.
    const std::string& text() const { return text_; }

    void replay_fprintf(std::FILE* stream) const;
    void replay_fwrite(std::FILE* stream) const;
    void replay_fwrite_block(std::FILE* stream) const;
    void replay_to_chars(std::FILE* stream) const;

private:
    // What a fragment takes, as printf arguments: nothing, one count, one
    // surface name, or reals only (as many as its conversions).
    enum class Args : std::uint8_t { none, count, name, reals };
    // A run of literal text followed by one conversion ('g', 'd', 's'), or
    // by none (0) at the end of the format.
    struct Piece {
        std::string literal;
        char conversion;
    };
    struct Shape {
        std::string format;
        Args args;
        int reals;
        std::vector<Piece> pieces;
    };

    void fragment(const char* format, const scenelib::FragmentArg* args,
                  std::size_t count) override;
    void end_literal();
    void record(const std::string& format, const scenelib::FragmentArg* args, std::size_t count);
    std::uint8_t shape_of(const std::string& format, const scenelib::FragmentArg* args,
                          std::size_t count);

    SceneFormat format_;
    const char* name_;
    std::size_t name_length_;
    std::vector<Shape> shapes_;
    std::vector<std::uint8_t> ops_;
    std::vector<double> reals_;
    std::vector<int> counts_;
    std::vector<std::uint32_t> lengths_;
    std::string text_;
    // The literal text of the current patch since its last conversion.
    std::string literal_;
    std::size_t patches_ = 0;
};

}  // namespace bench
