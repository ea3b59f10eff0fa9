#include <gtest/gtest.h>

#include <cmath>

#include "vecmath/vecmath.h"

using namespace vecmath;

namespace {

double determinant(const Mat4& m) {
    const auto& a = m.m;
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// Exact where the turn is none, a quarter or a half: the rows as written.
TEST(MatRightHanded, TheCoordinateUpsGiveExactMatrices) {
    const struct {
        Vec4 up;
        int axis;
        double rows[3][3];
    } cases[] = {
        {{0, 1, 0, 0}, 1, {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
        {{0, 5, 0, 0}, 1, {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
        // -y: half a turn about x after the mirror.
        {{0, -1, 0, 0}, 1, {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
        // z up: the mirrored -z turned a quarter about x onto +y.
        {{0, 0, 1, 0}, 1, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
        {{0, 0, 1, 0}, 2, {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
        {{0, 0, -1, 0}, 2, {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
        {{0, 1, 0, 0}, 2, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
        // No up: the mirror alone.
        {{0, 0, 0, 0}, 1, {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
    };
    for (const auto& c : cases) {
        Mat4 m;
        mat_right_handed(&m, &c.up, c.axis);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) {
                const double expected = r < 3 && k < 3 ? c.rows[r][k] : r == k ? 1.0 : 0.0;
                EXPECT_EQ(m.m[r][k], expected) << c.up.x << " " << c.up.y << " " << c.up.z
                                               << " onto axis " << c.axis << ": " << r << ", " << k;
                EXPECT_FALSE(std::signbit(m.m[r][k]) && m.m[r][k] == 0.0) << r << ", " << k;
            }
    }
    Mat4 m;
    mat_right_handed(&m, nullptr, 1);
    EXPECT_EQ(m.m[2][2], -1.0);
    EXPECT_EQ(m.m[1][1], 1.0);
}

// Any up: a mirror (determinant -1, lengths kept) that carries up onto the
// axis, and z -> -z comes first (a point on the up's line in the plane
// z = 0 and its mirror image land on the same place).
TEST(MatRightHanded, AnyUpLandsOnTheAxisThroughAMirror) {
    const Vec4 ups[] = {{0.3, 0.8, -0.5, 0}, {-2, 0.1, 7, 0}, {1e-3, -1, 1e-9, 0}, {1, 0, 0, 0}};
    for (const Vec4& up : ups)
        for (const int axis : {1, 2}) {
            Mat4 m;
            mat_right_handed(&m, &up, axis);
            EXPECT_NEAR(determinant(m), -1.0, 1e-14);
            const Vec4 p{0.25, -1.5, 2.0, 1.0};
            const Vec4 q = vec_transformed(p, m);
            EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), std::sqrt(6.3125), 1e-14);
            EXPECT_EQ(q.w, 1.0);
            Vec4 turned = vec_transformed(up, m);
            vec_normalize(&turned);
            EXPECT_NEAR(turned.x, 0.0, 1e-12);
            EXPECT_NEAR(axis == 1 ? turned.z : turned.y, 0.0, 1e-12);
            EXPECT_NEAR(axis == 1 ? turned.y : turned.z, 1.0, 1e-14);
        }
    // The mirror first: z goes where the mirrored -z goes in the turn of
    // (0, 0.6, -0.8) onto +y, not where the turn of the unmirrored up takes
    // it, (0, 0.8, 0.6), mirrored.
    const Vec4 up{0.0, 0.6, 0.8, 0.0};
    Mat4 m;
    mat_right_handed(&m, &up, 1);
    const Vec4 z = vec_transformed(Vec4{0.0, 0.0, 1.0, 0.0}, m);
    EXPECT_NEAR(z.x, 0.0, 1e-15);
    EXPECT_NEAR(z.y, 0.8, 1e-15);
    EXPECT_NEAR(z.z, -0.6, 1e-15);
}

// The mirror alone, as the formats write points: a mirrored 0 is 0, not -0.
TEST(VecMirrored, NegatesZAndKeepsTheRest) {
    const Vec4 v = vec_mirrored(Vec4{1.5, -2, 3, 0.25});
    EXPECT_EQ(v.x, 1.5);
    EXPECT_EQ(v.y, -2.0);
    EXPECT_EQ(v.z, -3.0);
    EXPECT_EQ(v.w, 0.25);
    EXPECT_FALSE(std::signbit(vec_mirrored(Vec4{0, 0, 0, 1}).z));
    EXPECT_FALSE(std::signbit(vec_mirrored(Vec4{0, 0, -0.0, 1}).z));
}

}  // namespace
