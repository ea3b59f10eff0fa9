// A normally distributed number from a seed: a small linear congruential
// generator feeding the polar method.
#include <cmath>
#include <cstdint>

#include "vecmath/vecmath.h"

namespace vecmath {

namespace {

constexpr std::uint32_t multiplier = 8121;
constexpr std::uint32_t increment = 28411;
constexpr std::int32_t modulus = 134456;

// One step of the generator as 32-bit signed arithmetic that wraps.  The
// product and sum are formed unsigned, where wrapping is defined, and read
// back as the two's-complement value; the remainder is then taken on that
// signed value, truncating, so a wrapped negative state stays negative.
std::int32_t next_state(std::int32_t state) {
    const std::uint32_t wrapped = multiplier * static_cast<std::uint32_t>(state) + increment;
    const std::int32_t as_signed = wrapped <= 0x7fffffffu
                                       ? static_cast<std::int32_t>(wrapped)
                                       : -static_cast<std::int32_t>(~wrapped) - 1;
    return as_signed % modulus;
}

double to_unit_interval(std::int32_t state) {
    return (static_cast<double>(state) * 2.0) / 134456.0 - 1.0;
}

}  // namespace

double random_gaussian(std::int32_t seed) {
    std::int32_t state = seed;
    for (;;) {
        const std::int32_t first = next_state(state);
        const std::int32_t second = next_state(first);
        state = second;
        const double p = to_unit_interval(first);
        const double q = to_unit_interval(second);
        const double r = p * p + q * q;
        // A negative state puts p or q below -1, so r > 1 rejects it; the
        // states come back to 0 .. 134455 after finitely many steps.
        if (r < 1.0) return p * std::sqrt((std::log(r) * -2.0) / r);
    }
}

}  // namespace vecmath
