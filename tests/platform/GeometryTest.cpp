#include <gtest/gtest.h>

#include "platform/Geometry.h"

namespace tessera {
namespace {

TEST(ClipSegment, InsideKeepsBothEnds) {
  double t0 = -1, t1 = -1;
  ASSERT_TRUE(ClipSegment(1, 1, 3, 2, 0, 0, 10, 10, t0, t1));
  EXPECT_EQ(t0, 0.0);
  EXPECT_EQ(t1, 1.0);
}

TEST(ClipSegment, CrossingIsCutAtBothEdges) {
  double t0 = 0, t1 = 0;
  // From x = -10 to x = 30 across the box 0..10: inside from a quarter to half-way.
  ASSERT_TRUE(ClipSegment(-10, 5, 40, 0, 0, 0, 10, 10, t0, t1));
  EXPECT_DOUBLE_EQ(t0, 0.25);
  EXPECT_DOUBLE_EQ(t1, 0.5);
  // A diagonal enters through the left edge and leaves through the bottom one.
  ASSERT_TRUE(ClipSegment(-5, 0, 20, 20, 0, 0, 10, 10, t0, t1));
  EXPECT_DOUBLE_EQ(t0, 0.25);
  EXPECT_DOUBLE_EQ(t1, 0.5);
}

TEST(ClipSegment, MissesAreRefused) {
  double t0 = 0, t1 = 0;
  EXPECT_FALSE(ClipSegment(-5, 20, 30, 0, 0, 0, 10, 10, t0, t1));   // parallel to x, beyond ymax
  EXPECT_FALSE(ClipSegment(11, 0, 0, 10, 0, 0, 10, 10, t0, t1));    // parallel to y, beyond xmax
  EXPECT_FALSE(ClipSegment(-10, 0, 5, 5, 0, 0, 10, 10, t0, t1));    // stops short
  EXPECT_FALSE(ClipSegment(-5, 4, 10, -10, 0, 0, 10, 10, t0, t1));  // passes the corner
}

}  // namespace
}  // namespace tessera
