// The superquadric: its surface point, its normal and its mesh's generator.
#include <cmath>

#include "scenelib/internal/shapes.h"

namespace scenelib {

double signed_power(double base, double exponent) {
    if (base == 0.0) return 0.0;
    const double magnitude = exponent == 0.0 ? 1.0 : std::pow(std::fabs(base), exponent);
    return base < 0.0 ? -magnitude : magnitude;
}

namespace {

// What the point and the normal take from one angle: its cosine and sine
// and their signed powers, for the point's exponent and for the normal's
// (two less).  The corners of the mesh share the terms of their column's
// longitude and of their band edge's latitude, so these are worked out once
// each; the point and the normal are then the very products, in the very
// order, that superquadric_point and superquadric_normal form, and every
// digit is the same.
struct AngleTerms {
    double c, s;
    double c_power, s_power;
    double c_normal_power, s_normal_power;
};

AngleTerms angle_terms(double angle, double exponent) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double normal_exponent = 2.0 - exponent;
    return {c,
            s,
            signed_power(c, exponent),
            signed_power(s, exponent),
            signed_power(c, normal_exponent),
            signed_power(s, normal_exponent)};
}

Vec4 point_from(double radius_x, double radius_y, double radius_z, const AngleTerms& u,
                const AngleTerms& v) {
    return {radius_x * v.c_power * u.c_power, radius_y * v.c_power * u.s_power,
            radius_z * v.s_power, 0.0};
}

// Near the four principal longitudes an exponent below 2 makes the power
// of a vanishing cosine or sine blow up; the sphere's direction stands in
// there.
bool near_principal_longitude(double lat_exponent, double lon_exponent, const AngleTerms& u) {
    return (lon_exponent < 2.0 || lat_exponent < 2.0) &&
           (std::fabs(u.c) < 0.001 || std::fabs(u.s) < 0.001);
}

Vec4 normal_from(double radius_x, double radius_y, double radius_z, bool sphere_direction,
                 const AngleTerms& u, const AngleTerms& v) {
    Vec4 n;
    if (sphere_direction) {
        n = {u.c * v.c, u.s * v.c, v.s, 0.0};
    } else {
        n = {v.c_normal_power * u.c_normal_power / radius_x,
             v.c_normal_power * u.s_normal_power / radius_y, v.s_normal_power / radius_z, 0.0};
    }
    vec_normalize(&n);
    return n;
}

}  // namespace

void superquadric_point(double radius_x, double radius_y, double radius_z, double lat_exponent,
                        double lon_exponent, double u, double v, Vec4* result) {
    const Vec4 p = point_from(radius_x, radius_y, radius_z, angle_terms(u, lon_exponent),
                              angle_terms(v, lat_exponent));
    result->x = p.x;
    result->y = p.y;
    result->z = p.z;
}

void superquadric_normal(double radius_x, double radius_y, double radius_z, double lat_exponent,
                         double lon_exponent, double u, double v, Vec4* result) {
    const AngleTerms along_u = angle_terms(u, lon_exponent);
    const Vec4 n = normal_from(radius_x, radius_y, radius_z,
                               near_principal_longitude(lat_exponent, lon_exponent, along_u),
                               along_u, angle_terms(v, lat_exponent));
    result->x = n.x;
    result->y = n.y;
    result->z = n.z;
}

void superquadric_triangles(const Vec4& center, double radius_x, double radius_y, double radius_z,
                            double lat_exponent, double lon_exponent, int mesh_u, int mesh_v,
                            TriangleSink& sink) {
    const int columns = 4 * mesh_u;
    const int bands = 4 * mesh_v;
    sink.expect(static_cast<std::size_t>(columns) * (static_cast<std::size_t>(bands) * 2 - 2),
                (static_cast<std::size_t>(columns) + 1) * (static_cast<std::size_t>(bands) + 1));
    const double du = vecmath::two_pi / columns;
    const double dv = vecmath::pi / bands;

    // One edge of the column being written: its longitude's terms, and its
    // corner and normal at the band edge last worked out.  Only the two
    // edges are kept, so the memory used does not grow with the
    // resolution; a corner is worked out once for each column it bounds
    // instead of once for each patch it belongs to.
    struct Edge {
        AngleTerms terms;
        bool sphere_direction;
        Vec4 position, normal;
    };
    const auto edge_at = [&](double u) {
        const AngleTerms terms = angle_terms(u, lon_exponent);
        return Edge{terms, near_principal_longitude(lat_exponent, lon_exponent, terms), {}, {}};
    };
    const auto corner = [&](Edge& edge, const AngleTerms& v) {
        edge.position = point_from(radius_x, radius_y, radius_z, edge.terms, v);
        edge.position.x += center.x;
        edge.position.y += center.y;
        edge.position.z += center.z;
        edge.normal =
            normal_from(radius_x, radius_y, radius_z, edge.sphere_direction, edge.terms, v);
    };

    // The angles are running sums, not index times step: the corners of
    // the last column and band are the accumulated values, and a corner
    // shared by neighbouring cells is the same value in both.
    double u = 0.0;
    Edge left = edge_at(u);
    for (int i = 0; i < columns; ++i) {
        Edge right = edge_at(u + du);
        double v = -vecmath::half_pi;
        const AngleTerms south = angle_terms(v, lat_exponent);
        corner(left, south);
        corner(right, south);
        for (int j = 0; j < bands; ++j) {
            const AngleTerms upper = angle_terms(v + dv, lat_exponent);
            const Edge left_lower = left, right_lower = right;
            corner(left, upper);
            if (j == bands - 1) {
                // The north band: the half that would fall onto the pole is left out.
                outward(sink, {left_lower.position, left.position, right_lower.position},
                        {left_lower.normal, left.normal, right_lower.normal});
            } else {
                corner(right, upper);
                outward(sink, {left_lower.position, left.position, right.position},
                        {left_lower.normal, left.normal, right.normal});
                if (j > 0)
                    outward(sink, {left_lower.position, right.position, right_lower.position},
                            {left_lower.normal, right.normal, right_lower.normal});
            }
            v = v + dv;
        }
        u = u + du;
        left = right;
    }
}

}  // namespace scenelib
