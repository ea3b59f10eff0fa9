// The superquadric: its surface point, its normal and its mesh's generator.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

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

namespace {

// The superquadric's grid: 4 mesh_u columns by 4 mesh_v bands, the terms
// of each column's longitude and of each band edge's latitude worked out
// once.  The angles are running sums, not index times step, as the text
// has always had them: corner (i, j) is the one at the i-th sum of du and
// the j-th sum of dv from the south pole, the very value the text prints.
class SuperquadricGrid {
public:
    SuperquadricGrid(const Vec4& center, double radius_x, double radius_y, double radius_z,
                     double lat_exponent, double lon_exponent, int mesh_u, int mesh_v)
        : center_(center),
          radius_x_(radius_x),
          radius_y_(radius_y),
          radius_z_(radius_z),
          lat_exponent_(lat_exponent),
          columns_(4 * mesh_u),
          bands_(4 * mesh_v) {
        const double du = vecmath::two_pi / columns_;
        const double dv = vecmath::pi / bands_;
        longitudes_.reserve(static_cast<std::size_t>(columns_) + 1);
        double u = 0.0;
        longitudes_.push_back(angle_terms(u, lon_exponent));
        for (int i = 0; i < columns_; ++i) {
            longitudes_.push_back(angle_terms(u + du, lon_exponent));
            u = u + du;
        }
        latitudes_.reserve(static_cast<std::size_t>(bands_) + 1);
        double v = -vecmath::half_pi;
        latitudes_.push_back(angle_terms(v, lat_exponent));
        for (int j = 0; j < bands_; ++j) {
            latitudes_.push_back(angle_terms(v + dv, lat_exponent));
            v = v + dv;
        }
        band_edges_.reserve(latitudes_.size());
        for (const AngleTerms& terms : latitudes_)
            band_edges_.push_back({radius_x * terms.c_power, radius_y * terms.c_power,
                                   radius_z * terms.s_power + center.z,
                                   terms.s_normal_power / radius_z});
        sphere_direction_.reserve(longitudes_.size());
        for (const AngleTerms& terms : longitudes_)
            sphere_direction_.push_back(
                near_principal_longitude(lat_exponent, lon_exponent, terms));
    }

    int columns() const { return columns_; }
    int bands() const { return bands_; }

    Vec4 position(int i, int j) const {
        Vec4 p = point_from(radius_x_, radius_y_, radius_z_, longitudes_[i], latitudes_[j]);
        p.x += center_.x;
        p.y += center_.y;
        p.z += center_.z;
        return p;
    }
    Vec4 normal(int i, int j) const {
        return normal_from(radius_x_, radius_y_, radius_z_, sphere_direction_[i], longitudes_[i],
                           latitudes_[j]);
    }

    // The cells column by column, each from the south pole to the north,
    // as (i, j) corner triples counterclockwise seen from outside: the
    // text's order.  The band at each pole has one triangle a cell, the
    // half that would fall onto the pole left out.
    template <class Emit>
    void walk(Emit&& emit) const {
        for (int i = 0; i < columns_; ++i) {
            const int r = i + 1;
            for (int j = 0; j < bands_; ++j) {
                if (j == bands_ - 1) {
                    emit(i, j, r, j, i, j + 1);
                } else {
                    emit(i, j, r, j + 1, i, j + 1);
                    if (j > 0) emit(i, j, r, j, r, j + 1);
                }
            }
        }
    }

    void triangles(TriangleSink& sink) const {
        sink.expect(
            static_cast<std::size_t>(columns_) * (static_cast<std::size_t>(bands_) * 2 - 2),
            (static_cast<std::size_t>(columns_) + 1) * (static_cast<std::size_t>(bands_) + 1));
        emit_triangles(*this, sink);
    }

    // The last column is the first one again, and each pole one point on
    // the axis, where the cosine of the latitude is exactly 0 rather than
    // the 6e-17 of cos(pi/2).  Below a latitude exponent of 2 the surface
    // is smooth at the poles and they have the axis as their one normal;
    // from 2 on they are tips, and each column keeps its own normal there.
    // The corners are the south pole's, then each column's from south to
    // north, then the north pole's; the triangles column by column, as the
    // walk has them.  Large grids are made a range of columns a thread.
    FilledMesh mesh() const {
        const std::size_t columns = static_cast<std::size_t>(columns_);
        const std::size_t corners = columns * rows() + 2 * pole_corners();
        const std::size_t per_column = static_cast<std::size_t>(bands_) * 2 - 2;
        const unsigned threads =
            std::min(generation_threads(corners), static_cast<unsigned>(columns_));
        // The positions of the column after each range, which the range's
        // last triangles reach.
        std::vector<Point> after(threads * rows());
        Mesh mesh = sized_mesh(corners, columns * per_column, threads);
        return filled_grid(std::move(mesh), threads, columns, per_column,
                           [&](Mesh& filled, unsigned part, std::size_t begin, std::size_t end) {
                               return fill(filled, begin, end, &after[part * rows()]);
                           });
    }

private:
    using Point = std::array<double, 3>;

    std::size_t rows() const { return static_cast<std::size_t>(bands_) - 1; }
    bool smooth_poles() const { return lat_exponent_ < 2.0; }
    std::size_t pole_corners() const {
        return smooth_poles() ? 1 : static_cast<std::size_t>(columns_);
    }

    // What position and normal take from a latitude alone, worked out once
    // for all the columns: the very products and quotients they form.
    struct BandEdge {
        double x_scale, y_scale, z, normal_z;
    };

    Point band_position(const AngleTerms& u, int j) const {
        const BandEdge& v = band_edges_[j];
        return {v.x_scale * u.c_power + center_.x, v.y_scale * u.s_power + center_.y, v.z};
    }

    // Band corners 1 to bands - 1 of column i, from corner first on: the
    // numbers of position(i, j) and normal(i, j), the normal's form chosen
    // once for the column.
    void band_corners(GridRange& range, int i, std::size_t first) const {
        const AngleTerms& u = longitudes_[i];
        const bool sphere = sphere_direction_[i];
        for (int j = 1; j < bands_; ++j) {
            const AngleTerms& v = latitudes_[j];
            Vec4 n;
            if (sphere)
                n = {u.c * v.c, u.s * v.c, v.s, 0.0};
            else
                n = {v.c_normal_power * u.c_normal_power / radius_x_,
                     v.c_normal_power * u.s_normal_power / radius_y_, band_edges_[j].normal_z, 0.0};
            vec_normalize(&n);
            range.corner(first + static_cast<std::size_t>(j - 1), band_position(u, j), n);
        }
    }

    // The corners of columns [begin, end), and their triangles from
    // triangle begin * (2 bands - 2) on; after receives the positions of
    // the column after end.
    GridPart fill(Mesh& mesh, std::size_t begin, std::size_t end, Point* after) const {
        const std::size_t rows = this->rows();
        const std::size_t poles = pole_corners();
        const std::size_t north = poles + static_cast<std::size_t>(columns_) * rows;
        const Point south_position{center_.x, center_.y, center_.z + radius_z_ * -1.0};
        const Point north_position{center_.x, center_.y, center_.z + radius_z_ * 1.0};
        GridRange range(mesh, begin * (static_cast<std::size_t>(bands_) * 2 - 2));
        if (smooth_poles() && begin == 0) {
            range.corner(0, south_position, {0.0, 0.0, -1.0, 0.0});
            range.corner(north, north_position, {0.0, 0.0, 1.0, 0.0});
        }
        for (std::size_t column = begin; column < end; ++column) {
            const int i = static_cast<int>(column);
            const std::size_t first = poles + column * rows;
            band_corners(range, i, first);
            if (!smooth_poles()) {
                range.corner(column, south_position, normal(i, 0));
                range.corner(north + column, north_position, normal(i, bands_));
            }
        }
        const int next = end == static_cast<std::size_t>(columns_) ? 0 : static_cast<int>(end);
        for (int j = 1; j < bands_; ++j) after[j - 1] = band_position(longitudes_[next], j);
        for (std::size_t column = begin; column < end; ++column) {
            const std::size_t right =
                column + 1 == static_cast<std::size_t>(columns_) ? 0 : column + 1;
            // Row j of the band corners (1 to bands - 1) at [j - 1].
            const Point* lp = &mesh.positions[poles + column * rows];
            const Point* rp = column + 1 < end ? &mesh.positions[poles + right * rows] : after;
            const std::size_t l = poles + column * rows, r = poles + right * rows;
            const std::size_t south = smooth_poles() ? 0 : column;
            const std::size_t north_corner = north + (smooth_poles() ? 0 : column);
            range.triangle(south, r, l, south_position, rp[0], lp[0]);
            for (std::size_t j = 1; j < rows; ++j) {
                range.triangle(l + j - 1, r + j, l + j, lp[j - 1], rp[j], lp[j]);
                range.triangle(l + j - 1, r + j - 1, r + j, lp[j - 1], rp[j - 1], rp[j]);
            }
            range.triangle(l + rows - 1, r + rows - 1, north_corner, lp[rows - 1], rp[rows - 1],
                           north_position);
        }
        return range.part();
    }

    Vec4 center_;
    double radius_x_, radius_y_, radius_z_, lat_exponent_;
    int columns_, bands_;
    std::vector<AngleTerms> longitudes_, latitudes_;
    std::vector<BandEdge> band_edges_;
    std::vector<bool> sphere_direction_;
};

}  // namespace

void superquadric_triangles(const Vec4& center, double radius_x, double radius_y, double radius_z,
                            double lat_exponent, double lon_exponent, int mesh_u, int mesh_v,
                            TriangleSink& sink) {
    const SuperquadricGrid grid(center, radius_x, radius_y, radius_z, lat_exponent, lon_exponent,
                                mesh_u, mesh_v);
    if (Mesh* whole = sink.whole_mesh())
        *whole = grid.mesh().mesh;
    else
        grid.triangles(sink);
}

FilledMesh superquadric_grid_mesh(const Vec4& center, double radius_x, double radius_y,
                                  double radius_z, double lat_exponent, double lon_exponent,
                                  int mesh_u, int mesh_v) {
    return SuperquadricGrid(center, radius_x, radius_y, radius_z, lat_exponent, lon_exponent,
                            mesh_u, mesh_v)
        .mesh();
}

}  // namespace scenelib
