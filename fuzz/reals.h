// How the fuzz targets' inputs spell a real, and the special values they
// reach in one byte.  Each target keeps its own table of 32, in the order
// its committed inputs were written for; the first entries, the edges of
// double arithmetic and the library's degeneracy threshold, are every
// target's.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace fuzzreals {

constexpr int special_count = 32;
using SpecialReals = std::array<double, special_count>;

// The first entries of every target's table.
constexpr int shared_count = 13;
constexpr double shared_specials[shared_count] = {
    0.0,
    -0.0,
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::max(),
    -std::numeric_limits<double>::max(),
    std::numeric_limits<double>::min(),
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    1e-8,  // the library's threshold for a degenerate length
    9.999999e-9,
};

// A target's table: the shared entries, then its own.
constexpr SpecialReals special_reals(const double (&own)[special_count - shared_count]) {
    SpecialReals table{};
    for (int k = 0; k < shared_count; ++k) table[k] = shared_specials[k];
    for (int k = shared_count; k < special_count; ++k) table[k] = own[k - shared_count];
    return table;
}

// The real a tag byte begins: below 0xC0 (tag - 0x60) / 4, a quarter from
// -24 to 23.75; 0xC0 to 0xDF the special value of that place; 0xE0 and
// above the next eight bytes, least significant first, as a double.
template <class NextByte>
double decode_real(std::uint8_t tag, const SpecialReals& specials, NextByte&& next_byte) {
    if (tag < 0xC0) return (tag - 0x60) / 4.0;
    if (tag < 0xE0) return specials[tag - 0xC0];
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) bits |= std::uint64_t{next_byte()} << (8 * k);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace fuzzreals
