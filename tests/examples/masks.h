// Comparing the pictures of two renderers: by the pixels each calls an
// object, and by the colours of the pixels both do.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/targa_file.h"

namespace demotest {

// How two object masks of one picture size agree: the pixels where both
// say the same, and the pixels each calls an object.
struct MaskAgreement {
    int agree = 0, in_first = 0, in_second = 0;
    double fraction = 0.0;
};

inline MaskAgreement compare_masks(const std::vector<bool>& first,
                                   const std::vector<bool>& second) {
    MaskAgreement result;
    for (std::size_t k = 0; k < first.size() && k < second.size(); ++k) {
        result.agree += first[k] == second[k];
        result.in_first += first[k];
        result.in_second += second[k];
    }
    if (!first.empty()) result.fraction = static_cast<double>(result.agree) / first.size();
    return result;
}

// How the colours of two pictures of one size agree where both show an
// object: the second's brightness scaled by the one factor that fits it
// best to the first's (least squares over the pixels' means of their
// channels), then the share of those pixels whose every channel is within
// tolerance of the first's.  A mirror image, a missing object or a darker
// picture lower it where the object masks of a scene whose floor fills
// the frame cannot tell.
struct ColourAgreement {
    double scale = 0.0;
    int compared = 0, close = 0;
    double fraction = 0.0;
};

// Within this share, two pictures of one scene agree; the readers of the
// showcase reach 0.83 and more, its mirror image 0.63 at most.
constexpr double colours_agree = 0.75;
// Steps of 255, the antialiasing and the shading models' differences.
constexpr int colour_tolerance = 32;

struct PictureAgreement {
    MaskAgreement masks;
    ColourAgreement colours;
};

// first and second, objects where in_first and in_second (tests of a
// pixel's Rgb) say so.
template <class InFirst, class InSecond>
PictureAgreement compare_pictures(const platformtest::Picture& first, InFirst in_first,
                                  const platformtest::Picture& second, InSecond in_second) {
    PictureAgreement result;
    std::vector<bool> first_mask, second_mask;
    std::vector<platformtest::Rgb> a, b;
    for (std::size_t k = 0; k < first.pixels.size() && k < second.pixels.size(); ++k) {
        first_mask.push_back(in_first(first.pixels[k]));
        second_mask.push_back(in_second(second.pixels[k]));
        if (first_mask.back() && second_mask.back()) {
            a.push_back(first.pixels[k]);
            b.push_back(second.pixels[k]);
        }
    }
    result.masks = compare_masks(first_mask, second_mask);
    const auto mean = [](const platformtest::Rgb& p) { return (p.r + p.g + p.b) / 3.0; };
    double products = 0.0, squares = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        products += mean(a[k]) * mean(b[k]);
        squares += mean(b[k]) * mean(b[k]);
    }
    ColourAgreement& c = result.colours;
    c.scale = squares > 0.0 ? products / squares : 0.0;
    c.compared = static_cast<int>(a.size());
    const auto near = [&c](int x, int y) { return std::fabs(x - c.scale * y) <= colour_tolerance; };
    for (std::size_t k = 0; k < a.size(); ++k)
        c.close += near(a[k].r, b[k].r) && near(a[k].g, b[k].g) && near(a[k].b, b[k].b);
    if (c.compared > 0) c.fraction = static_cast<double>(c.close) / c.compared;
    return result;
}

// The picture seen in a mirror: its columns from the right.
inline platformtest::Picture mirror_image(const platformtest::Picture& picture) {
    platformtest::Picture out = picture;
    for (int row = 0; row < picture.height; ++row)
        for (int col = 0; col < picture.width; ++col)
            out.pixels[static_cast<std::size_t>(row) * picture.width + col] =
                picture.at(picture.width - 1 - col, row);
    return out;
}

// Holds drawn, a reader's picture of a scene, against POV-Ray's picture pov
// of it: their objects cover the same pixels (at least 95 %), their colours
// agree, and those of POV-Ray's mirror image do not.  The figures go to the
// test's record and to the output under the reader's name.
template <class InDrawn, class InPovray>
PictureAgreement expect_povrays_picture(const platformtest::Picture& drawn, InDrawn in_drawn,
                                        const platformtest::Picture& pov, InPovray in_povray,
                                        const char* reader) {
    const PictureAgreement same = compare_pictures(drawn, in_drawn, pov, in_povray);
    const PictureAgreement mirror = compare_pictures(drawn, in_drawn, mirror_image(pov), in_povray);
    ::testing::Test::RecordProperty("mask_agreement", std::to_string(same.masks.fraction));
    ::testing::Test::RecordProperty("colour_agreement", std::to_string(same.colours.fraction));
    ::testing::Test::RecordProperty("mirrored_colour_agreement",
                                    std::to_string(mirror.colours.fraction));
    std::printf("masks agree on %d of %zu pixels; objects cover %d (%s), %d (POV-Ray)\n",
                same.masks.agree, drawn.pixels.size(), same.masks.in_first, reader,
                same.masks.in_second);
    std::printf("colours agree on %d of %d pixels (brightness scaled by %.3f); mirrored %d\n",
                same.colours.close, same.colours.compared, same.colours.scale,
                mirror.colours.close);
    EXPECT_GE(same.masks.fraction, 0.95);
    EXPECT_GE(same.colours.fraction, colours_agree);
    EXPECT_LT(mirror.colours.fraction, colours_agree);
    return same;
}

}  // namespace demotest
