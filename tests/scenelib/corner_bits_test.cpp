// The exact doubles of the point and normal functions the meshes share
// with the public operations: superquadric_point and superquadric_normal,
// and torus_point.  They guard no result (the mesh tests read the geometry
// back from the text for that) but the evaluation order: the exact digits
// of the scene text depend on the order in which the arithmetic is done,
// and most reorderings move only the last bits, which the six printed
// digits may hide until some corner rounds the other way.  These are the
// doubles the functions have always given; a change that moves one has
// reordered the arithmetic.
#include <gtest/gtest.h>

#include "scenelib/internal/shapes.h"
#include "scenelib/scenelib.h"
#include "support/vector_bits.h"

using scenelib::Mat4;
using scenelib::Vec4;
using scenetest::expect_bits;
using scenetest::Xyz;

namespace {

// --- The superquadric ------------------------------------------------------

struct SuperquadricCorner {
    double radius_x, radius_y, radius_z, lat_exponent, lon_exponent, u, v;
    Xyz point, normal;
};

// Both forms of the normal (the fourth row is within 0.001 of a principal
// longitude), negative cosines and sines, exponents on both sides of 2, and
// radii whose products round.
TEST(SuperquadricCorner, PointAndNormalKeepTheirBits) {
    const SuperquadricCorner corners[] = {
        {1.7,
         1.7,
         1.7,
         1.6,
         1.6,
         0.3,
         0.4,
         {0x1.62a682f068e34p+0, 0x1.b2170accc4fc5p-3, 0x1.80f5a69404c6dp-2},
         {0x1.7244cdb4891a6p-1, 0x1.cf25c7bb774fdp-2, 0x1.0b3e1ce9a0ea1p-1}},
        {1.3,
         0.7,
         2.9,
         0.3,
         2.5,
         2.1,
         -0.7,
         {-0x1.bce125e89819ep-3, 0x1.c9e380941bf08p-2, -0x1.45534306fa666p+1},
         {-0x1.24095c6868837p-1, 0x1.9ec44c8772d98p-1, -0x1.15e92bb0d04fap-3}},
        {0.9,
         1.3,
         0.6,
         2.5,
         3.0,
         4.0,
         1.2,
         {-0x1.457bdcd929b64p-6, -0x1.6cdbdc48b66f8p-5, 0x1.01a2cffec3fd3p-1},
         {-0x1.851f9cbd382d4p-1, -0x1.d1585309e9339p-2, 0x1.dbc659ca2bdd7p-2}},
        {1.1,
         0.7,
         2.3,
         1.6,
         1.6,
         0.0005,
         -1.1,
         {0x1.3df412a927d08p-2, 0x1.154e976101f09p-20, -0x1.e9b44621ead8fp+0},
         {0x1.d07b7c9e5ef79p-2, 0x1.dba146d0a7a0dp-13, -0x1.c84c54c2d6338p-1}},
        {2.7,
         1.9,
         0.3,
         0.7,
         0.2,
         5.5,
         0.05,
         {0x1.4250fcf662a96p+1, -0x1.c53aa51135726p+0, 0x1.2dc2e3a09073dp-5},
         {0x1.22a00760a9773p-1, -0x1.99b774327ed12p-1, 0x1.8c3fc9b6838f3p-3}},
        {0.35,
         3.1,
         1.45,
         1.3,
         0.9,
         1.0,
         0.9,
         {0x1.bbfdc801a89c2p-4, 0x1.6e31743a4dbd7p+0, 0x1.0e3af03733bc1p+0},
         {0x1.b9583a65a9ae3p-1, 0x1.447aa7a6905edp-3, 0x1.ed10dd210e0bcp-2}},
    };
    for (const SuperquadricCorner& c : corners) {
        SCOPED_TRACE(testing::Message() << "u " << c.u << ", v " << c.v);
        Vec4 point{0, 0, 0, 0}, normal{0, 0, 0, 0};
        scenelib::superquadric_point(c.radius_x, c.radius_y, c.radius_z, c.lat_exponent,
                                     c.lon_exponent, c.u, c.v, &point);
        scenelib::superquadric_normal(c.radius_x, c.radius_y, c.radius_z, c.lat_exponent,
                                      c.lon_exponent, c.u, c.v, &normal);
        expect_bits(point, c.point);
        expect_bits(normal, c.normal);
    }
}

// --- The torus -------------------------------------------------------------

struct TorusCorner {
    double a, b;
    Xyz position, normal;
};

// A torus off the origin with a slanted axis and radii whose products
// round, at angles all round both circles.
TEST(TorusCorner, PositionAndNormalKeepTheirBits) {
    const TorusCorner corners[] = {
        {0.37,
         -1.3,
         {0x1.3ecec038f7476p+0, -0x1.1ee3dbb969e4ep+0, 0x1.369b9e1ea55eap+1},
         {0x1.6eccbb22a366fp-2, 0x1.0bd8172d2d521p-1, 0x1.8bf07def175b2p-1}},
        {0.98,
         -0.83,
         {0x1.fb8becc672956p+0, -0x1.219009910319ap+0, 0x1.ec63469fdb05ep+0},
         {0x1.7ecd5846132fdp-1, 0x1.6af170453bb4p-7, 0x1.53f659c9c412cp-1}},
        {1.59,
         -0.36,
         {0x1.31a3add7ddff3p+1, -0x1.cd4cce62e0859p-1, 0x1.1c4dc568d1693p+0},
         {0x1.e1355af07ba96p-1, -0x1.5a8b83b3624eap-2, 0x1.7a534ff4cb273p-5}},
        {2.2,
         0.11,
         {0x1.2560f7b45d1fap+1, -0x1.ff5b790c4c63p-2, 0x1.15b7866df395cp-2},
         {0x1.3ef06a8671688p-1, -0x1.06ebce6dd8fbp-1, -0x1.2e26458e5bba6p-1}},
        {2.81,
         0.58,
         {0x1.c2c4e8bf3266cp+0, -0x1.30a6dce21cfe6p-4, -0x1.33d0315025898p-2},
         {0x1.e8fe05f16c0fp-7, -0x1.5bedb1a1a6074p-1, -0x1.778a9d0d275bbp-1}},
        {3.42,
         1.05,
         {0x1.09128b4f0f39dp+0, 0x1.05328946336d2p-2, -0x1.e03a844c419p-2},
         {-0x1.541dfd6b44c98p-2, -0x1.c78a191a0ac28p-1, -0x1.40ac734f2ddaep-2}},
        {4.03,
         1.52,
         {0x1.644366dcc6995p-2, 0x1.d70de8d6b7278p-2, -0x1.27caea136ec2p-2},
         {-0x1.80d50ec4a20a8p-4, -0x1.e9ee52354c25cp-1, 0x1.19688e01d9095p-2}},
        {4.64,
         1.99,
         {-0x1.af2906807f08p-3, 0x1.1f8d6938d79d9p-1, 0x1.b28539339ba58p-4},
         {0x1.f098b69b8a63cp-2, -0x1.4ba1f62b7c31ap-1, 0x1.2cda09349ac09p-1}},
    };
    const Vec4 center{0.5, -0.25, 1.0, 1.0};
    Vec4 axis{0.3, 1.0, 0.7, 0.0};
    scenelib::vec_normalize(&axis);
    Mat4 to_local, frame;
    scenelib::mat_direction_frame(&to_local, &frame, &center, &axis);
    for (const TorusCorner& c : corners) {
        SCOPED_TRACE(testing::Message() << "a " << c.a << ", b " << c.b);
        Vec4 position, normal;
        scenelib::torus_point(&frame, c.a, c.b, 1.7, 0.3, &position, &normal);
        expect_bits(position, c.position);
        expect_bits(normal, c.normal);
    }
}

}  // namespace
