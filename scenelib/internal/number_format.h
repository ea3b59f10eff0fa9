// Conventions for writers and tests: CONTRIBUTING.md at the top of the tree.
// C's "%g" of a double, six significant digits, in the C locale, without
// printf and faster than std::to_chars with a precision.  Internal to the
// library.
#pragma once

#include <cstddef>

namespace scenelib {

// The longest text format_g6 writes: "-1.23457e-308".
constexpr std::size_t g6_max_length = 13;
// The room it needs: it stores whole words, which may reach past the text.
constexpr std::size_t g6_room = 16;

// Writes exactly what printf("%g", value) writes in the C locale
// ("-0", "inf", "-nan" included) at out, which has room for g6_room
// characters, and returns the end of the text.  No terminating NUL.
char* format_g6(double value, char* out);

}  // namespace scenelib
