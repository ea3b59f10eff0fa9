#include "scenelib/internal/number_format.h"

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

// All that the exponent field of a normal double decides, looked up in one
// place: the power of ten's significand, the shift that leaves the product's
// integer part, and the guessed decimal exponent.  32 KiB, of which the
// numbers of one scene touch a few lines.
struct Scale {
    std::uint64_t significand;
    int shift;
    int guess;
};

constexpr std::array<Scale, 2047> make_scales() {
    std::array<Scale, 2047> scales{};
    for (int biased = 1; biased <= 2046; ++biased) {
        const int e = biased - 1023;
        scales[static_cast<std::size_t>(biased)] = {
            scale_for(e).significand, fraction_bits_for(e) - 64, guess_decimal_exponent(e)};
    }
    return scales;
}

constexpr std::array<Scale, 2047> scales = make_scales();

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

// Stores the eight characters of text, lowest byte first, with one move:
// the characters are put together in a register, and storing them one by
// one (or reading them back) would cost more than the rest of the number.
void put_word(char* out, std::uint64_t text) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    text = __builtin_bswap64(text);
#endif
    std::memcpy(out, &text, sizeof text);
}

// The digits without their trailing zeros, for digit values held one to a
// byte, the first in the lowest and nonzero: one more than the place of
// the last nonzero digit.
int significant_digits(std::uint64_t values) {
#if defined(__GNUC__)
    return (71 - __builtin_clzll(values)) / 8;
#else
    int count = 1;
    for (int place = 1; place < 6; ++place) count += values >> (8 * place) != 0;
    return count;
#endif
}

// The "%g" text of n * 10^(x-5), n in [10^5, 10^6), after a sign.  The
// stores are whole words and may write past the text's end, always within
// g6_room characters of the sign.
char* write_g6(std::uint32_t n, int x, char* out) {
    // The six digits as three pairs in the 16-bit lanes of one word, each
    // pair split into tens and ones in all lanes at once: pair * 103 >> 10
    // is pair / 10 below 100 and stays within its lane.
    const std::uint32_t first_pair = n / 10000;
    const std::uint32_t last_four = n - 10000 * first_pair;
    const std::uint32_t middle_pair = last_four * 5243 >> 19;  // last_four / 100
    const std::uint64_t pairs = first_pair | std::uint64_t{middle_pair} << 16 |
                                std::uint64_t{last_four - 100 * middle_pair} << 32;
    const std::uint64_t tens = (pairs * 103 >> 10) & 0x000f000f000fu;
    const std::uint64_t values = tens | (pairs - 10 * tens) << 8;  // digit k in byte k
    const std::uint64_t digits = values + 0x303030303030u;
    const int kept = significant_digits(values);

    if (x >= 0 && x < 6) {
        const int whole = x + 1;
        const std::uint64_t low = digits & ((std::uint64_t{1} << (8 * whole)) - 1);
        const std::uint64_t high = (digits >> (8 * whole)) << (8 * (whole + 1));
        put_word(out, low | std::uint64_t{'.'} << (8 * whole) | high);
        return out + (kept > whole ? kept + 1 : whole);
    }
    if (x < 0 && x >= -4) {
        put_word(out, 0x303030302e30u);  // "0.0000"
        put_word(out + 1 - x, digits);
        return out + 1 - x + kept;
    }
    put_word(out, (digits & 0xff) | std::uint64_t{'.'} << 8 | (digits >> 8) << 16);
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
    const Scale& scale = scales[static_cast<std::size_t>(biased_exponent)];
    // y' = m * significand * 2^-(shift + 64)
    const Product z = multiply(m, scale.significand);
    const int shift = scale.shift;
    const std::uint64_t whole = z.high >> shift;
    const std::uint64_t rest = (z.high << (64 - shift)) | (z.low >> shift);

    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    constexpr std::uint64_t margin = std::uint64_t{1} << 30;
    std::uint64_t n;
    int x = scale.guess;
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
