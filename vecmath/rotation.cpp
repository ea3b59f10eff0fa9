// Rotations about the coordinate axes and about any unit axis, the frame
// that turns the z axis onto a direction, the exact quarter turn the
// cube-sphere mesh steps through its faces with, and a camera's frame.  Every element is formed
// in the order written here, so that the digits of the meshes built on
// them are stable.
#include <cmath>

#include "vecmath/vecmath.h"

namespace vecmath {

void mat_rotation_xyz(Mat4* m, int axis, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    mat_zero(m);
    switch (axis) {
    case 0:
        m->m[0][0] = 1.0;
        m->m[1][1] = c;
        m->m[1][2] = s;
        m->m[2][1] = -s;
        m->m[2][2] = c;
        break;
    case 1:
        m->m[1][1] = 1.0;
        m->m[0][0] = c;
        m->m[0][2] = -s;
        m->m[2][0] = s;
        m->m[2][2] = c;
        break;
    case 2:
        m->m[2][2] = 1.0;
        m->m[0][0] = c;
        m->m[0][1] = s;
        m->m[1][0] = -s;
        m->m[1][1] = c;
        break;
    default:
        break;
    }
    m->m[3][3] = 1.0;
}

void mat_rotation_axis(Mat4* m, const Vec4* axis, double angle) {
    const double x = axis->x;
    const double y = axis->y;
    const double z = axis->z;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    mat_zero(m);
    m->m[0][0] = x * x + (1.0 - x * x) * c;
    m->m[0][1] = x * y * t + z * s;
    m->m[0][2] = x * z * t - y * s;
    m->m[1][0] = x * y * t - z * s;
    m->m[1][1] = y * y + (1.0 - y * y) * c;
    m->m[1][2] = y * z * t + x * s;
    m->m[2][0] = x * z * t + y * s;
    m->m[2][1] = y * z * t - x * s;
    m->m[2][2] = z * z + (1.0 - z * z) * c;
    m->m[3][3] = 1.0;
}

void mat_direction_frame(Mat4* to_local, Mat4* to_world, const Vec4* origin, const Vec4* dir) {
    const Vec4 back{-origin->x, -origin->y, -origin->z, 0.0};
    Mat4 move_to_origin;
    mat_translation(&move_to_origin, &back);

    // Along z the cross product with z vanishes; any axis in the xy plane
    // serves, and x makes -z a half turn about x.  A NaN dir.z takes the
    // cross product, as it compares unequal to 1.
    Vec4 axis{1.0, 0.0, 0.0, 0.0};
    if (std::fabs(dir->z) != 1.0) {
        axis = Vec4{-dir->y, dir->x, 0.0, 0.0};
        vec_normalize(&axis);
    }
    const double theta = std::acos(dir->z);

    Mat4 turn;
    mat_rotation_axis(&turn, &axis, -theta);
    mat_multiply(to_local, &move_to_origin, &turn);

    Mat4 move_out;
    mat_rotation_axis(&turn, &axis, theta);
    mat_translation(&move_out, origin);
    mat_multiply(to_world, &turn, &move_out);
}

void vec_quarter_turn(Vec4* v, int a, int b) {
    // The sum in a wider type, so that no pair of ints overflows; the
    // remainder truncates, so a negative sum gives 0, -1 or -2 and the
    // last two turn about y.
    const long long k = (static_cast<long long>(a) + b) % 3;
    const double x = v->x;
    const double y = v->y;
    const double z = v->z;
    if (k == 0) {
        v->x = -y;
        v->y = x;
    } else if (k == 1) {
        v->y = -z;
        v->z = y;
    } else {
        v->x = -z;
        v->z = x;
    }
}

void rotation_quaternion(const double (&r)[3][3], double q[4]) {
    const double trace = (r[0][0] + r[1][1]) + r[2][2];
    double w, x, y, z;
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        w = s / 4.0;
        x = (r[2][1] - r[1][2]) / s;
        y = (r[0][2] - r[2][0]) / s;
        z = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const double s = std::sqrt(((1.0 + r[0][0]) - r[1][1]) - r[2][2]) * 2.0;
        w = (r[2][1] - r[1][2]) / s;
        x = s / 4.0;
        y = (r[0][1] + r[1][0]) / s;
        z = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] > r[2][2]) {
        const double s = std::sqrt(((1.0 + r[1][1]) - r[0][0]) - r[2][2]) * 2.0;
        w = (r[0][2] - r[2][0]) / s;
        x = (r[0][1] + r[1][0]) / s;
        y = s / 4.0;
        z = (r[1][2] + r[2][1]) / s;
    } else {
        const double s = std::sqrt(((1.0 + r[2][2]) - r[0][0]) - r[1][1]) * 2.0;
        w = (r[1][0] - r[0][1]) / s;
        x = (r[0][2] + r[2][0]) / s;
        y = (r[1][2] + r[2][1]) / s;
        z = s / 4.0;
    }
    q[0] = w;
    q[1] = x;
    q[2] = y;
    q[3] = z;
}

bool camera_frame(const Vec4& from, const Vec4& at, const Vec4& up, double (&r)[3][3],
                  Vec4* true_up) {
    Vec4 f = vec_difference(at, from);
    if (vec_normalize(&f) == 0.0) return false;
    Vec4 unit_up = up;
    vec_normalize(&unit_up);
    Vec4 right = vec_cross(f, unit_up);
    if (!(vec_normalize(&right) > 1e-9)) {
        const Vec4 stand_in =
            std::fabs(f.y) < 0.9 ? Vec4{0.0, 1.0, 0.0, 0.0} : Vec4{0.0, 0.0, 1.0, 0.0};
        right = vec_cross(f, stand_in);
        vec_normalize(&right);
    }
    const Vec4 u = vec_cross(right, f);
    const double columns[3][3] = {{right.x, u.x, -f.x}, {right.y, u.y, -f.y}, {right.z, u.z, -f.z}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) r[row][column] = columns[row][column];
    if (true_up != nullptr) *true_up = u;
    return true;
}

}  // namespace vecmath
