/*
 * Checks the rotation matrices, the frames built from a direction or a camera, and the quarter
 * turns that permute coordinates. The matrix tests send chosen points and directions through a
 * matrix with times() and compare the result with geometry known in advance. Comparisons are exact
 * where a result should carry no rounding of its own, or where two ways of building a matrix must
 * agree, and use a small tolerance elsewhere. Several cases sit where a construction degenerates:
 * a direction along the z axis, an up vector along the view, an unknown axis, or sums beyond the
 * range of int.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "vecmath/vecmath.h"

using namespace vecmath;

namespace {

constexpr double pi = 3.141592653589793;

Vec4 times(const Vec4& v, const Mat4& m) {
    Vec4 out;
    vec_transform(&out, &v, &m);
    return out;
}

// The tolerance is absolute, and the default of 1e-15 suits components of about 1; callers with
// larger coordinates pass a wider one.
void expect_near(const Vec4& v, double x, double y, double z, double w, double tolerance = 1e-15) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
    EXPECT_NEAR(v.w, w, tolerance);
}

// Exact on purpose: a difference in the last bit fails, though 0 and -0 still count as equal.
void expect_same_matrix(const Mat4& a, const Mat4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(a.m[r][c], b.m[r][c]) << r << ", " << c;
}

TEST(MatRotationXyz, PositiveAnglesTurnCounterclockwiseSeenFromTheAxis) {
    const double angle = 0.3;
    const double c = std::cos(angle), s = std::sin(angle);
    struct Case {
        int axis;
        Vec4 in;
        Vec4 out;
    };
    // Each positive turn carries one axis towards the next in the cycle x, y, z, x. About y that
    // means z moves towards x, which is why the sine lands in x in the last case.
    const Case cases[] = {
        {2, {1, 0, 0, 1}, {c, s, 0, 1}},
        {0, {0, 1, 0, 1}, {0, c, s, 1}},
        {1, {0, 0, 1, 1}, {s, 0, c, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.axis);
        Mat4 m;
        mat_rotation_xyz(&m, k.axis, angle);
        expect_near(times(k.in, m), k.out.x, k.out.y, k.out.z, k.out.w);
        EXPECT_EQ(m.m[3][3], 1.0);
        // The last row and column must be exactly those of the identity, so a rotation neither
        // shifts points nor changes w.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(m.m[3][i], 0.0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(m.m[i][3], 0.0);
    }
}

TEST(MatRotationXyz, QuarterTurnAboutZLeavesARoundingResidueInX) {
    Mat4 m;
    mat_rotation_xyz(&m, 2, pi / 2);
    const Vec4 out = times({1, 0, 0, 1}, m);
    // The double pi / 2 is not exactly a quarter turn, so its cosine is about 6e-17. The test
    // holds the matrix to that raw cosine, and rounding it to 0 would fail here.
    EXPECT_EQ(out.x, std::cos(pi / 2));
    EXPECT_NE(out.x, 0.0);
    EXPECT_EQ(out.y, 1.0);
    EXPECT_EQ(out.z, 0.0);
    EXPECT_EQ(out.w, 1.0);
}

TEST(MatRotationXyz, UnknownAxisMapsEveryPointToTheOrigin) {
    // An identity fallback would return (4, -5, 6) unchanged; the expected result drops the
    // coordinates but keeps w at 1.
    for (int axis : {3, -1, INT_MAX}) {
        Mat4 m;
        mat_rotation_xyz(&m, axis, 1.0);
        const Vec4 out = times({4, -5, 6, 1}, m);
        EXPECT_EQ(out.x, 0.0);
        EXPECT_EQ(out.y, 0.0);
        EXPECT_EQ(out.z, 0.0);
        EXPECT_EQ(out.w, 1.0);
    }
}

TEST(MatRotationAxis, EqualsTheCoordinateRotationsOnTheCoordinateAxes) {
    const Vec4 axes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (int axis = 0; axis < 3; ++axis) {
        for (double angle : {0.0, 0.7, -2.5, pi}) {
            SCOPED_TRACE(axis);
            Mat4 general, coordinate;
            mat_rotation_axis(&general, &axes[axis], angle);
            mat_rotation_xyz(&coordinate, axis, angle);
            expect_same_matrix(general, coordinate);
        }
    }
}

TEST(MatRotationAxis, TurnsAboutAnOddAxisAndKeepsIt) {
    Vec4 axis{1, 2, 2, 0};
    // (1, 2, 2) has length 3, so the unit axis is (1/3, 2/3, 2/3), with no zero component to hide
    // a wrong term in the general formula.
    vec_normalize(&axis);
    Mat4 m;
    mat_rotation_axis(&m, &axis, 1.1);
    const Vec4 along = times({axis.x, axis.y, axis.z, 0}, m);
    expect_near(along, axis.x, axis.y, axis.z, 0);
    // A third of a turn about (1, 1, 1) cycles the coordinate axes.
    Vec4 diagonal{1, 1, 1, 0};
    vec_normalize(&diagonal);
    mat_rotation_axis(&m, &diagonal, 2 * pi / 3);
    expect_near(times({1, 0, 0, 0}, m), 0, 1, 0, 0);
    expect_near(times({0, 1, 0, 0}, m), 0, 0, 1, 0);
}

TEST(MatDirectionFrame, AlongZIsThePlainTranslation) {
    const Vec4 origin{1, -2, 3, 1};
    // The turn that takes z onto dir is none here, and the cross product of the two is zero, so it
    // offers no axis to turn about. Both matrices must still come out as exact translations, by
    // origin and by its negative.
    const Vec4 dir{0, 0, 1, 0};
    Mat4 to_local, to_world, forward, backward;
    mat_direction_frame(&to_local, &to_world, &origin, &dir);
    mat_translation(&forward, &origin);
    const Vec4 back{-1, 2, -3, 0};
    mat_translation(&backward, &back);
    expect_same_matrix(to_world, forward);
    expect_same_matrix(to_local, backward);
}

TEST(MatDirectionFrame, AlongXTurnsZOntoXAboutY) {
    const Vec4 origin{1, 2, 3, 1};
    const Vec4 dir{1, 0, 0, 0};
    Mat4 to_local, to_world;
    mat_direction_frame(&to_local, &to_world, &origin, &dir);
    // The axis is (-0, 1, 0): the turn is about +y by pi/2.
    Mat4 expected;
    mat_rotation_xyz(&expected, 1, pi / 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(to_world.m[r][c], expected.m[r][c], 1e-16);
    expect_near(times({0, 0, 1, 0}, to_world), 1, 0, 0, 0);
    expect_near(times({0, 0, 0, 1}, to_world), 1, 2, 3, 1);
    expect_near(times({1, 2, 3, 1}, to_local), 0, 0, 0, 1);
    // (2, 2, 3) lies one unit from the origin point along dir, so in local coordinates it is one
    // unit up the z axis.
    expect_near(times({2, 2, 3, 1}, to_local), 0, 0, 1, 1);
}

TEST(MatDirectionFrame, TheTwoMatricesUndoEachOther) {
    // The second direction is opposite to z and needs the half turn; the others are ordinary
    // tilts.
    Vec4 dirs[] = {{0.3, -0.4, 0.5, 0}, {0, 0, -1, 0}, {-1, 0, 0, 0}, {0, 0.6, -0.8, 0}};
    const Vec4 origin{-4, 0.5, 7, 1};
    for (Vec4& dir : dirs) {
        vec_normalize(&dir);
        Mat4 to_local, to_world;
        mat_direction_frame(&to_local, &to_world, &origin, &dir);
        expect_near(times({0, 0, 1, 0}, to_world), dir.x, dir.y, dir.z, 0, 1e-15);
        const Vec4 p{2, -3, 5, 1};
        const Vec4 there = times(p, to_local);
        // Wider than the default, because rounding from two transforms adds up on coordinates of
        // several units.
        expect_near(times(there, to_world), p.x, p.y, p.z, 1, 1e-14);
    }
}

TEST(MatDirectionFrame, DownTheZAxisIsAHalfTurnAboutX) {
    const Vec4 origin{0, 0, 0, 1};
    // A half turn about any axis perpendicular to z would take z onto -z, so the direction alone
    // does not settle the frame. These checks fix the choice: x stays and y flips.
    const Vec4 dir{0, 0, -1, 0};
    Mat4 to_local, to_world;
    mat_direction_frame(&to_local, &to_world, &origin, &dir);
    expect_near(times({0, 1, 0, 0}, to_world), 0, -1, 0, 0);
    expect_near(times({1, 0, 0, 0}, to_world), 1, 0, 0, 0);
}

TEST(VecQuarterTurn, TheTurnFollowsTheTruncatingRemainderOfTheSum) {
    struct Case {
        int a, b;
        Vec4 out;
    };
    // Remainder 0 maps (x, y) to (-y, x), remainder 1 maps (y, z) to (-z, y), and all others,
    // negative ones included, map (x, z) to (-z, x). The INT_MIN pair shows that the sum must not
    // wrap: -4294967296 leaves -1 and takes the last branch, whereas a wrapped sum of 0 would take
    // the first.
    const Case cases[] = {
        {2, 0, {-3, 2, 1, 9}},
        {0, 0, {-2, 1, 3, 9}},
        {1, 0, {1, -3, 2, 9}},
        {-1, 0, {-3, 2, 1, 9}},
        {-2, 0, {-3, 2, 1, 9}},
        {-3, 0, {-2, 1, 3, 9}},
        {2, 2, {1, -3, 2, 9}},
        {2, 4, {-2, 1, 3, 9}},
        {INT_MAX, INT_MAX, {-3, 2, 1, 9}},
        {INT_MIN, INT_MIN, {-3, 2, 1, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " + " << c.b);
        Vec4 v{1, 2, 3, 9};
        vec_quarter_turn(&v, c.a, c.b);
        EXPECT_EQ(v.x, c.out.x);
        EXPECT_EQ(v.y, c.out.y);
        EXPECT_EQ(v.z, c.out.z);
        EXPECT_EQ(v.w, 9);
    }
}

TEST(VecQuarterTurn, TheSphereSequenceCarriesTheFrontFaceThroughAllSix) {
    // The centre of the face z = 1, turned cumulatively with a = 2 and
    // b = 0 .. 5, lands on -x, -y, -z, +x, +y, +z.
    const Vec4 expected[6] = {{-1, 0, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 1},
                              {1, 0, 0, 1},  {0, 1, 0, 1},  {0, 0, 1, 1}};
    Vec4 v{0, 0, 1, 1};
    // v is not reset between rounds, so each expected centre depends on the turns before it. The
    // sums 2 to 7 leave 2, 0, 1, 2, 0, 1: (0, 0, 1) becomes (-1, 0, 0), then (0, -1, 0), and so
    // on.
    for (int f = 0; f < 6; ++f) {
        vec_quarter_turn(&v, 2, f);
        EXPECT_EQ(v.x, expected[f].x) << f;
        EXPECT_EQ(v.y, expected[f].y) << f;
        EXPECT_EQ(v.z, expected[f].z) << f;
    }
}

// The camera frame's columns: right, up and back, each unit, back pointing
// from at to the eye, right the view direction x up; where up runs along
// the view, +y stands in for it, or +z when the view is within about 26
// degrees of the y axis (|f.y| of 0.9 or more).
TEST(CameraFrame, ColumnsAreRightUpAndBackWithAStandInForAnUpAlongTheView) {
    // With this y the view (0.4, steep, 0) has unit length, so the expected columns can be written
    // without dividing.
    const double steep = std::sqrt(1.0 - 0.4 * 0.4);  // f.y 0.9165: +z stands in
    const double half = std::sqrt(0.5);
    const struct Case {
        const char* what;
        Vec4 from, at, up;
        Vec4 right, true_up, back;
    } cases[] = {
        {"down -z, up +y",
         {0, 0, 5, 1},
         {0, 0, 0, 1},
         {0, 1, 0, 0},
         {1, 0, 0, 0},
         {0, 1, 0, 0},
         {0, 0, 1, 0}},
        {"down +x, a slanted up",
         {0, 0, 0, 1},
         {2, 0, 0, 1},
         {0, 3, 3, 0},
         {0, -half, half, 0},
         {0, half, half, 0},
         {-1, 0, 0, 0}},
        {"up along a shallow view",
         {0, 0, 0, 1},
         {0.8, 0.6, 0, 1},
         {1.6, 1.2, 0, 0},
         {0, 0, 1, 0},
         {-0.6, 0.8, 0, 0},
         {-0.8, -0.6, 0, 0}},
        {"up along a steep view",
         {0, 0, 0, 1},
         {0.4, steep, 0, 1},
         {0.4, steep, 0, 0},
         {steep, -0.4, 0, 0},
         {0, 0, 1, 0},
         {-0.4, -steep, 0, 0}},
        {"no up, looking up +y",
         {0, 0, 0, 1},
         {0, 4, 0, 1},
         {0, 0, 0, 0},
         {1, 0, 0, 0},
         {0, 0, 1, 0},
         {0, -1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double r[3][3];
        // The nines show whether true_up gets written at all, its w included, which must become 0.
        Vec4 true_up{9, 9, 9, 9};
        // Stops the test on failure, since r has no initial values and the checks below would read
        // it.
        ASSERT_TRUE(camera_frame(c.from, c.at, c.up, r, &true_up));
        const Vec4 columns[3] = {c.right, c.true_up, c.back};
        for (int k = 0; k < 3; ++k) {
            // The frame's vectors run down the columns of r, so the row index varies within one
            // vector.
            const Vec4 column{r[0][k], r[1][k], r[2][k], 0.0};
            expect_near(column, columns[k].x, columns[k].y, columns[k].z, 0.0, 1e-15);
        }
        expect_near(true_up, c.true_up.x, c.true_up.y, c.true_up.z, 0.0, 1e-15);
    }
}

TEST(CameraFrame, AnEyeOnThePointItLooksAtHasNoFrame) {
    // With eye and target equal there is no view direction. The sevens and nines are marks: a
    // refused call has to leave the caller's r and true_up as they were.
    double r[3][3] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
    Vec4 true_up{9, 9, 9, 9};
    EXPECT_FALSE(camera_frame({1, 2, 3, 1}, {1, 2, 3, 1}, {0, 1, 0, 0}, r, &true_up));
    EXPECT_EQ(r[1][1], 7.0);
    EXPECT_EQ(true_up.x, 9.0);
}

}  // namespace
