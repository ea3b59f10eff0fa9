/*
 * Turns Polyray scene text into a Scene in one forward pass, or into one error message that names
 * the file and line. Reader pulls tokens from the Lexer with one token of lookahead; read() picks
 * a method by the first word of a statement, and that method consumes the rest of it and adds to
 * the scene. Names are looked up as they are met, so a texture must be defined before an object
 * uses it. Patch corners and normals go through DistinctValues, which shares equal ones. Syntax
 * errors and exceeded limits are thrown as ReadError, which read_scene turns into the result's
 * text.
 */
#include "scene_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <system_error>
#include <utility>

#include "lexer.h"

namespace polyray {
namespace {

// Reader::take() converts LexError to this type as well, so read_scene has a single type to catch.
struct ReadError {
    std::string message;
    int line;
};

// "%g" gives limits in messages a short form, where std::to_string would add six decimals. Its
// longest results, such as "-1.23457e+308", fit the buffer easily.
std::string format_number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The shapes "%g" writes: an optional minus, digits with an optional point,
// and an optional exponent.  Anything else, "nan" and "inf" included, is
// malformed; a leading plus is not written by "%g" and not taken either.
bool well_formed_number(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "-" and "." do not.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    // The lexer takes numbers greedily, so a token such as "1.5x" arrives whole and is refused
    // here, because i stops at the x.
    return i == s.size();
}

// The shapes "%g" writes, read in one pass where the value is exact in a
// double: at most 15 digits, and a power of ten within 10^22, are exact, so
// one multiplication or division rounds their product correctly and gives
// the double std::from_chars gives.  Anything else, six-digit "%g" numbers
// aside, is left to the slower path (false).
bool read_simple_number(std::string_view s, double& value) {
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::size_t i = 0;
    const bool negative = i < s.size() && s[i] == '-';
    if (negative) ++i;
    std::uint64_t digits = 0;
    int count = 0, exponent = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++count)
        digits = digits * 10 + static_cast<unsigned>(s[i] - '0');
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++count, --exponent)
            digits = digits * 10 + static_cast<unsigned>(s[i] - '0');
    // The count covers every written digit, leading zeros included: "0.000123456" has count 10,
    // digits 123456 and exponent -9. On a very long number `digits` may have wrapped around, but
    // the count then exceeds 15 and the value is never used.
    if (count == 0 || count > 15) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool down = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        int e = 0, e_digits = 0;
        // Stopping after four digits keeps e from overflowing. A fifth digit is left unread, so
        // the test of i below sends the number to the slower path.
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && e_digits < 4; ++i, ++e_digits)
            e = e * 10 + (s[i] - '0');
        if (e_digits == 0) return false;
        exponent += down ? -e : e;
    }
    // The exponent tested is the written one less the digits after the point: "1.5e22" gives 15
    // and 21 and is taken, while "1.5e-22" gives -23 and is left to the slower path.
    if (i != s.size() || exponent < -22 || exponent > 22) return false;
    const double m = static_cast<double>(digits);
    // For "-2.5e-05" digits is 25 and exponent is -1 - 5 = -6, so this computes 25 / 1e6. Dividing
    // by the exact 1e6 rounds once; multiplying by 1e-6, which no double holds exactly, would
    // round twice.
    value = exponent < 0 ? m / powers[-exponent] : m * powers[exponent];
    if (negative) value = -value;
    return true;
}

// The lexer delivers an unsigned "nan" or "inf" as a word, so number() asks here in order to
// report a malformed number. With a sign, as in "-inf", it arrives as a number token and
// well_formed_number refuses it.
bool names_non_finite(std::string_view word) {
    std::string lower;
    for (char c : word) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "nan" || lower == "inf" || lower == "infinity";
}

// Stores each distinct value once and gives back its index: an
// open-addressing table of indices into `values`, which compares the exact
// bits of the three coordinates.  A mesh repeats every corner in up to six
// patches, so this is what keeps a large mesh small.
class DistinctValues {
public:
    // The table stores positions in `values`, so the vector must outlive it and must not be
    // changed by anyone else in the meantime. Reallocation of the vector does no harm, as no
    // pointers into it are kept.
    explicit DistinctValues(std::vector<Vec3>& values) : values_(values) {}

    std::uint32_t add(Vec3 v) {
        // Keeps the table at most half full, which also guarantees the free slot that ends the
        // probing below. With 1024 slots, 512 values fit; the next call to add() doubles the table
        // first, even if its value turns out to be a repeat.
        if (2 * (values_.size() + 1) > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        const Bits key = bits(v);
        // Linear probing: a value sits at its hash's slot or in the run of used slots after it, so
        // reaching a free slot proves that it is new. Nothing is ever removed, which would break
        // such a run.
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == 0) {
                values_.push_back(v);
                slots_[i] = static_cast<std::uint32_t>(values_.size());
                return slots_[i] - 1;
            }
            if (bits(values_[slots_[i] - 1]) == key) return slots_[i] - 1;
        }
    }

private:
    using Bits = std::array<std::uint64_t, 3>;
    // Comparing bits rather than numbers keeps 0.0 and -0.0 apart, as two entries, and matches the
    // hash, which is taken from the same bits.
    static Bits bits(Vec3 v) {
        Bits b;
        std::memcpy(&b[0], &v.x, 8);
        std::memcpy(&b[1], &v.y, 8);
        std::memcpy(&b[2], &v.z, 8);
        return b;
    }
    // Small whole coordinates such as 1.0 and 2.0 differ only in their high bits, while the slot
    // is chosen by the low ones. The shifts bring high bits down so that such values spread over
    // the table.
    static std::size_t hash(const Bits& b) {
        std::uint64_t h = b[0] * 0x9e3779b97f4a7c15u;
        h = (h ^ (h >> 29) ^ b[1]) * 0xbf58476d1ce4e5b9u;
        h = (h ^ (h >> 31) ^ b[2]) * 0x94d049bb133111ebu;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
    // The size starts at 1024 and doubles, so it stays a power of two, which the masking in add()
    // relies on. Slots depend on the mask, so every value is placed anew; no comparison is needed,
    // since the values are already distinct.
    void grow() {
        std::vector<std::uint32_t> slots(slots_.empty() ? 1024 : 2 * slots_.size(), 0);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t index = 0; index < values_.size(); ++index) {
            std::size_t i = hash(bits(values_[index])) & mask;
            while (slots[i] != 0) i = (i + 1) & mask;
            slots[i] = static_cast<std::uint32_t>(index + 1);
        }
        slots_.swap(slots);
    }

    std::vector<Vec3>& values_;
    std::vector<std::uint32_t> slots_;  // index + 1 into values_, 0 when free
};

class Reader {
public:
    Reader(std::string_view text, const Limits& limits,
           const std::function<void(std::size_t)>& done_with)
        : lexer_(text), text_(text), limits_(limits), done_with_(done_with) {
        // Must come before any define(), so that index 0 is the surface surface_and_end() returns
        // for an object without a texture name.
        scene_.surfaces.push_back(default_surface());
        // Room for as many patches as the text could hold.  What is reserved
        // and never written costs address space, not memory, and the arrays
        // of a large mesh are then never copied as they grow.
        const std::size_t patches = std::min(limits.patches, text.size() / 100);
        // These are hints, not limits: a scene with more distinct corners than this makes the
        // vectors grow as usual.
        scene_.patches.reserve(patches);
        scene_.vertices.reserve(patches);
        scene_.normals.reserve(patches);
    }

    Scene read() {
        Token t = take();
        // The offset last passed to done_with_. The next call waits until at least 16 MiB more
        // have been read, so short statements do not cost a call each.
        std::size_t reported = 0;
        for (; t.kind != TokenKind::end; t = take()) {
            // Everything before the statement's first word has been read.
            const auto offset = static_cast<std::size_t>(t.text.data() - text_.data());
            if (done_with_ && offset - reported >= (std::size_t{16} << 20))
                done_with_(reported = offset);
            if (is_word(t, "viewpoint"))
                viewpoint();
            else if (is_word(t, "background"))
                scene_.background = vector();
            else if (is_word(t, "light"))
                light(t);
            else if (is_word(t, "define"))
                define();
            else if (is_word(t, "object"))
                object(t);
            else
                fail(t,
                     "expected a statement (viewpoint, background, light, define or object) but "
                     "found " +
                         describe(t));
        }
        // A scene without either renders nothing the caller asked for;
        // the Polyray renderer refuses it too.
        if (!has_viewpoint_) fail(t, "end of file without a viewpoint");
        if (scene_.objects.empty() && scene_.patches.empty())
            fail(t, "end of file without an object");
        // Moves the scene out, so a Reader serves for one call of read().
        return std::move(scene_);
    }

private:
    static bool is_word(const Token& t, std::string_view word) {
        return t.kind == TokenKind::word && t.text == word;
    }
    // The kind is tested first because the end token has an empty text, whose first character must
    // not be read.
    static bool is_punct(const Token& t, char c) {
        return t.kind == TokenKind::punct && t.text[0] == c;
    }

    [[noreturn]] static void fail(const Token& t, std::string what) {
        throw ReadError{std::move(what), t.line};
    }

    // The one way tokens reach the parser: a token that peek() has put aside comes first, and only
    // then is the lexer asked.
    Token take() {
        if (has_peeked_) {
            has_peeked_ = false;
            return peeked_;
        }
        try {
            return lexer_.next();
        } catch (const LexError& e) {
            throw ReadError{e.message, e.line};
        }
    }
    // Looks at the next token without consuming it, so repeated calls give the same one. The
    // reference is to peeked_, which a later peek() overwrites; callers that need the token longer
    // copy it.
    const Token& peek() {
        if (!has_peeked_) {
            peeked_ = take();
            has_peeked_ = true;
        }
        return peeked_;
    }

    void expect_punct(char c) {
        const Token t = take();
        if (!is_punct(t, c)) fail(t, std::string("expected '") + c + "' but found " + describe(t));
    }
    void expect_word(std::string_view word) {
        const Token t = take();
        if (!is_word(t, word))
            fail(t, "expected '" + std::string(word) + "' but found " + describe(t));
    }

    // Tries the fast path first. What that declines, whether merely long or malformed, is checked
    // for its form and then converted by std::from_chars.
    double number() {
        const Token t = take();
        if (t.kind == TokenKind::word && names_non_finite(t.text))
            fail(t, "malformed number " + describe(t));
        if (t.kind != TokenKind::number) fail(t, "expected a number but found " + describe(t));
        double value = 0.0;
        if (read_simple_number(t.text, value)) {
            // The fast path yields values up to almost 1e37, from 15 digits times 1e22, so the
            // limit has to be checked here too.
            if (std::fabs(value) > max_magnitude)
                fail(t, "number " + describe(t) + " is beyond the limit of " +
                            format_number(max_magnitude));
            return value;
        }
        if (!well_formed_number(t.text)) fail(t, "malformed number " + describe(t));
        // The token is a view into the middle of the text with no terminator after it, so the
        // conversion is bounded by both ends.
        const char* first = t.text.data();
        const char* last = first + t.text.size();
        const auto [end, ec] = std::from_chars(first, last, value);
        if (ec == std::errc::result_out_of_range) {
            // Only the exponent's sign tells an underflow, which we take as
            // zero, from an overflow.
            const auto e = t.text.find_first_of("eE");
            if (e == std::string_view::npos || t.text[e + 1] != '-')
                fail(t, "number " + describe(t) + " is beyond the limit of " +
                            format_number(max_magnitude));
            // "-1e-400" becomes -0.0 and "1e-400" becomes 0.0. Reading t.text[e + 1] above is
            // within bounds, since well_formed_number accepts no exponent without digits.
            value = t.text[0] == '-' ? -0.0 : 0.0;
        } else if (ec != std::errc() || end != last) {
            fail(t, "malformed number " + describe(t));
        }
        if (std::fabs(value) > max_magnitude)
            fail(t, "number " + describe(t) + " is beyond the limit of " +
                        format_number(max_magnitude));
        return value;
    }

    // Counts and resolutions, which the library writes with "%d".
    int whole_number() {
        // Copied before number() consumes it, because the check below is on the spelling: "3.0"
        // and "1e3" are refused although their values are whole. A minus is let through, so that
        // the caller's range check reports a negative count.
        const Token t = peek();
        const double value = number();
        if (t.text.find_first_not_of("-0123456789") != std::string_view::npos)
            fail(t, "expected a whole number but found " + describe(t));
        // Larger counts are beyond every limit anyway; stopping here keeps
        // the conversion to int defined.
        if (std::fabs(value) > 1e9) fail(t, "number " + describe(t) + " is too large");
        return static_cast<int>(value);
    }

    Vec3 vector() {
        expect_punct('<');
        Vec3 v;
        v.x = number();
        expect_punct(',');
        v.y = number();
        expect_punct(',');
        v.z = number();
        expect_punct('>');
        return v;
    }

    void comma_vector(Vec3& v) {
        expect_punct(',');
        v = vector();
    }
    double comma_number() {
        expect_punct(',');
        return number();
    }

    // Settings may come in any order; one given twice takes its last value, and one left out keeps
    // Camera's default. A second viewpoint changes the same camera, so it keeps what the first one
    // set. If the text ends inside the braces, the end token matches no setting and is reported.
    void viewpoint() {
        has_viewpoint_ = true;
        expect_punct('{');
        Camera& cam = scene_.camera;
        for (Token t = take(); !is_punct(t, '}'); t = take()) {
            if (is_word(t, "from"))
                cam.from = vector();
            else if (is_word(t, "at"))
                cam.at = vector();
            else if (is_word(t, "up"))
                cam.up = vector();
            else if (is_word(t, "angle"))
                cam.angle = number();
            else if (is_word(t, "aspect"))
                cam.aspect = number();
            else if (is_word(t, "hither"))
                cam.hither = number();
            else if (is_word(t, "resolution"))
                resolution(t);
            else
                fail(t,
                     "expected a viewpoint setting (from, at, up, angle, aspect, hither, "
                     "resolution) or '}' but found " +
                         describe(t));
        }
    }

    void resolution(const Token& keyword) {
        const int width = whole_number();
        expect_punct(',');
        const int height = whole_number();
        // Both sizes are checked before either is stored. The error carries the keyword's line, as
        // the numbers may stand on later lines.
        if (width < 1 || height < 1 || width > max_resolution || height > max_resolution)
            fail(keyword, "resolution " + std::to_string(width) + ", " + std::to_string(height) +
                              " is outside the limits 1 to " + std::to_string(max_resolution));
        scene_.camera.width = width;
        scene_.camera.height = height;
    }

    void light(const Token& keyword) {
        if (scene_.lights.size() == max_lights)
            fail(keyword, "more than " + std::to_string(max_lights) + " lights");
        Light l;
        l.colour = vector();
        comma_vector(l.position);
        scene_.lights.push_back(l);
    }

    // Reads "define NAME texture { surface { ... } }". The name is registered only after both
    // braces have closed, and `name` stays usable until then because its text views the scene
    // text, not the lexer.
    void define() {
        const Token name = take();
        if (name.kind != TokenKind::word)
            fail(name, "expected a texture name but found " + describe(name));
        // Entry 0 is the default surface, so the test is "greater than": max_surfaces definitions
        // fit beside it. Redefining a name uses up another entry.
        if (scene_.surfaces.size() > max_surfaces)
            fail(name, "more than " + std::to_string(max_surfaces) + " textures");
        expect_word("texture");
        expect_punct('{');
        expect_word("surface");
        expect_punct('{');
        // Settings left out stay at Surface's own defaults, with strengths of 0, and not at those
        // of default_surface(): an empty definition gives a black surface.
        Surface s;
        for (Token t = take(); !is_punct(t, '}'); t = take()) {
            if (is_word(t, "ambient")) {
                s.ambient_colour = vector();
                s.ambient = comma_number();
            } else if (is_word(t, "diffuse")) {
                s.diffuse_colour = vector();
                s.diffuse = comma_number();
            } else if (is_word(t, "specular")) {
                // Surface has no field for this colour, so a colour other than the word "white" is
                // refused rather than dropped.
                expect_word("white");
                s.specular = comma_number();
            } else if (is_word(t, "microfacet")) {
                expect_word("Phong");
                s.microfacet_angle = number();
            } else if (is_word(t, "reflection")) {
                expect_word("white");
                s.reflection = comma_number();
            } else if (is_word(t, "transmission")) {
                expect_word("white");
                s.transmission = comma_number();
                s.ior = comma_number();
            } else {
                fail(t,
                     "expected a surface setting (ambient, diffuse, specular, microfacet, "
                     "reflection, transmission) or '}' but found " +
                         describe(t));
            }
        }
        expect_punct('}');
        // A later definition of a name replaces the earlier one for the
        // objects that follow it.
        textures_[std::string(name.text)] = scene_.surfaces.size();
        // Goes to the index just recorded, which was the size before this push. Objects read
        // earlier keep the index of the definition they were read with.
        scene_.surfaces.push_back(s);
    }

    // The limit is checked before the push; `at` only supplies the line for the message.
    std::size_t add_point(const Token& at, Vec3 p) {
        if (scene_.points.size() == limits_.points)
            fail(at, "more than " + std::to_string(limits_.points) +
                         " vertices, centres and axes of objects other than patches");
        scene_.points.push_back(p);
        return scene_.points.size() - 1;
    }

    // The texture name or nothing, then the object's closing brace.
    std::size_t surface_and_end() {
        const Token t = take();
        if (t.kind == TokenKind::word) {
            const auto found = textures_.find(t.text);
            if (found == textures_.end()) fail(t, "undefined texture " + describe(t));
            expect_punct('}');
            return found->second;
        }
        if (!is_punct(t, '}')) fail(t, "expected a texture name or '}' but found " + describe(t));
        return 0;
    }

    // Reads three pairs of corner and normal, separated by commas. Corners and normals are
    // numbered independently, so a corner shared by two patches is stored once even where their
    // normals differ.
    void patch(const Token& shape) {
        if (scene_.patches.size() == limits_.patches)
            fail(shape, "more than " + std::to_string(limits_.patches) + " patches");
        Patch p;
        for (int i = 0; i < 3; ++i) {
            if (i > 0) expect_punct(',');
            p.vertex[i] = vertices_.add(vector());
            expect_punct(',');
            p.normal[i] = normals_.add(vector());
        }
        p.surface = static_cast<std::uint32_t>(surface_and_end());
        scene_.patches.push_back(p);
    }

    void object(const Token& keyword) {
        expect_punct('{');
        const Token shape = take();
        // Patches leave before the object limit is tested, as they have a limit of their own and
        // add nothing to Scene::points.
        if (is_word(shape, "patch")) return patch(shape);
        if (scene_.objects.size() == limits_.objects)
            fail(keyword,
                 "more than " + std::to_string(limits_.objects) + " objects other than patches");
        Object o;
        o.line = shape.line;
        // An object's points are stored one after another, so its first index and the growth of
        // the vector describe them. With 7 points stored, a box gets first 8 if a sphere comes
        // before it: the sphere takes first 7 and count 1, the box count 2.
        o.first = scene_.points.size();
        if (is_word(shape, "polygon")) {
            o.shape = Shape::polygon;
            const Token count_token = peek();
            const int count = whole_number();
            if (count < 3)
                fail(count_token,
                     "polygon needs at least 3 vertices, not " + std::to_string(count));
            if (count > max_polygon_vertices)
                fail(count_token, "polygon of " + std::to_string(count) +
                                      " vertices is beyond the limit of " +
                                      std::to_string(max_polygon_vertices));
            for (int i = 0; i < count; ++i) {
                expect_punct(',');
                add_point(shape, vector());
            }
        } else if (is_word(shape, "sphere")) {
            o.shape = Shape::sphere;
            add_point(shape, vector());
            o.a = comma_number();
        } else if (is_word(shape, "box")) {
            o.shape = Shape::box;
            add_point(shape, vector());
            expect_punct(',');
            add_point(shape, vector());
        } else if (is_word(shape, "cone")) {
            o.shape = Shape::cone;
            add_point(shape, vector());
            o.a = comma_number();
            expect_punct(',');
            add_point(shape, vector());
            o.b = comma_number();
        } else if (is_word(shape, "cylinder")) {
            o.shape = Shape::cone;
            add_point(shape, vector());
            expect_punct(',');
            add_point(shape, vector());
            o.a = o.b = comma_number();
        } else if (is_word(shape, "torus")) {
            // Unlike the other shapes, a torus is written with its radii ahead of its points.
            o.shape = Shape::torus;
            o.a = number();
            o.b = comma_number();
            expect_punct(',');
            add_point(shape, vector());
            expect_punct(',');
            // Taken ahead of the vector so that the message names the line where the axis starts.
            const Token axis_token = peek();
            if (is_zero(add_axis(shape))) fail(axis_token, "torus axis has zero length");
        } else {
            fail(
                shape,
                "expected a shape (polygon, patch, sphere, box, cone, cylinder, torus) but found " +
                    describe(shape));
        }
        o.count = scene_.points.size() - o.first;
        o.surface = surface_and_end();
        scene_.objects.push_back(o);
    }

    // Stores the axis as written; the normalized copy returned serves only the caller's test for
    // zero length.
    Vec3 add_axis(const Token& shape) {
        const Vec3 axis = vector();
        add_point(shape, axis);
        return normalized(axis);
    }

    Lexer lexer_;
    std::string_view text_;
    Limits limits_;
    // Only a reference is kept, so the function must outlive the Reader. It may be empty, which
    // read() checks before calling it.
    const std::function<void(std::size_t)>& done_with_;
    Token peeked_;
    bool has_peeked_ = false;
    Scene scene_;
    bool has_viewpoint_ = false;
    // The keys are copies of the names, since read() tells the caller that earlier text is
    // finished with. std::less<> lets find() take a token's string_view without building a string.
    std::map<std::string, std::size_t, std::less<>> textures_;
    // Both tables refer to vectors inside scene_, so scene_ has to be declared before them, and a
    // copied Reader would still point into the original's scene.
    DistinctValues vertices_{scene_.vertices};
    DistinctValues normals_{scene_.normals};
};

}  // namespace

Limits limits_for_memory(std::uint64_t memory) {
    const std::uint64_t budget = memory / 2;
    // Corners, patches and other objects, and the hierarchy's nodes over
    // them, are numbered in 32 bits: three corners a patch, and at most two
    // nodes an object or patch, stay below 2^32.
    const auto at_most = [](std::uint64_t count, int bits) {
        return static_cast<std::size_t>(std::min(count, std::uint64_t{1} << bits));
    };
    Limits limits;
    // Each limit is worked out from the whole budget, not from a share of it. With 16 GiB of
    // memory the budget is 2^33 bytes, which allows 2^25 patches, 2^24 other objects and 2^27
    // points. At the caps, patches and objects together need at most 2 * (2^30 + 2^29) nodes,
    // which is 3 * 2^30 and below 2^32.
    limits.patches = at_most(budget / 256, 30);
    limits.objects = at_most(budget / 512, 29);
    limits.points = at_most(budget / 64, 31);
    return limits;
}

ReadResult read_scene(std::string_view text, std::string_view filename, const Limits& limits,
                      const std::function<void(std::size_t)>& done_with) {
    ReadResult result;
    try {
        // The scene is assigned only when read() returns, so after an error it is still the
        // default one and not a half-read scene. Other exceptions, such as std::bad_alloc, pass
        // through to the caller.
        result.scene = Reader(text, limits, done_with).read();
    } catch (const ReadError& e) {
        result.error = std::string(filename) + ":" + std::to_string(e.line) + ": " + e.message;
    }
    return result;
}

}  // namespace polyray
