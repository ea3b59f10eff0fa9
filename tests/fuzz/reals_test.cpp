// The fuzz targets' spelling of a real, which their committed inputs were
// written in: a change here would make those inputs mean other calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "writer_calls.h"

namespace {

using fuzzreals::decode_real;

// The real the bytes begin, and how many of them it took.
struct Decoded {
    double value;
    std::size_t used;
};
Decoded decoded(const std::string& bytes) {
    std::size_t at = 1;
    const auto next = [&] {
        return at < bytes.size() ? static_cast<std::uint8_t>(bytes[at++]) : std::uint8_t{0};
    };
    const double value =
        decode_real(static_cast<std::uint8_t>(bytes[0]), writer_calls::special_reals(), next);
    return {value, at};
}

std::uint64_t bits(double value) {
    std::uint64_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

TEST(FuzzReals, ATagBelowC0IsAQuarter) {
    EXPECT_EQ(decoded(std::string(1, '\0')).value, -24.0);
    EXPECT_EQ(decoded("\x60").value, 0.0);
    EXPECT_EQ(decoded("\x61").value, 0.25);
    EXPECT_EQ(decoded("\xbf").value, 23.75);
    EXPECT_EQ(decoded("\xbf").used, 1u);
}

TEST(FuzzReals, TheTagsFromC0AreTheSpecialValuesInTheirPlaces) {
    const fuzzreals::SpecialReals& specials = writer_calls::special_reals();
    for (int k = 0; k < fuzzreals::special_count; ++k) {
        const Decoded d = decoded(std::string(1, static_cast<char>(0xC0 + k)));
        EXPECT_EQ(bits(d.value), bits(specials[k])) << k;
        EXPECT_EQ(d.used, 1u);
    }
    // The places the seed inputs name.
    EXPECT_EQ(bits(specials[1]), bits(-0.0));
    EXPECT_TRUE(std::isnan(specials[2]) && !std::signbit(specials[2]));
    EXPECT_TRUE(std::isnan(specials[3]) && std::signbit(specials[3]));
    EXPECT_EQ(specials[4], std::numeric_limits<double>::infinity());
    EXPECT_EQ(specials[11], 1e-8);
    EXPECT_EQ(specials[19], 1e155);
    EXPECT_EQ(specials[20], 1e-170);
    EXPECT_EQ(specials[31], 0.1);
}

TEST(FuzzReals, ATagFromE0TakesTheNextEightBytesLeastSignificantFirst) {
    const Decoded d = decoded(std::string("\xe0\x00\x00\x00\x00\x00\x00\xf8\x3f", 9));
    EXPECT_EQ(d.value, 1.5);
    EXPECT_EQ(d.used, 9u);
    // Bytes that have run out read as zero.
    EXPECT_EQ(bits(decoded("\xff").value), 0u);
}

TEST(FuzzReals, TheEncoderWritesWhatTheDecoderReads) {
    for (const double value : {0.0, -0.0, 0.25, -24.0, 23.75, 24.0, -24.25, 0.1, 1e300,
                               std::numeric_limits<double>::denorm_min()}) {
        writer_calls::Encoder e;
        e.real(value);
        const Decoded d = decoded(e.bytes());
        EXPECT_EQ(bits(d.value), bits(value)) << value;
        EXPECT_EQ(d.used, e.bytes().size()) << value;
    }
}

}  // namespace
