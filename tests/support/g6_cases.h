// The texts format_g6 is checked against, and the hardest inputs for it:
// the doubles next to six-digit rounding ties.  Shared by the tests and the
// long check that make bench runs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "scenelib/internal/number_format.h"

namespace g6cases {

inline std::string printf_text(double value) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%g", value);
    return std::string(text, static_cast<std::size_t>(length));
}

inline std::string g6_text(double value) {
    char text[scenelib::g6_room];
    return std::string(text, scenelib::format_g6(value, text));
}

// The decimal exponents at which nearest_tie is exact.
constexpr int min_tie_exponent = -16;
constexpr int max_tie_exponent = 28;

// The double nearest to (n + 1/2) * 10^(x-5), halfway between two six-digit
// values, for n in [10^5, 10^6) and x from min_tie_exponent to
// max_tie_exponent: (2n + 1) * 5 and 10^|x-6| are exact doubles (10^22 is
// the last power of ten that is), so one correctly rounded product or
// quotient gives the nearest double to the tie.
inline double nearest_tie(std::uint32_t n, int x) {
    double power = 1.0;
    for (int i = 0; i < (x >= 6 ? x - 6 : 6 - x); ++i) power *= 10.0;
    const double tie_digits = (2.0 * n + 1.0) * 5.0;
    return x >= 6 ? tie_digits * power : tie_digits / power;
}

}  // namespace g6cases
