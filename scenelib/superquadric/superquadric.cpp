// The superquadric: its surface point, its normal and its mesh of patches.
#include <cmath>

#include "scenelib/writer.h"

namespace scenelib {

double signed_power(double base, double exponent) {
    if (base == 0.0) return 0.0;
    const double magnitude = exponent == 0.0 ? 1.0 : std::pow(std::fabs(base), exponent);
    return base < 0.0 ? -magnitude : magnitude;
}

void superquadric_point(double radius_x, double radius_y, double radius_z, double lat_exponent,
                        double lon_exponent, double u, double v, Vec4* result) {
    const double cu = std::cos(u), su = std::sin(u);
    const double cv = std::cos(v), sv = std::sin(v);
    result->x = radius_x * signed_power(cv, lat_exponent) * signed_power(cu, lon_exponent);
    result->y = radius_y * signed_power(cv, lat_exponent) * signed_power(su, lon_exponent);
    result->z = radius_z * signed_power(sv, lat_exponent);
}

void superquadric_normal(double radius_x, double radius_y, double radius_z, double lat_exponent,
                         double lon_exponent, double u, double v, Vec4* result) {
    const double cu = std::cos(u), su = std::sin(u);
    const double cv = std::cos(v), sv = std::sin(v);
    // Near the four principal longitudes an exponent below 2 makes the
    // power of a vanishing cosine or sine blow up; the sphere's direction
    // stands in there.
    if ((lon_exponent < 2.0 || lat_exponent < 2.0) &&
        (std::fabs(cu) < 0.001 || std::fabs(su) < 0.001)) {
        result->x = cu * cv;
        result->y = su * cv;
        result->z = sv;
    } else {
        const double m1 = 2.0 - lat_exponent;
        const double m2 = 2.0 - lon_exponent;
        result->x = signed_power(cv, m1) * signed_power(cu, m2) / radius_x;
        result->y = signed_power(cv, m1) * signed_power(su, m2) / radius_y;
        result->z = signed_power(sv, m1) / radius_z;
    }
    vec_normalize(result);
}

void Writer::superquadric(const Vec4& center, double radius_x, double radius_y, double radius_z,
                          double lat_exponent, double lon_exponent) {
    const int columns = 4 * context_.mesh_u;
    const int bands = 4 * context_.mesh_v;
    const double du = vecmath::two_pi / columns;
    const double dv = vecmath::pi / bands;

    Vec4 positions[3] = {};
    Vec4 normals[3] = {};
    // Every corner is computed afresh from its two angles; nothing of the
    // grid is kept, so the memory used does not grow with the resolution.
    auto corner = [&](int slot, double u, double v) {
        superquadric_point(radius_x, radius_y, radius_z, lat_exponent, lon_exponent, u, v,
                           &positions[slot]);
        positions[slot].x += center.x;
        positions[slot].y += center.y;
        positions[slot].z += center.z;
        superquadric_normal(radius_x, radius_y, radius_z, lat_exponent, lon_exponent, u, v,
                            &normals[slot]);
    };

    // The angles are running sums, not index times step: the corners of
    // the last column and band are the accumulated values.
    double u = 0.0;
    for (int i = 0; i < columns; ++i) {
        double v = -vecmath::half_pi;
        for (int j = 0; j < bands; ++j) {
            corner(0, u, v);
            corner(1, u, v + dv);
            if (j == bands - 1) {
                // The north band: the half that would fall onto the pole is left out.
                corner(2, u + du, v);
                mesh_patch(positions, normals);
            } else {
                corner(2, u + du, v + dv);
                mesh_patch(positions, normals);
                if (j > 0) {
                    positions[1] = positions[2];
                    normals[1] = normals[2];
                    corner(2, u + du, v);
                    mesh_patch(positions, normals);
                }
            }
            v = v + dv;
        }
        u = u + du;
    }
}

}  // namespace scenelib
