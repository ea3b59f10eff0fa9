// NFF: the whole text of each statement.
#include <gtest/gtest.h>

#include "support/format_cases.h"

namespace {

using namespace scenetest::statements;
using scenetest::FormatCase;
using scenetest::SceneFormat;

// The six faces as the polygon writer puts them: x = P.x, x = Q.x, z = P.z,
// z = Q.z, y = P.y, y = Q.y.
const char* const nff_faces =
    "p 4\n0 0.5 -1\n0 3 -1\n0 3 4\n0 0.5 4\n"
    "p 4\n2 0.5 4\n2 3 4\n2 3 -1\n2 0.5 -1\n"
    "p 4\n0 0.5 -1\n0 3 -1\n2 3 -1\n2 0.5 -1\n"
    "p 4\n2 0.5 4\n2 3 4\n0 3 4\n0 0.5 4\n"
    "p 4\n0 0.5 -1\n0 0.5 4\n2 0.5 4\n2 0.5 -1\n"
    "p 4\n2 3 -1\n2 3 4\n0 3 4\n0 3 -1\n";

// The mesh of the torus at resolution 2 by 2.  The residues of the order
// of 1e-16 are the rounding of sin(pi) and cos(pi/2) and are written as
// they are.
const char* const torus_nff =
    "pp 3\n"
    "3 2 3.5 0 0 1\n"
    "-1 2 2.5 -1.22465e-16 1.49976e-32 -1\n"
    "-1 2 3.5 0 0 1\n"
    "pp 3\n"
    "3 2 3.5 0 0 1\n"
    "3 2 2.5 1.22465e-16 0 -1\n"
    "-1 2 2.5 -1.22465e-16 1.49976e-32 -1\n"
    "pp 3\n"
    "-1 2 3.5 0 0 1\n"
    "3 2 2.5 1.22465e-16 -2.99952e-32 -1\n"
    "3 2 3.5 0 0 1\n"
    "pp 3\n"
    "-1 2 3.5 0 0 1\n"
    "-1 2 2.5 -1.22465e-16 1.49976e-32 -1\n"
    "3 2 2.5 1.22465e-16 -2.99952e-32 -1\n"
    "pp 3\n"
    "3 2 2.5 1.22465e-16 0 -1\n"
    "-1 2 3.5 2.44929e-16 -2.99952e-32 1\n"
    "-1 2 2.5 -1.22465e-16 1.49976e-32 -1\n"
    "pp 3\n"
    "3 2 2.5 1.22465e-16 0 -1\n"
    "3 2 3.5 -2.44929e-16 0 1\n"
    "-1 2 3.5 2.44929e-16 -2.99952e-32 1\n"
    "pp 3\n"
    "-1 2 2.5 -1.22465e-16 1.49976e-32 -1\n"
    "3 2 3.5 -2.44929e-16 5.99904e-32 1\n"
    "3 2 2.5 1.22465e-16 -2.99952e-32 -1\n"
    "pp 3\n"
    "-1 2 2.5 -1.22465e-16 1.49976e-32 -1\n"
    "-1 2 3.5 2.44929e-16 -2.99952e-32 1\n"
    "3 2 3.5 -2.44929e-16 5.99904e-32 1\n";

const std::vector<FormatCase> nff_cases = {
    {viewpoint, "v\nfrom 1 5 1.5\nat 0 0 0\nup 0 0 1\nangle 45\nhither 0.01\nresolution 64 64\n"},
    {wide_viewpoint,
     "v\nfrom 1 5 1.5\nat 0 0 0\nup 0 0 1\nangle 40\nhither 0.01\nresolution -3 0\n"},
    // NFF has no intensity.
    {light_full, "l 1.5 -2 3\n"},
    {light_half, "l 1.5 -2 3\n"},
    {background, "b 0.1 0.5 1\n"},
    {surface_full, "f 1 0.5 0.25 0.6 0.3 45.2776 0.5 1.33\n"},
    {surface_bare, "f 1 0.5 0.25 0.6 0 100000 0 1\n"},
    {polygon, "p 4\n0 0 0\n1 0 0\n1 1 0.5\n0 1 0.5\n"},
    {patch, "pp 3\n0 0 0 0 0 1\n1 0 0 0.6 0 0.8\n0 1 0.25 0 0 0\n"},
    {cone, "c\n1 -1 0 0.5\n1 2 4 1\n"},
    {box, nff_faces},
    {sphere, "s 1 -2 0.5 3\n"},
    {torus, torus_nff},
};

TEST(Nff, EveryStatement) { scenetest::expect_format_cases(SceneFormat::nff, nff_cases); }

}  // namespace
