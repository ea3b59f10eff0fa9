// Fuzz target: one SceneWriter on a captured stream, driven call by call as
// the input spells out, with every kind of argument the API takes: numbers
// that are not finite, huge and tiny, degenerate shapes, meshes of the
// caller's own, hostile surface names, format switches.  Each call must
// either throw a SceneError and leave the stream and the writer's settings
// as they were, or write text that the format's reader could take:
//
//   every text format  printable ASCII, blanks and newlines only; no "nan"
//                      or "inf" word; braces and brackets balanced in the
//                      formats that have them
//   polyray            the stand-in's reader reads the call's text, and at
//                      the end the whole scene, without an error (its own
//                      limits on numbers and counts aside)
//   pbrt               quotes closed on their line, each escape one that
//                      pbrt reads, brackets unnested and closed, no '#';
//                      a caller's name inside a string may carry bytes
//                      above 0x7F (pbrt reads UTF-8, and passes other
//                      bytes through as they are); NamedMaterial names the
//                      writer's current surface
//   x3d                DEF and USE names are identifiers, DEF the surface
//                      just made, USE the current one
//   glb                written whole when its scene ends (finish, or the
//                      first statement in another format): "glTF" and a
//                      length field equal to the file's size
//   none               nothing
//
// The byte code: the first byte picks the writer's format (bytes from 0xF0
// first try a code the library does not know, which must throw), then
// calls follow, each an operation byte (modulo the operation count) and its
// arguments; a value whose bytes have run out reads as zero.
//
//   real     as reals.h spells it: below 0xC0 (byte - 0x60) / 4; 0xC0 to
//            0xDF special_reals; from 0xE0 the next 8 bytes as a double,
//            least significant first
//   vector   four reals x, y, z, w
//   integer  below 0xF0: byte - 0x40; else special_integers
//   steps    a mesh resolution: below 0xF0 byte % 9; else special_steps
//   name     a length byte: below 0xF0 byte % 12 characters follow, each
//            below 0x60 an identifier's character, below 0xA0 a hostile one
//            (hostile_characters), else the byte itself; from 0xF0 one of
//            fixed_names
//   corners  a count byte (below 0xF0 byte % 8, else special_counts), then
//            for each corner a byte: below 0x20 (after the first corner) a
//            copy of an earlier corner, else a vector follows
//
// The operations, by their byte modulo 19, and what follows each:
//
//    0 set_format           a byte: below 0xF0 the code byte % format_count(),
//                           else a code the library does not know
//    1 set_surface_name     name
//    2 set_mesh_resolution  steps, steps
//    3 viewpoint            from, at, up vectors; angle, aspect, hither
//                           reals; two integers
//    4 light                vector (intensity in w)
//    5 background           vector
//    6 surface              colour vector, seven reals
//    7 polygon              a mode byte (bit 0 the pointer overload, bit 1
//                           null corners with it), corners
//    8 patch                as polygon, then the normals as corners (mode
//                           bit 2: one normal too many for the vectors'
//                           overload; bit 3: null normals, not corners)
//    9 cone                 base, apex vectors; a byte, bit 0 approximate
//   10 cone_mesh            base, apex vectors
//   11 box                  two vectors
//   12 sphere               vector; a byte, bit 0 approximate
//   13 sphere_mesh          vector
//   14 torus                centre, normal vectors; two reals; a byte, bit 0
//                           approximate
//   15 torus_mesh           centre, normal vectors; two reals
//   16 superquadric         centre vector; five reals
//   17 mesh                 a mode byte: 3 (mod 4) the library's torus mesh of
//                           two vectors, two reals and two steps; else a byte
//                           (mod 7 corners), the positions as vectors, the
//                           normals as vectors made unit (mode 1: as they
//                           are; mode 2: one short), a byte (mod 7
//                           triangles), three index bytes each (mod corners
//                           + 1, from 0xF0 the largest index)
//   18 finish
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "printable.h"
#include "reals.h"
#include "scene_reader.h"
#include "scenelib/mesh.h"
#include "scenelib/scene_writer.h"
#include "support/memory_stream.h"

namespace {

using scenelib::Mesh;
using scenelib::SceneError;
using scenelib::SceneFormat;
using scenelib::SceneWriter;
using scenelib::Vec4;

// The input being run, for the survey of findings.
const std::uint8_t* current_data = nullptr;
std::size_t current_size = 0;

// Whether the current call's numbers had extreme magnitudes
// (Input::extremes), which sets its findings apart in the survey.
int current_extremes = 0;

// Thrown to leave an input once its finding is surveyed.
struct Surveyed {};

// A finding's kind: its message up to the first number, quote or newline,
// as a file name.
std::string finding_kind(const std::string& what) {
    std::string kind;
    for (const char c : what) {
        if ((c >= '0' && c <= '9') || c == '"' || c == '\n' || kind.size() >= 120) break;
        kind += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? c : '_';
    }
    return kind;
}

// Aborts, for libFuzzer to keep the input.  With SCENE_WRITER_FUZZER_SURVEY
// set to a directory, the first input of each kind of finding is kept there
// instead (KIND.input and KIND.txt, its message) and the run goes on, so
// that one run shows every kind of fault and not only the first.
[[noreturn]] void finding(const std::string& what) {
    static const char* const survey = std::getenv("SCENE_WRITER_FUZZER_SURVEY");
    if (survey == nullptr || *survey == '\0') {
        std::fprintf(stderr, "scene_writer_fuzzer: %s\n", what.c_str());
        std::abort();
    }
    static std::set<std::string> seen;
    const char* const magnitudes[4] = {"", "_huge", "_tiny", "_huge_tiny"};
    const std::string kind = finding_kind(what) + magnitudes[current_extremes & 3];
    if (seen.insert(kind).second) {
        std::fprintf(stderr, "scene_writer_fuzzer: new kind of finding: %s\n", what.c_str());
        const std::string base = std::string(survey) + "/" + kind;
        if (std::FILE* f = std::fopen((base + ".input").c_str(), "wb")) {
            std::fwrite(current_data, 1, current_size, f);
            std::fclose(f);
        }
        if (std::FILE* f = std::fopen((base + ".txt").c_str(), "w")) {
            std::fprintf(f, "%s\n", what.c_str());
            std::fclose(f);
        }
    }
    throw Surveyed{};
}

const fuzzreals::SpecialReals special_reals = fuzzreals::special_reals({
    1e300,        -1e300, 1e-300,
    1e155,  // its square overflows
    -1e155,
    1e-170,  // its square underflows
    1e12,    // the polyray reader's largest number
    1.0000001e12, 1e13,   179.999999, 180.0,  1e-6, 1e6, 0.5, 3.141592653589793,
    90.0,         1e-5,   5e-6,       4.9e-6,
});

const int special_integers[16] = {0,    -1,    1,      INT_MAX, INT_MIN, 32767,   32768, 4096,
                                  4097, 65536, 100000, -32768,  3,       1000000, 2,     4};

// Invalid resolutions, and 1; the valid ones stay small so that an input's
// meshes stay fast.
const int special_steps[16] = {-1, 0,      INT_MIN, INT_MAX, 32768, -32768, 65537, 1,
                               1,  -32767, 32769,   -2,      0,     1,      -1,    1};

const int special_counts[16] = {-1, INT_MIN, 32, 100, 3, 4, 0, 1, -2, 40, 3, 5, 6, 2, -100, 64};

// Letters, digits and '_' without n, i and f, so that no name spells one
// of the words the text check refuses.
constexpr char identifier_characters[] = "abcdeghjkABCDEGHJKqrQRxyzXYZ_0123456789_";
constexpr char hostile_characters[64] = {
    ' ',    '"',    '\\',   '\n', '\t',   '\r', '\b', '\f', '\0',   '\x01', '\x1b', '\x7f', '\'',
    '#',    '[',    ']',    '{',  '}',    '<',  '>',  '%',  ',',    ';',    '=',    '/',    '*',
    '.',    '-',    '+',    '\v', '\x1f', '`',  '~',  '!',  '?',    '&',    '|',    '(',    ')',
    ':',    '@',    '$',    '^',  '"',    '\\', ' ',  '\n', '\x80', '\xc3', '\xa9', '\xff', '\xfe',
    '\xe2', '\x82', '\xac', '\t', '"',    '\\', ' ',  '\0', '\x02', '\x7f', '\x9b', 'a'};

std::vector<std::string> make_fixed_names() {
    return {
        "",
        "txt000",
        "_",
        "a1",
        "9a",
        "ab cd",
        "a\"b",
        "a\\b",
        "\"",
        "\\",
        "a\nb",
        std::string(9000, 'q'),            // longer than the writer's buffer
        std::string(9000, 'q') + "\"\\x",  // and escaped in pbrt
        "\xc3\xa9t\xc3\xa9",               // UTF-8
        "\xff\xfe",
        std::string("a\0b", 3),
    };
}

// The text of a finding, its backslashes written as \x5c too: the text
// under test is full of them, and a finding's \xNN must be told apart.
std::string printable(std::string_view text) { return standin::printable(text, "\\"); }

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ == size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    double real() {
        const double value = decode_real();
        const double magnitude = std::fabs(value);
        if (magnitude > 1e100) extremes |= 1;
        if (magnitude > 0.0 && magnitude < 1e-100) extremes |= 2;
        return traced(value);
    }
    // A braced list reads its four reals in order: x, y, z, w.
    Vec4 vector() { return Vec4{real(), real(), real(), real()}; }
    int integer() {
        const std::uint8_t tag = byte();
        return traced(tag < 0xF0 ? tag - 0x40 : special_integers[tag - 0xF0]);
    }
    int steps() {
        const std::uint8_t tag = byte();
        return traced(tag < 0xF0 ? tag % 9 : special_steps[tag - 0xF0]);
    }
    int count() {
        const std::uint8_t tag = byte();
        return traced(tag < 0xF0 ? tag % 8 : special_counts[tag - 0xF0]);
    }
    std::string name(const std::vector<std::string>& fixed) {
        std::string out = decode_name(fixed);
        if (tracing) trace_ += "\"" + printable(out) + "\" ";
        return out;
    }

    // count corners, each decoded or a copy of an earlier one.
    std::vector<Vec4> corners(int count) {
        std::vector<Vec4> out;
        for (int k = 0; k < count; ++k) {
            const std::uint8_t tag = byte();
            if (tag < 0x20 && !out.empty())
                out.push_back(out[tag % out.size()]);
            else
                out.push_back(vector());
        }
        return out;
    }

    // With SCENE_WRITER_FUZZER_TRACE set, each call is printed with the
    // values decoded for it, to see what an input does.
    const bool tracing = std::getenv("SCENE_WRITER_FUZZER_TRACE") != nullptr;
    // Whether the values decoded for the call had magnitudes above 1e100
    // (bit 0) or below 1e-100 (bit 1), for the survey of findings.
    int extremes = 0;
    std::string take_trace() {
        std::string taken;
        taken.swap(trace_);
        return taken;
    }
    template <class T>
    T traced(T value) {
        if (tracing) {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g ", static_cast<double>(value));
            trace_ += text;
        }
        return value;
    }

private:
    double decode_real() {
        const std::uint8_t tag = byte();
        return fuzzreals::decode_real(tag, special_reals, [this] { return byte(); });
    }
    std::string decode_name(const std::vector<std::string>& fixed) {
        const std::uint8_t tag = byte();
        if (tag >= 0xF0) return fixed[tag - 0xF0];
        std::string out;
        for (int k = tag % 12; k > 0; --k) {
            const std::uint8_t c = byte();
            if (c < 0x60)
                out += identifier_characters[c % (sizeof identifier_characters - 1)];
            else if (c < 0xA0)
                out += hostile_characters[c - 0x60];
            else
                out += static_cast<char>(c);
        }
        return out;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::string trace_;
};

// The mesh files keep their scene until its end, as glb does, and write a
// file there whose bytes are theirs to check (their own tests read them).
bool keeps_own_file(SceneFormat f) {
    for (const char* name : {"obj", "ply", "stl", "3mf"})
        if (std::strcmp(scenelib::format_name(f), name) == 0) return true;
    return false;
}

bool is_text_format(SceneFormat f) {
    return std::strcmp(scenelib::format_name(f), "glb") != 0 && !keeps_own_file(f);
}

// The text of a call, shortened for a message.
std::string excerpt(std::string_view text) {
    if (text.size() <= 600) return printable(text);
    return printable(text.substr(0, 300)) + " ... " + printable(text.substr(text.size() - 300));
}

bool identifier(std::string_view name) {
    const auto letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    if (name.empty() || !letter(name[0])) return false;
    for (const char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

bool word_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool non_finite_word(std::string_view word) {
    std::string lower;
    for (const char c : word) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "nan" || lower == "inf" || lower == "infinity";
}

// The words of text outside pbrt's strings (skip_strings) and each one's
// start.
std::vector<std::pair<std::size_t, std::string_view>> words(std::string_view text,
                                                            bool skip_strings) {
    std::vector<std::pair<std::size_t, std::string_view>> out;
    for (std::size_t i = 0; i < text.size();) {
        if (skip_strings && text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
        } else if (word_character(text[i])) {
            const std::size_t from = i;
            while (i < text.size() && word_character(text[i])) ++i;
            out.emplace_back(from, text.substr(from, i - from));
        } else {
            ++i;
        }
    }
    return out;
}

// What is wrong with text written in a text format, or "".
struct TextCheck {
    std::string fault;
    void fail(const std::string& what) {
        if (fault.empty()) fault = what;
    }
};

void check_characters(std::string_view text, bool pbrt, TextCheck& check) {
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (pbrt && text[i] == '"') in_string = !in_string;
        if (pbrt && in_string && text[i] == '\\') {
            ++i;
            continue;
        }
        const bool allowed =
            (byte >= 0x20 && byte < 0x7f) || byte == '\n' || (pbrt && in_string && byte >= 0x80);
        if (!allowed) {
            check.fail("byte 0x" + printable(std::string(1, text[i])) + " at offset " +
                       std::to_string(i));
            return;
        }
    }
}

void check_balance(std::string_view text, bool x3d_comments, TextCheck& check) {
    std::string open;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (x3d_comments && c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (c == '{' || c == '[') open += c;
        if (c == '}' || c == ']') {
            if (open.empty() || open.back() != (c == '}' ? '{' : '[')) {
                check.fail(std::string("unbalanced '") + c + "' at offset " + std::to_string(i));
                return;
            }
            open.pop_back();
        }
    }
    if (!open.empty()) check.fail("'" + open + "' not closed");
}

// pbrt's tokens: strings on one line with its escapes, unnested brackets,
// no comments (the library writes none, so a '#' would hide the rest of
// its line).  Returns the strings that follow the NamedMaterial directive.
std::vector<std::string> check_pbrt(std::string_view text, TextCheck& check) {
    std::vector<std::string> materials;
    bool in_bracket = false;
    bool after_named_material = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            std::string value;
            ++i;
            for (; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\n') {
                    check.fail("a string across lines at offset " + std::to_string(i));
                    return materials;
                }
                if (text[i] == '\\') {
                    ++i;
                    const char e = i < text.size() ? text[i] : '\0';
                    if (std::strchr("\"\\ntrbf'", e) == nullptr || e == '\0') {
                        check.fail("escape \\" + printable(std::string(1, e)) +
                                   " pbrt does not read, at offset " + std::to_string(i));
                        return materials;
                    }
                    const char* from = "ntrbf";
                    const char* to = "\n\t\r\b\f";
                    const char* found = std::strchr(from, e);
                    value += found != nullptr ? to[found - from] : e;
                } else {
                    value += text[i];
                }
            }
            if (i >= text.size()) {
                check.fail("an unclosed string");
                return materials;
            }
            ++i;
            if (after_named_material) materials.push_back(value);
            after_named_material = false;
        } else if (c == '[' || c == ']') {
            if ((c == '[') == in_bracket) {
                check.fail(std::string(c == '[' ? "a nested '['" : "a ']' without '['") +
                           " at offset " + std::to_string(i));
                return materials;
            }
            in_bracket = c == '[';
            after_named_material = false;
            ++i;
        } else if (c == '#') {
            check.fail("a comment at offset " + std::to_string(i));
            return materials;
        } else if (c == ' ' || c == '\n') {
            ++i;
        } else {
            const std::size_t from = i;
            while (i < text.size() && text[i] != ' ' && text[i] != '\n' && text[i] != '"' &&
                   text[i] != '[' && text[i] != ']')
                ++i;
            after_named_material = text.substr(from, i - from) == "NamedMaterial";
        }
    }
    if (in_bracket) check.fail("an unclosed '['");
    return materials;
}

void check_x3d_names(std::string_view text, const std::string& current_before,
                     const std::string& current_after, TextCheck& check) {
    const auto list = words(text, false);
    for (std::size_t k = 0; k < list.size(); ++k) {
        const bool def = list[k].second == "DEF", use = list[k].second == "USE";
        if (!def && !use) continue;
        // The word that follows, as X3D reads a name: up to the next blank.
        const std::size_t from = list[k].first + 4;
        std::size_t to = from;
        while (to < text.size() && text[to] != ' ' && text[to] != '\n') ++to;
        const std::string_view name = text.substr(from, to - from);
        if (!identifier(name)) {
            check.fail(std::string(def ? "DEF" : "USE") + " of \"" + printable(name) +
                       "\", which is no identifier");
            return;
        }
        const std::string& expected = def ? current_after : current_before;
        if (name != expected) {
            check.fail(std::string(def ? "DEF" : "USE") + " of \"" + printable(name) +
                       "\" where the current surface is \"" + printable(expected) + "\"");
            return;
        }
    }
}

// The stand-in's reader over a piece of polyray text: a viewpoint before it
// and an object after it make any whole statements a scene, and a
// definition of the current surface name lets a primitive refer to it.
const char* const polyray_viewpoint =
    "viewpoint { from <0, 0, -5> at <0, 0, 0> up <0, 1, 0> angle 45 aspect 1 hither 0.001 "
    "resolution 4, 4 }\n";
const char* const polyray_object = "object { sphere <0, 0, 0>, 1 }\n";

std::string polyray_definition(const std::string& name) {
    return "define " + name + " texture { surface { } }\n";
}

// The reader's own limits on numbers, resolutions and counts are narrower
// than what the library may write; reaching one is not a fault of the text.
bool reader_limit(const std::string& error) {
    return error.find("is beyond the limit of") != std::string::npos ||
           error.find("is outside the limits") != std::string::npos ||
           error.find(": more than ") != std::string::npos ||
           error.find("is too large") != std::string::npos;
}

// The polyray reader's verdict on text, "" when it reads it.
std::string polyray_fault(const std::string& prefix, std::string_view text, bool* limited) {
    const std::string scene =
        std::string(polyray_viewpoint) + prefix + std::string(text) + polyray_object;
    const polyray::ReadResult result = polyray::read_scene(scene, "scene.pi");
    if (result.ok()) return "";
    if (reader_limit(result.error)) {
        *limited = true;
        return "";
    }
    return "the polyray reader refuses it: " + result.error;
}

// Parses the glb file at the start of bytes: "glTF", the version, then the
// length of the whole file.  Returns the length, or 0 with *fault set.
std::size_t glb_file(std::string_view bytes, std::string* fault) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "glTF") != 0) {
        *fault = "no glb file where one was due: " + excerpt(bytes.substr(0, 64));
        return 0;
    }
    std::uint32_t length = 0;
    for (int k = 0; k < 4; ++k)
        length |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[8 + k])) << (8 * k);
    if (length < 12 || length > bytes.size()) {
        *fault = "a glb file whose length field " + std::to_string(length) + " is not its size (" +
                 std::to_string(bytes.size()) + " bytes follow)";
        return 0;
    }
    return length;
}

class Run {
public:
    Run(const std::uint8_t* data, std::size_t size)
        : in_(data, size), fixed_names_(make_fixed_names()) {}
    void go() {
        const int count = scenelib::format_count();
        const std::uint8_t first = in_.byte();
        if (first >= 0xF0) {
            const int unknown[4] = {-1, count, 32767, -32768};
            const auto code = static_cast<SceneFormat>(unknown[first % 4]);
            try {
                SceneWriter refused(memory_.get(), code);
                finding("a writer of unknown format " + std::to_string(static_cast<int>(code)) +
                        " was made");
            } catch (const SceneError&) {
            }
            if (size() != 0)
                finding("the refused writer wrote " + std::to_string(size()) + " bytes");
        }
        SceneWriter writer(memory_.get(), static_cast<SceneFormat>(first % count));
        writer_ = &writer;
        while (!in_.empty()) step();
        if (!writer.finished()) call("finish", [&] { writer_->finish(); });
        if (!writer.finished()) finding("finish() did not finish the scene");
        check_whole_polyray();
        writer_ = nullptr;
    }

private:
    std::size_t size() { return memory_.size(); }
    std::string_view since(std::size_t from) { return memory_.view(from); }
    SceneWriter& w() { return *writer_; }

    // One call of the writer and the checks of what it did.  Setters write
    // nothing; every other call is a statement.
    void call(const char* what, const std::function<void()>& body, bool statement = true) {
        const std::size_t before = size();
        const SceneFormat format = w().format();
        const std::string name_before = w().surface_name();
        const int u = w().mesh_u(), v = w().mesh_v();
        const bool finished = w().finished();
        if (in_.tracing)
            std::fprintf(stderr, "%s in %s: %s\n", what, scenelib::format_name(format),
                         in_.take_trace().c_str());
        current_extremes = in_.extremes;
        in_.extremes = 0;
        std::string message;
        bool threw = false;
        try {
            body();
        } catch (const SceneError& e) {
            threw = true;
            message = e.what();
        } catch (const std::exception& e) {
            finding(std::string(what) + " threw something other than a SceneError: " + e.what());
        }
        const std::string_view text = since(before);
        if (threw) {
            if (!text.empty())
                finding(std::string(what) + " threw \"" + printable(message) + "\" but wrote " +
                        std::to_string(text.size()) + " bytes: " + excerpt(text));
            if (message.empty())
                finding(std::string(what) + " threw a SceneError without a message");
            // One line of text: a control character other than a tab would
            // break the line, cut it short (a NUL) or play on the terminal
            // the message is printed on.
            for (const char c : message)
                if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
                    finding(std::string(what) +
                            " threw a message with a control character: " + printable(message));
            if (w().format() != format || w().surface_name() != name_before || w().mesh_u() != u ||
                w().mesh_v() != v)
                finding(std::string(what) + " threw \"" + printable(message) +
                        "\" but changed the writer's settings");
            if (statement && format == glb_format_ && !glb_open_) glb_maybe_ = true;
            if (statement && format == scenelib::SceneFormat::polyray) polyray_whole_ = false;
            return;
        }
        if (finished && statement) finding(std::string(what) + " after finish() did not throw");
        if (!statement) {
            std::string_view rest = text;
            // A change of format ends the old format's scene: a glb left
            // open writes its file here.
            if (std::strcmp(what, "set_format") == 0 && w().format() != format &&
                (glb_open_ || glb_maybe_)) {
                if (glb_open_ || !rest.empty()) {
                    std::string fault;
                    const std::size_t length = glb_file(rest, &fault);
                    if (length == 0)
                        finding(std::string(what) + (rest.empty()
                                                         ? ": the glb scene before it was lost"
                                                         : ": " + fault));
                    rest.remove_prefix(length);
                }
                glb_open_ = glb_maybe_ = false;
            }
            // A mesh file's scene ends here with its file.
            if (std::strcmp(what, "set_format") == 0 && w().format() != format &&
                keeps_own_file(format))
                rest = {};
            if (!rest.empty())
                finding(std::string(what) + " wrote " + std::to_string(rest.size()) +
                        " bytes: " + excerpt(rest));
            return;
        }
        check_statement(what, format, name_before, text);
    }

    void check_statement(const char* what, SceneFormat format, const std::string& name_before,
                         std::string_view text) {
        const bool finish = std::strcmp(what, "finish") == 0;
        // A glb scene left open goes out ahead of the first statement in
        // another format, or at finish.
        if (glb_open_ || glb_maybe_ || (finish && format == glb_format_)) {
            const bool due = glb_open_ && (finish || format != glb_format_);
            const bool may = finish || format != glb_format_;
            if (may && (due || text.compare(0, 4, "glTF") == 0)) {
                std::string fault;
                const std::size_t length = glb_file(text, &fault);
                if (length == 0)
                    finding(std::string(what) + (glb_open_ && text.empty()
                                                     ? ": the glb scene before it was lost"
                                                     : ": " + fault));
                text.remove_prefix(length);
            }
            if (may) glb_open_ = glb_maybe_ = false;
        }
        if (keeps_own_file(format)) {
            if (!finish && !text.empty())
                finding(std::string(what) + " in " + scenelib::format_name(format) + " wrote " +
                        std::to_string(text.size()) + " bytes before the scene's end");
            return;
        }
        if (!is_text_format(format)) {
            if (!text.empty())
                finding(std::string(what) + " in glb wrote " + std::to_string(text.size()) +
                        " bytes before the scene's end");
            if (!finish) glb_open_ = true;
            return;
        }
        if (finish) {
            if (!text.empty())
                finding("finish wrote " + std::to_string(text.size()) + " bytes in " +
                        scenelib::format_name(format) + ": " + excerpt(text));
            return;
        }
        const std::string fault = text_fault(format, name_before, text);
        if (!fault.empty())
            finding(std::string(what) + " in " + scenelib::format_name(format) + ": " + fault +
                    "\nthe call wrote: " + excerpt(text));
        if (format == SceneFormat::polyray) {
            polyray_text_ += text;
            if (!name_before.empty()) polyray_names_.insert(name_before);
        } else {
            polyray_whole_ = false;
        }
    }

    std::string text_fault(SceneFormat format, const std::string& name_before,
                           std::string_view text) {
        TextCheck check;
        const bool pbrt = format == SceneFormat::pbrt;
        if (format == SceneFormat::none && !text.empty()) check.fail("the format none wrote");
        check_characters(text, pbrt, check);
        for (const auto& word : words(text, pbrt))
            if (non_finite_word(word.second))
                check.fail("the word \"" + std::string(word.second) + "\" at offset " +
                           std::to_string(word.first));
        if (pbrt) {
            for (const std::string& material : check_pbrt(text, check))
                if (material != name_before)
                    check.fail("NamedMaterial \"" + printable(material) +
                               "\" where the current surface is \"" + printable(name_before) +
                               "\"");
        }
        if (format == SceneFormat::x3d) {
            check_balance(text, true, check);
            check_x3d_names(text, name_before, w().surface_name(), check);
        }
        if (format == SceneFormat::povray1 || format == SceneFormat::povray2 ||
            format == SceneFormat::vivid)
            check_balance(text, false, check);
        if (format == SceneFormat::polyray && check.fault.empty()) {
            bool limited = false;
            check.fail(polyray_fault(name_before.empty() ? "" : polyray_definition(name_before),
                                     text, &limited));
            if (limited) polyray_whole_ = false;
        }
        return check.fault;
    }

    // A scene written in polyray throughout reads back whole.
    void check_whole_polyray() {
        if (!polyray_whole_ || polyray_text_.empty()) return;
        std::string definitions;
        for (const std::string& name : polyray_names_) definitions += polyray_definition(name);
        bool limited = false;
        const std::string fault = polyray_fault(definitions, polyray_text_, &limited);
        if (!fault.empty()) finding("the whole polyray scene: " + fault);
    }

    Mesh decoded_mesh() {
        Mesh m;
        const std::uint8_t mode = in_.byte();
        if (mode % 4 == 3) {
            // The library's own mesh of a torus, with corners it vouches for.
            const Vec4 center = in_.vector(), normal = in_.vector();
            const double major = in_.real(), minor = in_.real();
            const int u = in_.steps(), v = in_.steps();
            try {
                return scenelib::torus_mesh(center, normal, major, minor, u, v);
            } catch (const SceneError&) {
                return m;
            }
        }
        const int corners = in_.byte() % 7;
        for (int k = 0; k < corners; ++k) {
            const Vec4 p = in_.vector();
            m.positions.push_back({p.x, p.y, p.z});
        }
        // Normals made unit here unless the mode keeps them as decoded; a
        // corner short of one when the mode says so.
        const int normals = mode % 4 == 2 ? corners - 1 : corners;
        for (int k = 0; k < normals; ++k) {
            Vec4 n = in_.vector();
            const double length = std::sqrt((n.x * n.x + n.y * n.y) + n.z * n.z);
            if (mode % 4 != 1 && std::isfinite(length) && length > 0.0) {
                n.x /= length;
                n.y /= length;
                n.z /= length;
            }
            m.normals.push_back({n.x, n.y, n.z});
        }
        const int triangles = in_.byte() % 7;
        for (int t = 0; t < triangles; ++t) {
            std::array<std::uint32_t, 3> triangle;
            for (std::uint32_t& index : triangle) {
                const std::uint8_t b = in_.byte();
                index = b >= 0xF0 ? UINT32_MAX : static_cast<std::uint32_t>(b % (corners + 1));
            }
            m.triangles.push_back(triangle);
        }
        return m;
    }

    void corners_call(const char* what, bool patch) {
        const std::uint8_t mode = in_.byte();
        const int count = in_.count();
        const int decoded = count < 0 ? 0 : count;
        const std::vector<Vec4> vertices = in_.corners(decoded);
        std::vector<Vec4> normals = patch ? in_.corners(decoded) : std::vector<Vec4>();
        // The pointer overload where the count is its own (negative, or
        // with null corners), else either.
        const bool pointer = count < 0 || (mode & 1) != 0;
        const bool null = (mode & 2) != 0 && pointer;
        const Vec4* v = null ? nullptr : vertices.data();
        if (!patch) {
            if (pointer)
                call(what, [&] { w().polygon(count, v); });
            else
                call(what, [&] { w().polygon(vertices); });
            return;
        }
        if (!pointer && (mode & 4) != 0) normals.push_back(Vec4{0.0, 0.0, 1.0, 0.0});
        // Null normals with the corners given, or null corners with the
        // normals given.
        const Vec4* n = normals.data();
        if (null && (mode & 8) != 0) {
            v = vertices.data();
            n = nullptr;
        }
        if (pointer)
            call(what, [&] { w().patch(count, v, n); });
        else
            call(what, [&] { w().patch(vertices, normals); });
    }

    void step() {
        enum Op {
            set_format,
            set_surface_name,
            set_mesh_resolution,
            viewpoint,
            light,
            background,
            surface,
            polygon,
            patch,
            cone,
            cone_mesh,
            box,
            sphere,
            sphere_mesh,
            torus,
            torus_mesh,
            superquadric,
            mesh,
            finish,
            op_count
        };
        switch (in_.byte() % op_count) {
        case set_format: {
            const std::uint8_t b = in_.byte();
            const int count = scenelib::format_count();
            const int unknown[8] = {-1, count, count + 1, 32767, -32768, 255, 256, 64};
            const int code = in_.traced(b < 0xF0 ? b % count : unknown[b % 8]);
            const auto format = static_cast<SceneFormat>(code);
            call(
                "set_format",
                [&] {
                    w().set_format(format);
                    if (w().format() != format) finding("set_format kept another format");
                },
                false);
            break;
        }
        case set_surface_name: {
            const std::string name = in_.name(fixed_names_);
            call(
                "set_surface_name",
                [&] {
                    w().set_surface_name(name);
                    if (w().surface_name() != name) finding("set_surface_name kept another name");
                },
                false);
            break;
        }
        case set_mesh_resolution: {
            const int u = in_.steps(), v = in_.steps();
            call(
                "set_mesh_resolution",
                [&] {
                    w().set_mesh_resolution(u, v);
                    if (w().mesh_u() != u || w().mesh_v() != v)
                        finding("set_mesh_resolution kept another resolution");
                },
                false);
            break;
        }
        case viewpoint: {
            const Vec4 from = in_.vector(), at = in_.vector(), up = in_.vector();
            const double angle = in_.real(), aspect = in_.real(), hither = in_.real();
            const int x = in_.integer(), y = in_.integer();
            call("viewpoint", [&] { w().viewpoint(from, at, up, angle, aspect, hither, x, y); });
            break;
        }
        case light: {
            const Vec4 l = in_.vector();
            call("light", [&] { w().light({l.x, l.y, l.z, l.w}); });
            break;
        }
        case background: {
            const Vec4 c = in_.vector();
            call("background", [&] { w().background(c); });
            break;
        }
        case surface: {
            const Vec4 c = in_.vector();
            double k[7];
            for (double& value : k) value = in_.real();
            call("surface", [&] {
                const std::string name = w().surface(c, k[0], k[1], k[2], k[3], k[4], k[5], k[6]);
                if (name != w().surface_name())
                    finding("surface returned \"" + printable(name) +
                            "\" but the current surface is \"" + printable(w().surface_name()) +
                            "\"");
            });
            break;
        }
        case polygon:
            corners_call("polygon", false);
            break;
        case patch:
            corners_call("patch", true);
            break;
        case cone: {
            const Vec4 base = in_.vector(), apex = in_.vector();
            const bool approximate = (in_.byte() & 1) != 0;
            call("cone", [&] { w().cone(base, apex, approximate); });
            break;
        }
        case cone_mesh: {
            const Vec4 base = in_.vector(), apex = in_.vector();
            call("cone_mesh", [&] { w().cone_mesh(base, apex); });
            break;
        }
        case box: {
            const Vec4 p = in_.vector(), q = in_.vector();
            call("box", [&] { w().box(p, q); });
            break;
        }
        case sphere: {
            const Vec4 s = in_.vector();
            const bool approximate = (in_.byte() & 1) != 0;
            call("sphere", [&] { w().sphere(s, approximate); });
            break;
        }
        case sphere_mesh: {
            const Vec4 s = in_.vector();
            call("sphere_mesh", [&] { w().sphere_mesh(s); });
            break;
        }
        case torus: {
            const Vec4 c = in_.vector(), n = in_.vector();
            const double major = in_.real(), minor = in_.real();
            const bool approximate = (in_.byte() & 1) != 0;
            call("torus", [&] { w().torus(c, n, major, minor, approximate); });
            break;
        }
        case torus_mesh: {
            const Vec4 c = in_.vector(), n = in_.vector();
            const double major = in_.real(), minor = in_.real();
            call("torus_mesh", [&] { w().torus_mesh(c, n, major, minor); });
            break;
        }
        case superquadric: {
            const Vec4 c = in_.vector();
            double k[5];
            for (double& value : k) value = in_.real();
            call("superquadric", [&] { w().superquadric(c, k[0], k[1], k[2], k[3], k[4]); });
            break;
        }
        case mesh: {
            const Mesh m = decoded_mesh();
            call("mesh", [&] { w().mesh(m); });
            break;
        }
        case finish:
            call("finish", [&] { w().finish(); });
            if (!w().finished()) finding("finish() did not finish the scene");
            break;
        }
    }

    Input in_;
    std::vector<std::string> fixed_names_;
    scenetest::MemoryStream memory_;
    SceneWriter* writer_ = nullptr;
    // glb's code where the library has it, else one no format has.
    SceneFormat glb_format_ = glb_code();
    // Whether a glb scene is open with statements in it (its file must come
    // next), or may be open (a statement failed in it).
    bool glb_open_ = false;
    bool glb_maybe_ = false;
    // The scene's polyray text, while every statement so far was polyray's
    // and within the reader's limits, and the names it refers to.
    bool polyray_whole_ = true;
    std::string polyray_text_;
    std::set<std::string> polyray_names_;

    static SceneFormat glb_code() {
        SceneFormat code;
        if (scenelib::format_from_name("glb", &code)) return code;
        return static_cast<SceneFormat>(-1);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    current_data = data;
    current_size = size;
    try {
        Run(data, size).go();
    } catch (const Surveyed&) {
    }
    return 0;
}
