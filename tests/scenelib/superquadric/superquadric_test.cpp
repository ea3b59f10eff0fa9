#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "scenelib/internal/shapes.h"
#include "support/mesh_text.h"
#include "support/scene_capture.h"

using scenelib::SceneFormat;
using scenelib::Vec4;
using scenetest::derivative;
using scenetest::expect_perpendicular;
using scenetest::expect_triangles_face_their_normals;
using scenetest::expect_unit;
using scenetest::for_each_corner;
using scenetest::printed_relative_error;
using scenetest::PrintedTriangle;

namespace {

constexpr double pi = 3.141592653589793;

std::string mesh_text(int u, int v, double e_lat, double e_lon, Vec4 centre = {0, 0, 0, 1},
                      double radius = 1.0) {
    return scenetest::scene_text(SceneFormat::polyray, [&] {
        scenelib::set_mesh_resolution(static_cast<std::int16_t>(u), static_cast<std::int16_t>(v));
        scenelib::write_superquadric(&centre, radius, radius, radius, e_lat, e_lon);
        scenelib::set_mesh_resolution(4, 4);
    });
}

long lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

std::string first_lines(const std::string& text, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count && end != std::string::npos; ++i) end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

TEST(SignedPower, ZeroBaseSignAndZeroExponent) {
    struct Case {
        double base, exponent, expected;
    } cases[] = {
        {0.0, 0.0, 0.0},    {-0.0, 2.0, 0.0}, {-0.5, 0.0, -1.0},  {0.5, -0.0, 1.0},
        {-0.25, 0.5, -0.5}, {4.0, 0.5, 2.0},  {-2.0, -1.0, -0.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scenelib::signed_power(c.base, c.exponent), c.expected)
            << c.base << " ^ " << c.exponent;
}

TEST(WriteSuperquadric, PatchCountsFollowTheResolution) {
    EXPECT_EQ(lines(mesh_text(4, 4, 1, 1)), 480);  // 16 columns x (2 x 16 - 2)
    EXPECT_EQ(lines(mesh_text(1, 1, 1, 1)), 24);   // 4 columns x (2 x 4 - 2)
    EXPECT_EQ(lines(mesh_text(2, 1, 0.5, 3)), 48);
}

TEST(WriteSuperquadric, FirstPatchesOfTheUnitSphereToTheDigit) {
    // Resolution 1: columns of pi/2 and bands of pi/4.  Each column starts
    // with the single south-pole triangle, then two per band.  The sphere
    // normals equal the positions; cos(pi/2) leaves its rounding residue.
    const std::string text = mesh_text(1, 1, 1, 1);
    EXPECT_EQ(first_lines(text, 3),
              "object { patch <6.12323e-17, 0, -1>, <6.12323e-17, 0, -1>, "
              "<4.32978e-17, 0.707107, -0.707107>, <4.32978e-17, 0.707107, -0.707107>, "
              "<0.707107, 0, -0.707107>, <0.707107, 0, -0.707107> }\n"
              "object { patch <0.707107, 0, -0.707107>, <0.707107, 0, -0.707107>, "
              "<6.12323e-17, 1, 0>, <6.12323e-17, 1, 0>, <1, 0, 0>, <1, 0, 0> }\n"
              "object { patch <0.707107, 0, -0.707107>, <0.707107, 0, -0.707107>, "
              "<4.32978e-17, 0.707107, -0.707107>, <4.32978e-17, 0.707107, -0.707107>, "
              "<6.12323e-17, 1, 0>, <6.12323e-17, 1, 0> }\n");
}

TEST(WriteSuperquadric, TheCentreMovesPositionsButNotNormals) {
    EXPECT_EQ(first_lines(mesh_text(1, 1, 1, 1, {10, 0, 0, 1}), 1),
              "object { patch <10, 0, -1>, <6.12323e-17, 0, -1>, "
              "<10, 0.707107, -0.707107>, <4.32978e-17, 0.707107, -0.707107>, "
              "<10.7071, 0, -0.707107>, <0.707107, 0, -0.707107> }\n");
}

TEST(WriteSuperquadric, EveryFormatReceivesTheMesh) {
    // The mesh goes to the patch writer whatever the format, including the
    // one that writes nothing; a patch takes 4 lines in NFF, 2 in Rayshade.
    // pbrt and X3D write the whole mesh as one statement.
    const struct {
        SceneFormat format;
        long lines;
    } cases[] = {{SceneFormat::none, 0},     {SceneFormat::nff, 96},
                 {SceneFormat::povray1, 24}, {SceneFormat::vivid, 24},
                 {SceneFormat::qrt, 24},     {SceneFormat::rayshade, 48},
                 {SceneFormat::povray2, 24}, {SceneFormat::pbrt, 3},
                 {SceneFormat::x3d, 1},      {static_cast<SceneFormat>(-1), 0}};
    for (const auto& c : cases) {
        const std::string text = scenetest::scene_text(c.format, [] {
            const Vec4 centre{0, 0, 0, 1};
            scenelib::set_mesh_resolution(1, 1);
            scenelib::write_superquadric(&centre, 1, 2, 3, 1, 1);
            scenelib::set_mesh_resolution(4, 4);
        });
        EXPECT_EQ(lines(text), c.lines) << static_cast<int>(c.format);
    }
}

// The grid's angles as the mesh reaches them: running sums of the steps.
template <class Visit>
void for_each_grid_angle(int u_resolution, int v_resolution, Visit visit) {
    const int columns = 4 * u_resolution, bands = 4 * v_resolution;
    const double du = 2 * pi / columns, dv = pi / bands;
    double u = 0.0;
    for (int i = 0; i <= columns; ++i, u = u + du) {
        double v = -pi / 2;
        for (int j = 0; j <= bands; ++j, v = v + dv) visit(u, v);
    }
}

TEST(Superquadric, ExponentsOneGiveTheSphereWithItsOwnNormals) {
    for_each_grid_angle(4, 4, [](double u, double v) {
        Vec4 p{0, 0, 0, 7}, n{0, 0, 0, 7};
        scenelib::superquadric_point(1.5, 1.5, 1.5, 1, 1, u, v, &p);
        scenelib::superquadric_normal(1.5, 1.5, 1.5, 1, 1, u, v, &n);
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.5, 1e-12);
        EXPECT_NEAR(n.x, p.x / 1.5, 1e-12);
        EXPECT_NEAR(n.y, p.y / 1.5, 1e-12);
        EXPECT_NEAR(n.z, p.z / 1.5, 1e-12);
        EXPECT_EQ(p.w, 7);  // w is never touched
        EXPECT_EQ(n.w, 7);
    });
}

TEST(Superquadric, ExponentsZeroGiveTheCube) {
    for_each_grid_angle(4, 4, [](double u, double v) {
        Vec4 p{};
        scenelib::superquadric_point(1.5, 1.5, 1.5, 0, 0, u, v, &p);
        const double extent = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        EXPECT_EQ(extent, 1.5) << u << ", " << v;
    });
}

TEST(SuperquadricNormal, FallsBackToTheSphereDirectionAtTheFourLongitudes) {
    // 0, pi/2, pi, 3pi/2 and 2pi as the mesh of resolution 4 reaches them.
    const double du = 2 * pi / 16;
    double u = 0.0;
    for (int column = 0; column <= 16; ++column, u = u + du) {
        if (column % 4 != 0) continue;
        const double v = 0.3;
        const Vec4 sphere{std::cos(u) * std::cos(v), std::sin(u) * std::cos(v), std::sin(v), 0};
        Vec4 below{}, above{};
        scenelib::superquadric_normal(1, 2, 3, 1.5, 3, u, v, &below);
        scenelib::superquadric_normal(1, 2, 3, 2.5, 3, u, v, &above);
        EXPECT_NEAR(below.x, sphere.x, 1e-15) << column;
        EXPECT_NEAR(below.y, sphere.y, 1e-15) << column;
        EXPECT_NEAR(below.z, sphere.z, 1e-15) << column;
        // With both exponents at least 2 the formula applies: the radii
        // tilt the normal away from the sphere's direction.
        EXPECT_GT(std::fabs(above.z - sphere.z), 0.1) << column;
    }
}

TEST(SuperquadricNormal, ExponentsTwoGiveUnitPowersAndEqualRadiiCancel) {
    Vec4 n{};
    scenelib::superquadric_normal(2, 2, 2, 2, 2, 0.3, 0.2, &n);
    const double length = std::sqrt(3.0);  // each factor is +-1
    EXPECT_DOUBLE_EQ(n.x, 1 / length);
    EXPECT_DOUBLE_EQ(n.y, 1 / length);
    EXPECT_DOUBLE_EQ(n.z, 1 / length);
    Vec4 small{}, large{};
    scenelib::superquadric_normal(1, 1, 1, 3, 0.5, 0.7, -0.4, &small);
    scenelib::superquadric_normal(5, 5, 5, 3, 0.5, 0.7, -0.4, &large);
    EXPECT_DOUBLE_EQ(small.x, large.x);
    EXPECT_DOUBLE_EQ(small.y, large.y);
    EXPECT_DOUBLE_EQ(small.z, large.z);
}

// --- The mesh as geometry, read back from its text ------------------------

struct Shape {
    double lat_exponent, lon_exponent;
};

// Unequal exponents on both sides of 1 and of 2, and the flat-sided 0.
const Shape shapes[] = {{0.3, 2.5}, {2.5, 0.4}, {1, 0}, {0, 1}, {3, 1}};
const double radius_x = 1, radius_y = 1.5, radius_z = 2;

std::vector<PrintedTriangle> printed_mesh(const Shape& shape) {
    const Vec4 origin{0, 0, 0, 1};
    return scenetest::text_and_mesh(
        scenetest::nff_triangles(scenetest::scene_text(
            SceneFormat::nff,
            [&] {
                scenelib::set_mesh_resolution(4, 3);
                scenelib::write_superquadric(&origin, radius_x, radius_y, radius_z,
                                             shape.lat_exponent, shape.lon_exponent);
                scenelib::set_mesh_resolution(4, 4);
            })),
        scenelib::superquadric_mesh(origin, radius_x, radius_y, radius_z, shape.lat_exponent,
                                    shape.lon_exponent, 4, 3));
}

// (|a|^(2/e) + |b|^(2/e))^(e/2), the largest of |a| and |b| for e = 0.
double exponent_norm(double a, double b, double e) {
    a = std::fabs(a);
    b = std::fabs(b);
    if (e == 0) return std::max(a, b);
    const double p = 2 / e;
    return std::pow(std::pow(a, p) + std::pow(b, p), 1 / p);
}

// The superquadric at the origin is where this is 1: the longitude
// exponent shapes the horizontal section, the latitude exponent the
// meridian.  It is monotone and of degree 1 in |x|, |y| and |z|, so the
// printed digits move it by at most their own relative error.
double implicit_level(const Shape& s, const Vec4& p) {
    return exponent_norm(exponent_norm(p.x / radius_x, p.y / radius_y, s.lon_exponent),
                         p.z / radius_z, s.lat_exponent);
}

// The point's coordinates over the radii, without their signs, and the
// section's norm of the first two, which is |cos v| ^ lat.
struct Magnitudes {
    double x, y, z, across;
};
Magnitudes magnitudes_of(const Shape& s, const Vec4& p) {
    Magnitudes m{std::fabs(p.x / radius_x), std::fabs(p.y / radius_y), std::fabs(p.z / radius_z),
                 0};
    m.across = exponent_norm(m.x, m.y, s.lon_exponent);
    return m;
}

double sign(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

// Undoes the powers of superquadric_point to find the angles of a point.
// An exponent 0 leaves only the signs, and the point is then the same over
// a whole quadrant of that angle; its middle stands for it.
void angles_of(const Shape& s, const Vec4& p, double* u, double* v) {
    const double x = p.x / radius_x, y = p.y / radius_y, z = p.z / radius_z;
    if (s.lon_exponent == 0) {
        *u = std::atan2(sign(y), sign(x));
    } else {
        *u = std::atan2(scenelib::signed_power(y, 1 / s.lon_exponent),
                        scenelib::signed_power(x, 1 / s.lon_exponent));
    }
    if (s.lat_exponent == 0) {
        *v = std::atan2(sign(z), 1.0);
    } else {
        *v = std::atan2(scenelib::signed_power(z, 1 / s.lat_exponent),
                        std::pow(magnitudes_of(s, p).across, 1 / s.lat_exponent));
    }
}

Vec4 surface_point(const Shape& s, double u, double v) {
    Vec4 p{0, 0, 0, 0};
    scenelib::superquadric_point(radius_x, radius_y, radius_z, s.lat_exponent, s.lon_exponent, u, v,
                                 &p);
    return p;
}

// On the four principal longitudes an exponent below 2 gives the sphere's
// direction instead of the surface normal (the surface normal's powers
// would blow up there), so only its length and side can be held there.
bool on_principal_longitude(const Shape& s, double u) {
    return (s.lat_exponent < 2 || s.lon_exponent < 2) &&
           (std::fabs(std::cos(u)) < 1e-3 || std::fabs(std::sin(u)) < 1e-3);
}

std::string shape_name(const Shape& s) {
    return "exponents " + std::to_string(s.lat_exponent) + ", " + std::to_string(s.lon_exponent);
}

TEST(WriteSuperquadric, EveryCornerLiesOnTheSurface) {
    for (const Shape& s : shapes) {
        SCOPED_TRACE(shape_name(s));
        for_each_corner(printed_mesh(s), [&](const Vec4& p, const Vec4&) {
            EXPECT_NEAR(implicit_level(s, p), 1.0, printed_relative_error + 1e-12);
        });
    }
}

// An exponent above 2 makes the section (longitude) or the meridian
// (latitude) star-shaped, pinched to a cusp where one of its two
// coordinates is 0: the poles and the equator for the latitude, the
// principal longitudes for the longitude.  The surface has no normal on
// those points and ridges; the one written there leans along the pinch.
// The mesh reaches them at angles that miss 0 only by rounding, so the
// coordinate is a power of a rounding residue.
bool at_cusp(const Shape& s, const Vec4& p) {
    const Magnitudes m = magnitudes_of(s, p);
    const auto pinched = [](double a, double b) { return std::min(a, b) < 1e-9; };
    return (s.lat_exponent > 2 && pinched(m.across, m.z)) ||
           (s.lon_exponent > 2 && pinched(m.x, m.y));
}

// An exponent 0 makes the section (longitude) or the meridian (latitude) a
// rectangle: its corners are edges where two faces meet, and a whole
// quadrant of angles gives the same point there, so no one tangent plane
// belongs to it.
bool on_edge(const Shape& s, const Vec4& p) {
    const Magnitudes m = magnitudes_of(s, p);
    const auto same = [](double a, double b) {
        return std::fabs(a - b) <= 2 * printed_relative_error * std::max(a, b);
    };
    return (s.lon_exponent == 0 && same(m.x, m.y)) || (s.lat_exponent == 0 && same(m.across, m.z));
}

TEST(WriteSuperquadric, EveryCornerNormalIsUnitOutwardAndPerpendicularToTheSurface) {
    for (const Shape& s : shapes) {
        SCOPED_TRACE(shape_name(s));
        for_each_corner(printed_mesh(s), [&](const Vec4& p, const Vec4& n) {
            expect_unit(n);
            if (at_cusp(s, p)) return;
            // Outward: the shape is star-shaped about its centre.
            EXPECT_GT(scenetest::dot(n, p), 0.0);
            double u = 0, v = 0;
            angles_of(s, p, &u, &v);
            if (on_principal_longitude(s, u) || on_edge(s, p)) return;
            expect_perpendicular(n,
                                 derivative([&](double a) { return surface_point(s, a, v); }, u));
            expect_perpendicular(n,
                                 derivative([&](double b) { return surface_point(s, u, b); }, v));
        });
    }
}

TEST(WriteSuperquadric, TrianglesRunCounterclockwiseSeenFromOutside) {
    for (const Shape& s : shapes) {
        SCOPED_TRACE(shape_name(s));
        expect_triangles_face_their_normals(printed_mesh(s),
                                            [&](const Vec4& p) { return at_cusp(s, p); });
    }
}

}  // namespace
