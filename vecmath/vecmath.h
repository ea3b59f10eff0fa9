// Vectors, 4x4 matrices, rotations, frames and a Gaussian random number.
//
// A vector is a row on the left of a matrix: out = v x M, translation in
// the last row, and in a product A x B the transform A acts first.  The
// matrix operations write into records the caller supplies; the small
// vector helpers return their result.  Nothing allocates, keeps state or
// checks its arguments.
#pragma once

#include <cmath>
#include <cstdint>

namespace vecmath {

// The one vector record: points (w = 1), directions (w = 0) and colours
// (r, g, b in x, y, z).  Some callers keep a fourth value in w: a light's
// intensity, a sphere's radius, the radius at a cone end.
struct Vec4 {
    double x, y, z, w;
};

// Four rows of four doubles; m[r][c] is row r, column c.
struct Mat4 {
    double m[4][4];
};

// The digits of the scenes depend on these exact values.
constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;
constexpr double half_pi = 1.5707963267948966;
constexpr double quarter_pi = 0.7853981633974483;

// Each helper forms every component in the order written, so that the
// digits of whatever is built on it stay the same.
// a - b as a direction (w = 0).
inline Vec4 vec_difference(const Vec4& a, const Vec4& b) {
    return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0};
}
// a + b as a point (w = 1).
inline Vec4 vec_sum(const Vec4& a, const Vec4& b) {
    return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, 1.0};
}
// s times x, y, z of v as a direction (w = 0).
inline Vec4 vec_scaled(double s, const Vec4& v) { return Vec4{s * v.x, s * v.y, s * v.z, 0.0}; }
// The cross product of x, y, z, as a direction (w = 0).
inline Vec4 vec_cross(const Vec4& a, const Vec4& b) {
    return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0};
}
// Scales x, y, z of v by factor in place; w is untouched.
inline void vec_scale_xyz(Vec4* v, double factor) {
    v->x = v->x * factor;
    v->y = v->y * factor;
    v->z = v->z * factor;
}

// Scales x, y, z of v to unit length in place and returns their length
// before.  A vector of length exactly zero (also one whose squared length
// underflows) is left unchanged and 0 is returned.  w is untouched.
// Inline: the mesh generators normalise every corner's normal.
inline double vec_normalize(Vec4* v) {
    const double length = std::sqrt((v->x * v->x + v->y * v->y) + v->z * v->z);
    if (length != 0.0) {
        v->x /= length;
        v->y /= length;
        v->z /= length;
    }
    return length;
}

void mat_zero(Mat4* m);
void mat_identity(Mat4* m);
// Identity with t.x, t.y, t.z in the last row.
void mat_translation(Mat4* m, const Vec4* t);
// Scale about the origin by s.x, s.y, s.z.
void mat_scale(Mat4* m, const Vec4* s);

// out = v x m, all four components (nothing is divided by w).
// out must not be v.  Inline: the torus and cone meshes carry every
// corner through a matrix.
inline void vec_transform(Vec4* out, const Vec4* v, const Mat4* m) {
    double* result[4] = {&out->x, &out->y, &out->z, &out->w};
    for (int c = 0; c < 4; ++c)
        *result[c] =
            ((v->x * m->m[0][c] + v->y * m->m[1][c]) + v->z * m->m[2][c]) + v->w * m->m[3][c];
}
// v x m as a value.
inline Vec4 vec_transformed(const Vec4& v, const Mat4& m) {
    Vec4 out;
    vec_transform(&out, &v, &m);
    return out;
}
// c = a x b: a acts first, then b.  c must differ from a and b.
void mat_multiply(Mat4* c, const Mat4* a, const Mat4* b);

// Lists m on standard output: the title, then row 0 as
// "[ %10.6g %10.6g %10.6g %10.6g]\n", then rows 1 to 3 indented by as many
// blanks as the title has characters.
void mat_print(const char* title, const Mat4* m);

// Rotation by angle (radians) about coordinate axis 0 (x), 1 (y) or 2 (z),
// counterclockwise seen from the positive end of the axis.  Any other axis
// gives the zero matrix with 1 in the corner.
void mat_rotation_xyz(Mat4* m, int axis, double angle);
// Rotation by angle about the unit axis (x, y, z) through the origin; the
// axis is not normalised here.
void mat_rotation_axis(Mat4* m, const Vec4* axis, double angle);
// The frame with its origin at origin and its local z axis along the unit
// direction dir: to_local carries scene points into it, to_world back out.
void mat_direction_frame(Mat4* to_local, Mat4* to_world, const Vec4* origin, const Vec4* dir);
// An exact quarter turn of v in place, about z, x or y as (a + b) mod 3
// (truncating remainder) is 0, 1 or anything else.
void vec_quarter_turn(Vec4* v, int a, int b);

// The quaternion (w, x, y, z) of the rotation matrix r (rows of a
// right-handed 3x3 rotation, r times a column vector), taken from the
// largest of its four squared components (Shepperd), which keeps it exact
// near no turn and near a half turn.  Its sign and length are as they come:
// the callers choose w >= 0 and normalise as their formats need.
void rotation_quaternion(const double (&r)[3][3], double q[4]);

// The camera frame of a view from `from` towards `at` with `up` up the
// picture, for a camera that looks down its own -z with +y up (X3D's and
// glTF's): the rotation r whose columns are the unit right (the view
// direction x up), the picture's up and back (towards the eye).  An up
// along the line of sight (or of length zero) gives no right; +y, or +z
// when looking along y, stands in for it then.  Returns false, writing
// nothing, when from and at are the same point.  The picture's up also
// goes to *true_up when that is not null.
bool camera_frame(const Vec4& from, const Vec4& at, const Vec4& up, double (&r)[3][3],
                  Vec4* true_up = nullptr);

// The change from the library's coordinates, left-handed as POV-Ray's, to
// a right-handed file's whose up is +Y (up_axis 1) or +Z (up_axis 2): the
// mirror z -> -z of every point and direction, then the shortest turn of
// the mirrored up (of any length) onto that axis, half a turn about x where
// it points the other way.  A null up or one of length zero: the mirror
// alone.  Its determinant is -1, so a triangle taken through it faces the
// same side only with two of its corners exchanged.
void mat_right_handed(Mat4* m, const Vec4* up, int up_axis);
// v taken through the mirror of mat_right_handed alone, z -> -z, w kept
// (+ 0.0 makes a mirrored 0 an unsigned 0, so that no "-0" is written).
inline Vec4 vec_mirrored(const Vec4& v) { return Vec4{v.x, v.y, -v.z + 0.0, v.w}; }

// One normally distributed number (mean 0, deviation 1) from seed: a small
// congruential generator with the polar method.  Equal seeds give equal
// results; no state survives the call.
double random_gaussian(std::int32_t seed);

}  // namespace vecmath
