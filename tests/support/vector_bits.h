// Comparing a vector's coordinates bit for bit, for the tests that pin the
// exact doubles of the point and normal functions.
#pragma once

#include <gtest/gtest.h>

#include <ios>

#include "scenelib/scenelib.h"

namespace scenetest {

struct Xyz {
    double x, y, z;
};

inline void expect_bits(const scenelib::Vec4& got, const Xyz& expected) {
    const double coordinates[3] = {got.x, got.y, got.z};
    const double wanted[3] = {expected.x, expected.y, expected.z};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(coordinates[i] == wanted[i])
            << "xyz"[i] << " is " << std::hexfloat << coordinates[i] << ", not " << wanted[i];
}

}  // namespace scenetest
