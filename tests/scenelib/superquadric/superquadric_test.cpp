#include <gtest/gtest.h>

#include "support/scene_capture.h"

TEST(Superquadric, Placeholder) { SUCCEED(); }
