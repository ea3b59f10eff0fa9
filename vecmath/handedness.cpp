// The change from the library's left-handed coordinates to a right-handed
// file's.
#include <cmath>

#include "vecmath/vecmath.h"

namespace vecmath {

void mat_right_handed(Mat4* m, const Vec4* up, int up_axis) {
    // The shortest turn of the mirrored unit up u onto the axis e, as the
    // quaternion (u x e, 1 + u.e); opposite to e it is half a turn about x.
    // The matrix takes the quaternion's length as it is (s = 2 / |q|^2),
    // which keeps the quarter and half turns exact.
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
    Vec4 u{0.0, 0.0, 0.0, 0.0};
    if (up != nullptr) u = Vec4{up->x, up->y, -up->z, 0.0};
    if (vec_normalize(&u) > 0.0) {
        const bool onto_z = up_axis == 2;
        const Vec4 axis = vec_cross(u, Vec4{0.0, onto_z ? 0.0 : 1.0, onto_z ? 1.0 : 0.0, 0.0});
        const double along = onto_z ? u.z : u.y;
        x = axis.x;
        y = axis.y;
        z = axis.z;
        w = 1.0 + along;
        if (along < -1.0 + 1e-12) {
            x = 1.0;
            y = z = w = 0.0;
        }
    }
    const double s = 2.0 / ((x * x + y * y) + (z * z + w * w));
    // The rotation's rows (a vector is a row on the left), + 0.0 keeping
    // zeros unsigned; the mirror, which acts first, negates the third row.
    mat_identity(m);
    m->m[0][0] = 1.0 - s * (y * y + z * z) + 0.0;
    m->m[0][1] = s * (x * y + z * w) + 0.0;
    m->m[0][2] = s * (x * z - y * w) + 0.0;
    m->m[1][0] = s * (x * y - z * w) + 0.0;
    m->m[1][1] = 1.0 - s * (x * x + z * z) + 0.0;
    m->m[1][2] = s * (y * z + x * w) + 0.0;
    m->m[2][0] = -(s * (x * z + y * w)) + 0.0;
    m->m[2][1] = -(s * (y * z - x * w)) + 0.0;
    m->m[2][2] = -(1.0 - s * (x * x + y * y)) + 0.0;
}

}  // namespace vecmath
