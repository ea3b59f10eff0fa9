// The torus mesh shares its corners' arithmetic with torus_point, and only
// the exact doubles show whether a change kept the evaluation order: most
// such changes move the last bits, which six printed digits almost never
// reveal.  These are the doubles torus_point has always given.
#include <gtest/gtest.h>

#include "scenelib/scenelib.h"
#include "support/vector_bits.h"

using scenelib::Mat4;
using scenelib::Vec4;
using scenetest::expect_bits;
using scenetest::Xyz;

namespace {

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
