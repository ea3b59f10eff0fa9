// The mesh writer shares the superquadric's point and normal with the
// public functions, and only the exact doubles show whether a change kept
// the arithmetic's evaluation order: most such changes move the last bits,
// which six printed digits almost never reveal.  These are the doubles the
// functions have always given.
#include <gtest/gtest.h>

#include "scenelib/scenelib.h"
#include "support/vector_bits.h"

using scenelib::Vec4;
using scenetest::expect_bits;
using scenetest::Xyz;

namespace {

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

}  // namespace
