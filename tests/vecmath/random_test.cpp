#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "vecmath/vecmath.h"

using vecmath::random_gaussian;

namespace {

TEST(RandomGaussian, KnownSeeds) {
    // Seed 0: states 28411 and 27646 fall inside the circle at once.
    const double p = (28411 * 2.0) / 134456.0 - 1.0;
    const double q = (27646 * 2.0) / 134456.0 - 1.0;
    const double r = p * p + q * q;
    EXPECT_EQ(random_gaussian(0), p * std::sqrt((std::log(r) * -2.0) / r));
    EXPECT_NEAR(random_gaussian(0), -0.614886, 5e-7);
    EXPECT_NEAR(random_gaussian(1), -1.037987, 5e-7);
}

TEST(RandomGaussian, EqualSeedsGiveEqualNumbers) {
    for (std::int32_t seed : {0, 7, 134455, -5})
        EXPECT_EQ(random_gaussian(seed), random_gaussian(seed));
}

TEST(RandomGaussian, SeedsThatStepToTheSameStateAgree) {
    // 8121 * 134455 + 28411 and 8121 * -1 + 28411 both leave 20290.
    EXPECT_EQ(random_gaussian(134455), random_gaussian(-1));
    EXPECT_EQ(random_gaussian(134456 + 17), random_gaussian(17));
}

TEST(RandomGaussian, WrappedSeedsFollowThe32BitSequence) {
    // 8121 * 264433 + 28411 wraps past the largest 32-bit value to
    // -2147478492, whose truncating remainder is the state -81716; the
    // next state is -46865.  The pair is rejected and the draw goes on
    // from -46865, exactly as a call with that seed would.
    EXPECT_EQ(random_gaussian(264433), random_gaussian(-46865));
    // Values from an independent model of the wrapping 32-bit generator.
    struct Case {
        std::int32_t seed;
        double value;
    };
    const Case cases[] = {
        {264433, -1.2601864731542562},
        {std::numeric_limits<std::int32_t>::max(), -1.2601864731542562},
        {std::numeric_limits<std::int32_t>::min(), -0.6148858582303762},
        {1 << 30, 0.26081928680124894},
        {-2, -1.3138689526002207},
        {134455, -0.789713031660428},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(random_gaussian(c.seed), c.value) << c.seed;
}

}  // namespace
