/*
 * Checks the basic vector and matrix operations against results small enough to work out by hand.
 * The transform cases build a matrix, send a vector through vec_transform and compare all four
 * components. The normalising cases also cover a zero, an underflowing and a NaN length, and the
 * printing case captures standard output and compares it character by character.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "support/scene_capture.h"
#include "vecmath/vecmath.h"

using namespace vecmath;

namespace {

void expect_vec(const Vec4& v, double x, double y, double z, double w) {
    EXPECT_DOUBLE_EQ(v.x, x);
    EXPECT_DOUBLE_EQ(v.y, y);
    EXPECT_DOUBLE_EQ(v.z, z);
    EXPECT_DOUBLE_EQ(v.w, w);
}

TEST(VecNormalize, ScalesXyzAndReturnsTheLength) {
    Vec4 v{3, 0, 4, 7};
    // The length is sqrt(9 + 16) = 5; w stays out of both the sum and the division, so its 7
    // survives.
    EXPECT_EQ(vec_normalize(&v), 5.0);
    expect_vec(v, 0.6, 0, 0.8, 7);
}

TEST(VecNormalize, ZeroAndUnderflowingVectorsStayUnchanged) {
    // The last vector is not zero, but 1e-200 squared is far below the smallest double and becomes
    // 0, so its computed length is 0 as well.
    for (Vec4 v : {Vec4{0, 0, 0, 2}, Vec4{-0.0, 0, -0.0, 2}, Vec4{1e-200, 0, 0, 2}}) {
        const Vec4 before = v;
        EXPECT_EQ(vec_normalize(&v), 0.0);
        // Bytes are compared because == would accept a 0 where -0.0 went in.
        EXPECT_EQ(std::memcmp(&v, &before, sizeof v), 0);
    }
}

TEST(VecNormalize, NanLengthDividesEveryComponent) {
    Vec4 v{std::nan(""), 1, 2, 3};
    EXPECT_TRUE(std::isnan(vec_normalize(&v)));
    EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z));
    EXPECT_EQ(v.w, 3);
}

TEST(VecTransform, TranslationMovesPointsButNotDirections) {
    Mat4 t;
    const Vec4 by{10, 20, 30, 0};
    mat_translation(&t, &by);
    Vec4 out;
    // w decides whether the shift counts: 1 + 10 = 11 for the point, nothing added for the
    // direction.
    const Vec4 point{1, 2, 3, 1}, direction{1, 2, 3, 0};
    vec_transform(&out, &point, &t);
    expect_vec(out, 11, 22, 33, 1);
    vec_transform(&out, &direction, &t);
    expect_vec(out, 1, 2, 3, 0);
}

TEST(VecTransform, ScaleAboutTheOrigin) {
    Mat4 s;
    const Vec4 by{2, 3, 4, 0};
    mat_scale(&s, &by);
    Vec4 out;
    const Vec4 point{1, 2, 3, 1};
    vec_transform(&out, &point, &s);
    expect_vec(out, 2, 6, 12, 1);
}

TEST(MatMultiply, TheLeftFactorActsFirst) {
    Mat4 translate, scale, ts, st;
    const Vec4 shift{1, 0, 0, 0}, twice{2, 2, 2, 0};
    mat_translation(&translate, &shift);
    mat_scale(&scale, &twice);
    mat_multiply(&ts, &translate, &scale);
    mat_multiply(&st, &scale, &translate);
    // Scaling alone leaves the origin in place, so the two orders must differ: (0 + 1) * 2 = 2
    // against 0 * 2 + 1 = 1.
    const Vec4 origin{0, 0, 0, 1};
    Vec4 out;
    vec_transform(&out, &origin, &ts);
    expect_vec(out, 2, 0, 0, 1);  // moved, then scaled
    vec_transform(&out, &origin, &st);
    expect_vec(out, 1, 0, 0, 1);  // scaled, then moved
}

// mat_print writes to standard output; catch it through a temporary file.
std::string printed(const char* title, const Mat4& m) {
    return scenetest::stdout_text([&] { mat_print(title, &m); });
}

TEST(MatPrint, RowsLineUpUnderTheTitle) {
    Mat4 m;
    mat_identity(&m);
    EXPECT_EQ(printed("Name", m),
              "Name[          1          0          0          0]\n"
              "    [          0          1          0          0]\n"
              "    [          0          0          1          0]\n"
              "    [          0          0          0          1]\n");
    // Entries show six significant digits, after a space and padded to ten characters; 1.23457e+08
    // needs eleven, so its row comes out one character longer.
    m.m[0][1] = -1.0 / 3.0;
    m.m[2][3] = 1e-7;
    m.m[3][0] = 123456789.0;
    EXPECT_EQ(printed("", m),
              "[          1  -0.333333          0          0]\n"
              "[          0          1          0          0]\n"
              "[          0          0          1      1e-07]\n"
              "[ 1.23457e+08          0          0          1]\n");
}

}  // namespace
