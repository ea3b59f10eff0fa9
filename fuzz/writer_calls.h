// The byte code of the writer-calls fuzz target, shared by the target that
// decodes it and the program that writes its seed inputs.
//
// An input is a sequence of calls.  Each call is one operation byte (taken
// modulo op_count) followed by its arguments, each read from the front of
// the input; a value whose bytes have run out reads as zero, so every byte
// string is a valid program.
//
//   real     as reals.h spells it: one tag byte, below 0xC0 the value
//            (tag - 0x60) / 4, that is -24 to 23.75 in quarters; 0xC0 to 0xDF
//            one of special_reals() below (NaN, infinities, -0, the library's
//            thresholds, values whose squares overflow or underflow); 0xE0
//            and above: the next eight bytes as a double, least significant
//            byte first.
//   vector   four reals: x, y, z, w.
//   short    one tag byte: below 0xF0 the value tag - 0x40; 0xF0 to 0xFE
//            one of the special 16-bit values below; 0xFF: the next two
//            bytes, least significant first.
//   count    one tag byte: below 0xC0 the value tag % 16 - 2; 0xC0 to 0xEF
//            (tag - 0xC0) * 10 plus the next byte % 10, up to 479; 0xF0 and
//            above one of -1, -32768, 3, 4, 1, 32767, 0 and 300 in turn.
//   vertices one mode byte, then per mode: 0 each corner as a vector; 1 a
//            regular polygon from a centre vector, a radius real and a byte
//            k that repeats every k-th corner; 2 one vector for every
//            corner; 3 a byte k and k + 1 vectors repeated in turn.  A count
//            of 32767 always takes mode 1 and the unit circle without
//            repeats, whatever the bytes say.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "reals.h"

namespace writer_calls {

enum Op : std::uint8_t {
    op_set_stream,         // byte: 0 mod 4 selects standard output (null), else the capture
    op_set_surface_name,   // byte n: 0 is null, else n % 24 printable bytes follow
    op_set_format,         // byte: low 4 bits pick the code (format_codes), bit 4 the overload
    op_set_resolution,     // two resolution bytes (resolution_value)
    op_viewpoint,          // from, at, up vectors; angle, aspect, hither reals; two shorts
    op_light,              // vector
    op_background,         // vector
    op_surface,            // colour vector, seven reals
    op_polygon,            // count, vertices
    op_patch,              // count, vertices, normals (as a second vertices block)
    op_cone,               // base, apex vectors; short approximate
    op_cone_mesh,          // base, apex vectors
    op_box,                // two vectors
    op_sphere,             // vector; short approximate
    op_sphere_mesh,        // vector
    op_torus,              // centre, normal vectors; two reals; short approximate
    op_torus_mesh,         // centre, normal vectors; two reals
    op_torus_point,        // byte: even, 16 reals of a frame, odd, its origin and axis
                           // vectors; then the reals a, b, R, r
    op_superquadric_math,  // seven reals: three radii, two exponents, two angles
    op_superquadric,       // centre vector; five reals
    op_vector_math,        // a vector, a byte selecting the operation, its arguments
    op_count
};

// The codes op_set_format passes, by the low four bits of its byte; 15
// reads a short instead, which reaches every code, the formats added after
// these included.  The first nine formats of the library's table and a few
// codes it does not know are here; 259 and -32765 have the low byte of
// Polyray.  The picks keep their meaning for the committed inputs.
constexpr std::int16_t format_codes[15] = {0, 1,  2,      3,     4,   5,      6, 7,
                                           8, -1, -32768, 32767, 259, -32765, 9};
constexpr int short_pick = 15;

// The low four bits that select code: its own pick, or the one that reads
// the code as a short.
inline int format_pick(int code) {
    for (int pick = 0; pick < 15; ++pick)
        if (format_codes[pick] == code) return pick;
    return short_pick;
}

// The resolution a byte asks for: -6 to 17, the values above 16 clamped,
// so that every mesh of an input stays small; 0xF0 and above give -32768.
inline std::int16_t resolution_value(std::uint8_t byte) {
    if (byte >= 0xF0) return std::numeric_limits<std::int16_t>::min();
    const int value = byte % 24 - 6;
    return static_cast<std::int16_t>(value > 16 ? 16 : value);
}

// The special reals of the tags 0xC0 to 0xDF (reals.h).
inline const fuzzreals::SpecialReals& special_reals() {
    static const fuzzreals::SpecialReals table = fuzzreals::special_reals({
        1.0000001e-8,
        5e-6,
        1e-6,
        1e300,
        -1e300,
        1e-300,
        1e155,   // its square overflows
        1e-170,  // its square underflows
        3.141592653589793,
        1.5707963267948966,
        0.7853981633974483,
        6.283185307179586,
        0.001,
        2.0,
        1e12,
        123456.789,
        1e6,
        -1e-5,
        0.1,
    });
    return table;
}

constexpr std::int16_t special_shorts[15] = {
    0, -1, 1, -32768, 32767, -32767, 255, 256, 1000, 9999, -9999, 100, 3, 4, 2,
};

// 32767 is the largest polygon a caller can pass; its corners are always
// those of a regular polygon, as a repeat pass over that many equal corners
// takes seconds.
constexpr int largest_count = 32767;
constexpr std::int16_t special_counts[8] = {-1, -32768, 3, 4, 1, largest_count, 0, 300};

// Builds inputs in the byte code above, for seed corpora and regression
// inputs written by hand.
class Encoder {
public:
    Encoder& op(Op o) { return byte(o); }
    Encoder& byte(std::uint8_t b) {
        bytes_.push_back(static_cast<char>(b));
        return *this;
    }
    // A real: as a quarter when it is one in range, else raw.
    Encoder& real(double value) {
        const double quarters = value * 4.0;
        if (quarters >= -96.0 && quarters < 96.0 && quarters == static_cast<int>(quarters) &&
            !(value == 0.0 && std::signbit(value)))
            return byte(static_cast<std::uint8_t>(static_cast<int>(quarters) + 0x60));
        byte(0xE0);
        unsigned char raw[8];
        std::memcpy(raw, &value, sizeof raw);
        for (unsigned char b : raw) byte(b);
        return *this;
    }
    // One of the special reals by its place in special_reals().
    Encoder& special(int index) { return byte(static_cast<std::uint8_t>(0xC0 + index)); }
    Encoder& vector(double x, double y, double z, double w = 0.0) {
        return real(x).real(y).real(z).real(w);
    }
    Encoder& short_value(std::int16_t value) {
        if (value >= -0x40 && value < 0xF0 - 0x40)
            return byte(static_cast<std::uint8_t>(value + 0x40));
        const auto raw = static_cast<std::uint16_t>(value);
        return byte(0xFF).byte(raw & 0xFF).byte(raw >> 8);
    }
    // A count of 0 to 13 or, with a second byte, up to 479.
    Encoder& count(int value) {
        if (value >= -2 && value < 14) return byte(static_cast<std::uint8_t>(value + 2));
        return byte(static_cast<std::uint8_t>(0xC0 + value / 10)).byte(value % 10);
    }
    // Mode 0: the corners one by one.
    Encoder& corners_given() { return byte(0); }
    Encoder& format(int code_index) { return op(op_set_format).byte(code_index); }
    // op_set_format of any code, through its own pick or a short.
    Encoder& format_code(int code) {
        const int pick = format_pick(code);
        format(pick);
        return pick == short_pick ? short_value(static_cast<std::int16_t>(code)) : *this;
    }
    Encoder& resolution(int u, int v) {
        return op(op_set_resolution)
            .byte(static_cast<std::uint8_t>(u + 6))
            .byte(static_cast<std::uint8_t>(v + 6));
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace writer_calls
