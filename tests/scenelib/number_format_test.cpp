#include "scenelib/internal/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/g6_cases.h"

using g6cases::g6_text;
using g6cases::printf_text;

namespace {

const double inf = std::numeric_limits<double>::infinity();

double from_bits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// value and the count doubles on either side of it.
std::vector<double> around(double value, int count) {
    std::vector<double> values{value};
    double below = value, above = value;
    for (int i = 0; i < count; ++i) {
        below = std::nextafter(below, -inf);
        above = std::nextafter(above, inf);
        values.push_back(below);
        values.push_back(above);
    }
    return values;
}

// Checks every value against printf and stops at the first few that differ,
// so that a fault in a loop of millions reports a handful of lines.
class PrintfComparison {
public:
    void check(double value) {
        ++checked_;
        const std::string expected = printf_text(value);
        const std::string got = g6_text(value);
        if (got == expected) return;
        if (++failures_ <= 5)
            ADD_FAILURE() << std::hexfloat << value << std::defaultfloat << ": printf writes \""
                          << expected << "\", format_g6 \"" << got << "\"";
    }
    void report() const {
        EXPECT_EQ(failures_, 0) << "of " << checked_ << " values differ from printf";
    }

private:
    long checked_ = 0;
    long failures_ = 0;
};

struct KnownText {
    double value;
    const char* text;
};

// The texts themselves, so that a printf of another kind would show too.
TEST(FormatG6, WritesTheTextOfPrintfG) {
    const double negative_underflow = -1e-200 * 1e-200;
    const KnownText cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {negative_underflow, "-0"},
        {inf, "inf"},
        {-inf, "-inf"},
        {std::nan(""), "nan"},
        {-std::nan(""), "-nan"},
        {1.0, "1"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {100.0, "100"},
        {123456.0, "123456"},
        {1234567.0, "1.23457e+06"},
        // Exact ties go to the even digit, as printf rounds the exact value.
        {1234565.0, "1.23456e+06"},
        {1234575.0, "1.23458e+06"},
        {1.015625, "1.01562"},
        {1.046875, "1.04688"},
        {999999.5, "1e+06"},
        {999998.5, "999998"},
        {999999.4999999999, "999999"},
        {1e6, "1e+06"},
        {1e-4, "0.0001"},
        {0.000123456789, "0.000123457"},
        {9.99999e-5, "9.99999e-05"},
        {9.9999949e-5, "9.99999e-05"},
        {9.9999951e-5, "0.0001"},
        {1e-5, "1e-05"},
        {-0.5e-300, "-5e-301"},
        {1e100, "1e+100"},
        {std::numeric_limits<double>::max(), "1.79769e+308"},
        {std::numeric_limits<double>::min(), "2.22507e-308"},
        {std::numeric_limits<double>::denorm_min(), "4.94066e-324"},
        {-std::numeric_limits<double>::denorm_min(), "-4.94066e-324"},
        {0.57735026918962584, "0.57735"},
        {6.123233995736766e-17, "6.12323e-17"},
    };
    for (const KnownText& c : cases) {
        EXPECT_EQ(g6_text(c.value), c.text) << std::hexfloat << c.value;
        EXPECT_EQ(printf_text(c.value), c.text) << std::hexfloat << c.value;
    }
}

// Where "%g" changes between fixed and exponent form, and where the
// rounding carries into the next power of ten, a few ulps either side.
TEST(FormatG6, SwitchPointsAndCarries) {
    PrintfComparison printf_g;
    const double points[] = {1e-5,      9.999995e-6, 1e-4,     9.999995e-5, 0.001,      1.0,
                             9.9999995, 99999.95,    999999.5, 1e6,         1e7,        1e15,
                             1e22,      1e23,        1e-300,   1e300,       1.79769e308};
    for (double point : points)
        for (double sign : {1.0, -1.0})
            for (double value : around(sign * point, 4)) printf_g.check(value);
    printf_g.report();
}

// Subnormals carry fewer digits than "%g" shows; every power of two among
// them, its neighbours, and the edge to the normals.
TEST(FormatG6, Subnormals) {
    PrintfComparison printf_g;
    for (int exponent = -1074; exponent <= -1021; ++exponent)
        for (double value : around(std::ldexp(1.0, exponent), 3)) {
            printf_g.check(value);
            printf_g.check(-value);
        }
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) printf_g.check(from_bits(random() >> 12));
    printf_g.report();
}

// The hardest inputs: the doubles nearest to a six-digit rounding tie and
// one ulp either side, at decimal exponents around the switch points and
// further out.  stride 1 takes every tie of that decade.
struct TieDecade {
    int exponent;
    std::uint32_t stride;
};

class FormatG6Ties : public testing::TestWithParam<TieDecade> {};

TEST_P(FormatG6Ties, NearestDoublesAndTheirNeighbours) {
    PrintfComparison printf_g;
    const TieDecade decade = GetParam();
    for (std::uint32_t n = 100000; n < 1000000; n += decade.stride)
        for (double value : around(g6cases::nearest_tie(n, decade.exponent), 1))
            printf_g.check(value);
    printf_g.report();
}

INSTANTIATE_TEST_SUITE_P(Decades, FormatG6Ties,
                         testing::Values(TieDecade{-5, 1}, TieDecade{0, 1}, TieDecade{5, 1},
                                         TieDecade{g6cases::min_tie_exponent, 7}, TieDecade{-6, 7},
                                         TieDecade{-4, 7}, TieDecade{-1, 7}, TieDecade{6, 7},
                                         TieDecade{15, 7}, TieDecade{g6cases::max_tie_exponent, 7}),
                         [](const testing::TestParamInfo<TieDecade>& info) {
                             const int x = info.param.exponent;
                             return (x < 0 ? "e_minus_" : "e_") + std::to_string(x < 0 ? -x : x);
                         });

// Random bit patterns: every exponent equally often, NaNs, infinities and
// subnormals included.  The long run of the same check is bench's
// number_format_check.
TEST(FormatG6, RandomDoublesOfEveryExponent) {
    PrintfComparison printf_g;
    std::mt19937_64 random(2026);
    for (int i = 0; i < 2000000; ++i) printf_g.check(from_bits(random()));
    printf_g.report();
}

}  // namespace
