#include "scenelib/number_format.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

// Why format_g6 writes exactly what printf("%g") writes
// -----------------------------------------------------
// "%g" with six significant digits is decided by one integer: N, the value
// rounded to six significant digits (ties to even on the exact binary
// value), with its decimal exponent X (value ~ N * 10^(X-5), N in
// [10^5, 10^6)).  From N and X the text follows by the rules of "%g"
// (fixed when -4 <= X < 6, else d.ddddde+XX; trailing zeros and a bare
// point removed), which write_g6 spells out.  Everything hard is N.
//
// A finite nonzero normal double is x = m * 2^q with m < 2^53.  For a guess
// E of its decimal exponent the table holds 10^(5-E) as P * 2^b with P in
// [2^63, 2^64) and |P * 2^b - 10^(5-E)| < 2^b (less than one unit of P),
// so y' = m * P * 2^(q+b), computed exactly in 128 bits, is within
// y' * 2^-63 of y = x * 10^(5-E).  An answer is taken only when
// 10^5 <= y' < 10^7, so |y - y'| < 2^24 * 2^-63 = 2^-39.  The fraction of
// y' is kept to 64 bits (truncated: less than 2^-64 more).
//
//   y' < 10^6:  N = y' rounded, X = E.  Taken only when the fraction of y'
//     is more than 2^-34 away from 1/2: y is then within 2^-39 + 2^-64 of
//     y', on the same side of the half, so y rounds the same way (and y is
//     no tie, which is why the tie rule of printf never matters here).
//   y' >= 10^6: N = y'/10 rounded, X = E + 1, by the last integer digit
//     and the fraction; taken only when y'/10 is more than 2^-34/10 away
//     from a half, which is again more than its error 2^-39/10.
//
// The guess E need not be right.  If y and y' lie on either side of 10^5,
// 10^6 or 10^7, both are within 2^-39 of that power of ten, which the
// correct decade rounds to as surely as the guessed one: the same N and X
// (e.g. y' = 100000.0000001 gives 1.00000e+E; y = 99999.9999999 belongs to
// decade E-1, where 999999.999999 rounds to 10^6, also 1.00000e+E).  When
// y' falls outside [10^5, 10^7) or near a half, and for zeros, subnormals,
// infinities and NaNs, the text comes from std::to_chars in the general
// format with precision 6, which is defined to match printf's "%g" in the
// C locale.  Near a half means within about 2^-34 of it, so the exact path
// is taken for exact ties (1.015625, 1234565) and almost never otherwise.

namespace scenelib {
namespace {

// 10^k ~ significand * 2^exponent, significand in [2^63, 2^64).
struct PowerOfTen {
    std::uint64_t significand;
    int exponent;
};

// floor(e * log10(2)) for the binary exponents of normal doubles; a guess
// off by one only sends a value to the exact path, never to a wrong text.
constexpr int guess_decimal_exponent(int binary_exponent) {
    const int scaled = binary_exponent * 78913;
    return (scaled >= 0 ? scaled : scaled - ((1 << 18) - 1)) / (1 << 18);
}

constexpr int min_power = 5 - guess_decimal_exponent(1023);
constexpr int max_power = 5 - guess_decimal_exponent(-1022);
constexpr std::size_t power_count = max_power - min_power + 1;

// A 256-bit number w * 2^exponent, w's top bit set, used only to build the
// table: multiplied or divided by ten in turn, it truncates at most one
// unit of 2^-255 relative per step, a few hundred steps in all, far below
// the one unit of 2^-63 the table may be off.
struct WideNumber {
    std::uint32_t limbs[8];  // most significant first
    int exponent;

    constexpr void times_ten() {
        std::uint64_t carry = 0;
        for (int i = 7; i >= 0; --i) {
            const std::uint64_t t = std::uint64_t{limbs[i]} * 10 + carry;
            limbs[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        int shift = 0;
        while ((carry >> shift) != 0) ++shift;
        for (int i = 7; i >= 1; --i)
            limbs[i] = static_cast<std::uint32_t>((limbs[i] >> shift) |
                                                  (std::uint64_t{limbs[i - 1]} << (32 - shift)));
        limbs[0] = static_cast<std::uint32_t>((limbs[0] >> shift) | (carry << (32 - shift)));
        exponent += shift;
    }

    constexpr void divided_by_ten() {
        std::uint64_t remainder = 0;
        for (auto& limb : limbs) {
            const std::uint64_t t = (remainder << 32) | limb;
            limb = static_cast<std::uint32_t>(t / 10);
            remainder = t % 10;
        }
        while ((limbs[0] >> 31) == 0) {
            for (int i = 0; i < 7; ++i) limbs[i] = (limbs[i] << 1) | (limbs[i + 1] >> 31);
            limbs[7] <<= 1;
            --exponent;
        }
    }

    constexpr PowerOfTen top() const {
        return {(std::uint64_t{limbs[0]} << 32) | limbs[1], exponent + 192};
    }
};

constexpr std::array<PowerOfTen, power_count> make_powers_of_ten() {
    std::array<PowerOfTen, power_count> powers{};
    WideNumber up{{0x80000000u, 0, 0, 0, 0, 0, 0, 0}, -255};
    WideNumber down = up;
    powers[-min_power] = up.top();
    for (int k = 1; k <= max_power; ++k) {
        up.times_ten();
        powers[k - min_power] = up.top();
    }
    for (int k = -1; k >= min_power; --k) {
        down.divided_by_ten();
        powers[k - min_power] = down.top();
    }
    return powers;
}

constexpr std::array<PowerOfTen, power_count> powers_of_ten = make_powers_of_ten();

static_assert(powers_of_ten[-min_power].significand == (std::uint64_t{1} << 63) &&
                  powers_of_ten[-min_power].exponent == -63,
              "10^0 is 2^63 * 2^-63");
static_assert(powers_of_ten[22 - min_power].significand == 0x878678326eac9000u,
              "10^22 = 0x878678326eac9 * 2^21 exactly");

// The power of ten that scales a normal double of binary exponent e (x in
// [2^e, 2^(e+1))) to six or seven integer digits, and the number of
// fraction bits of the scaled 117-bit product m * significand.
constexpr const PowerOfTen& scale_for(int binary_exponent) {
    return powers_of_ten[static_cast<std::size_t>(5 - guess_decimal_exponent(binary_exponent) -
                                                  min_power)];
}
constexpr int fraction_bits_for(int binary_exponent) {
    return -(binary_exponent - 52 + scale_for(binary_exponent).exponent);
}

// Every normal exponent leaves more than 64 and fewer than 128 fraction
// bits, so the shifts below are always defined.
constexpr bool fraction_bits_in_range() {
    for (int e = -1022; e <= 1023; ++e)
        if (fraction_bits_for(e) <= 64 || fraction_bits_for(e) >= 128) return false;
    return true;
}
static_assert(fraction_bits_in_range(), "a normal double scales to 65 to 127 fraction bits");

// The high and low 64 bits of a * b.
struct Product {
    std::uint64_t high;
    std::uint64_t low;
};
inline Product multiply(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
    __extension__ using wide = unsigned __int128;
    const wide product = static_cast<wide>(a) * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
    const std::uint64_t a_low = a & 0xffffffffu, a_high = a >> 32;
    const std::uint64_t b_low = b & 0xffffffffu, b_high = b >> 32;
    const std::uint64_t low_low = a_low * b_low;
    const std::uint64_t low_high = a_low * b_high;
    const std::uint64_t high_low = a_high * b_low;
    const std::uint64_t middle =
        (low_low >> 32) + (low_high & 0xffffffffu) + (high_low & 0xffffffffu);
    return {a_high * b_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
            (middle << 32) | (low_low & 0xffffffffu)};
#endif
}

constexpr char two_digits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The characters of text, lowest byte first, as one word: built and
// stored without going through memory, which would make the later loads
// wait for the earlier stores.  The compilers merge the byte stores.
template <int count>
void put_characters(char* out, std::uint64_t text) {
    for (int i = 0; i < count; ++i) out[i] = static_cast<char>(text >> (8 * i));
}

// The "%g" text of n * 10^(x-5), n in [10^5, 10^6), after a sign.
char* write_g6(std::uint32_t n, int x, char* out) {
    // Three pairs of digits, each split into tens and ones: short chains of
    // multiplications side by side instead of one long chain of divisions.
    const std::uint32_t pairs[3] = {n / 10000, n / 100 % 100, n % 100};
    std::uint64_t digits = 0x303030303030u;
    for (int k = 0; k < 3; ++k) {
        const std::uint32_t tens = pairs[k] * 103 >> 10;  // pairs[k] / 10 below 100
        digits += std::uint64_t{tens} << (16 * k);
        digits += std::uint64_t{pairs[k] - 10 * tens} << (16 * k + 8);
    }
    // The digits without their trailing zeros: one more than the place of
    // the last nonzero digit.
    const std::uint64_t values = digits - 0x303030303030u;
    int kept = 1;
    for (int k = 1; k < 6; ++k) kept += values >> (8 * k) != 0;

    if (x >= 0 && x < 6) {
        const int whole = x + 1;
        if (kept <= whole) {
            put_characters<6>(out, digits);
            return out + whole;
        }
        const std::uint64_t low = digits & ((std::uint64_t{1} << (8 * whole)) - 1);
        const std::uint64_t high = (digits >> (8 * whole)) << (8 * (whole + 1));
        put_characters<7>(out, low | (std::uint64_t{'.'} << (8 * whole)) | high);
        return out + kept + 1;
    }
    if (x < 0 && x >= -4) {
        std::memcpy(out, "0.0000", 6);
        put_characters<6>(out + 1 - x, digits);
        return out + 1 - x + kept;
    }
    put_characters<7>(out, (digits & 0xff) | (std::uint64_t{'.'} << 8) | ((digits >> 8) << 16));
    out += kept > 1 ? kept + 1 : 1;
    *out++ = 'e';
    *out++ = x < 0 ? '-' : '+';
    const unsigned magnitude = static_cast<unsigned>(x < 0 ? -x : x);
    if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
    std::memcpy(out, two_digits + 2 * (magnitude % 100), 2);
    return out + 2;
}

char* exact_g6(double value, char* out) {
    return std::to_chars(out, out + g6_max_length, value, std::chars_format::general, 6).ptr;
}

}  // namespace

char* format_g6(double value, char* out) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased_exponent == 0 || biased_exponent == 0x7ff) {
        if (biased_exponent != 0 || fraction != 0) return exact_g6(value, out);
        if ((bits >> 63) != 0) *out++ = '-';
        *out++ = '0';
        return out;
    }

    const std::uint64_t m = fraction | (std::uint64_t{1} << 52);
    const int binary_exponent = biased_exponent - 1023;
    // y' = m * significand * 2^-(fraction bits)
    const Product z = multiply(m, scale_for(binary_exponent).significand);
    const int shift = fraction_bits_for(binary_exponent) - 64;
    const std::uint64_t whole = z.high >> shift;
    const std::uint64_t rest = (z.high << (64 - shift)) | (z.low >> shift);

    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    constexpr std::uint64_t margin = std::uint64_t{1} << 30;
    std::uint64_t n;
    int x = guess_decimal_exponent(binary_exponent);
    if (whole < 100000 || whole >= 10000000) {
        return exact_g6(value, out);
    } else if (whole < 1000000) {
        if (rest < half - margin) {
            n = whole;
        } else if (rest > half + margin) {
            n = whole + 1;
        } else {
            return exact_g6(value, out);
        }
    } else {
        const std::uint64_t last = whole % 10;
        n = whole / 10;
        ++x;
        if (last > 5 || (last == 5 && rest > margin)) {
            ++n;
        } else if (!(last < 4 || (last == 4 && rest < ~margin))) {
            return exact_g6(value, out);
        }
    }
    if (n == 1000000) {
        n = 100000;
        ++x;
    }
    *out = '-';
    out += bits >> 63;
    return write_g6(static_cast<std::uint32_t>(n), x, out);
}

}  // namespace scenelib
