// The format none: every statement writes nothing (the meshes are still
// computed; the tests of the primitives count on that).
#include <gtest/gtest.h>

#include <vector>

#include "support/format_cases.h"

namespace {

using namespace scenetest::statements;
using scenetest::FormatCase;
using scenetest::SceneFormat;

const std::vector<FormatCase> none_cases = {
    {viewpoint, ""},    {light_full, ""},   {light_half, ""}, {background, ""},
    {surface_full, ""}, {surface_bare, ""}, {polygon, ""},    {patch, ""},
    {cone, ""},         {box, ""},          {sphere, ""},     {torus, ""},
};

TEST(None, EveryStatementWritesNothing) {
    scenetest::expect_format_cases(SceneFormat::none, none_cases);
}

}  // namespace
