// What the viewer pages' tests read from the pictures the browser drew:
// the red objects of the small scenes, and scenedemo's showcase held
// against POV-Ray's picture of it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "examples/masks.h"
#include "platform/targa_file.h"

namespace browsertest {

using platformtest::Picture;
using platformtest::Rgb;

inline bool reddish(const Rgb& p) { return p.r > 128 && p.b < 128; }

// The reddish pixels of a picture: how many, and their centre in pixel
// coordinates (a pixel's centre is half a pixel in), 0 when there are none.
struct RedPixels {
    long count = 0;
    double col = 0, row = 0;
};
inline RedPixels red_pixels(const Picture& image) {
    RedPixels red;
    double col_sum = 0, row_sum = 0;
    for (int row = 0; row < image.height; ++row)
        for (int col = 0; col < image.width; ++col)
            if (reddish(image.at(col, row))) {
                ++red.count;
                col_sum += col + 0.5;
                row_sum += row + 0.5;
            }
    if (red.count > 0) {
        red.col = col_sum / red.count;
        red.row = row_sum / red.count;
    }
    return red;
}

// The view angle of 45 degrees spans the picture's height: tan(22.5
// degrees), in half-heights per unit at distance 1.
constexpr double tan_half_angle = 0.41421356;

// Where a picture shows +x: on the right for a scene in the page's own
// right-handed frame, on the left for the library's coordinates, which are
// POV-Ray's (left-handed), however the format states them.
enum class Side { left = -1, right = 1 };

// A red sphere of radius 1 at x = 2 seen from (0, 0, 10) down -z through
// a view of 45 degrees: its centre in the picture lies 0.2 / tan(22.5
// degrees) half-heights to the side of the middle where +x is.
inline double red_sphere_centre_col(const Picture& image, Side side) {
    return image.width / 2.0 + static_cast<int>(side) * (image.height / 2.0) * 0.2 / tan_half_angle;
}

// That sphere's picture on a blue background: the outline about its centre
// has a radius of (1 / sqrt(99)) / tan(22.5 degrees) half-heights.
inline void expect_red_sphere_on_blue(const Picture& image, Side side) {
    const Rgb blue = {0, 0, 255};
    EXPECT_EQ(image.at(0, 0), blue);
    EXPECT_EQ(image.at(image.width - 1, image.height - 1), blue);
    const RedPixels red = red_pixels(image);
    ASSERT_GT(red.count, 0);
    const double half = image.height / 2.0;
    const double radius = half * (1.0 / std::sqrt(99.0)) / tan_half_angle;
    EXPECT_NEAR(red.col, red_sphere_centre_col(image, side), 1.5);
    EXPECT_NEAR(red.row, half, 1.5);
    EXPECT_NEAR(red.count, 3.14159265 * radius * radius, 0.05 * 3.14159265 * radius * radius);
}

// The showcase's background, (0.1, 0.15, 0.3), as the pages draw it (the
// browser's colour conversion may move it by a step).
inline bool showcase_sky(const Rgb& p) {
    const Rgb expected = {26, 38, 77};
    return std::abs(p.r - expected.r) <= 2 && std::abs(p.g - expected.g) <= 2 &&
           std::abs(p.b - expected.b) <= 2;
}

// The page's picture of the showcase (what is not sky) against POV-Ray's
// (what is not its exact black: the formats' background statement has no
// POV-Ray text), two pictures of one size, as they are: the same outline
// and the same colours, where the mirror image's colours fail.  reader
// names the page's in the output.
inline void expect_showcase_as_povray_draws_it(const Picture& page, const Picture& pov,
                                               const char* reader) {
    const auto object = [](const Rgb& p) { return !showcase_sky(p); };
    const auto povray_object = [](const Rgb& p) { return !(p.r == 0 && p.g == 0 && p.b == 0); };
    const demotest::PictureAgreement same =
        demotest::expect_povrays_picture(page, object, pov, povray_object, reader);
    // The floor and the objects fill most of the frame, and the sky the
    // rest, so the agreement is not that of two empty pictures.
    const int pixels = pov.width * pov.height;
    EXPECT_GT(same.masks.in_second, pixels / 3);
    EXPECT_LT(same.masks.in_second, pixels * 9 / 10);
}

}  // namespace browsertest
