#include "render/BitmapOps.h"

#include <gtest/gtest.h>

namespace tessera {
namespace {

TEST(RotateRectTest, FollowsTheQuarterTurnsAboutTheCorner) {
  const TRect r{10, 20, 14, 23};  // 4 wide, 3 high
  struct Case {
    int32_t rotation;
    TRect expected;
  };
  const Case cases[] = {
      {0, {10, 20, 14, 23}}, {1, {7, 19, 10, 23}},  {2, {6, 23, 10, 26}},
      {3, {10, 23, 13, 27}}, {9, {10, 20, 14, 23}},  // unknown codes do not turn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    EXPECT_EQ(RotateRect(c.rotation, r), c.expected);
  }
}

// A 3 x 2 source with one distinct colour per dot shows where every dot goes.
TEST(RotatedCopyTest, MovesEveryDotByTheRotationMap) {
  TBitmap src(3, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) src.SetPixel(x, y, static_cast<TColor>(1 + x + 10 * y));

  struct Case {
    int32_t rotation;
    int32_t width, height;
    // target (x, y) of source dot (sx, sy), w = 3, h = 2
    TPoint (*map)(int32_t sx, int32_t sy);
  };
  const Case cases[] = {
      {0, 3, 2,
       [](int32_t x, int32_t y) {
         return TPoint{x, y};
       }},
      {1, 2, 3,
       [](int32_t x, int32_t y) {
         return TPoint{y, 3 - 1 - x};
       }},
      {2, 3, 2,
       [](int32_t x, int32_t y) {
         return TPoint{3 - 1 - x, 2 - 1 - y};
       }},
      {3, 2, 3,
       [](int32_t x, int32_t y) {
         return TPoint{2 - 1 - y, x};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    const TBitmap out = RotatedCopy(src, c.rotation);
    ASSERT_EQ(out.Width(), c.width);
    ASSERT_EQ(out.Height(), c.height);
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x) {
        const TPoint t = c.map(x, y);
        EXPECT_EQ(out.Pixel(t.x, t.y), src.Pixel(x, y)) << x << "," << y;
      }
  }
}

TEST(RotateBitmapTest, DropsDotsOutsideAnUndersizedTarget) {
  TBitmap src(4, 1, clBlack);
  TBitmap target(1, 2);  // the turned size would be 1 x 4
  RotateBitmap(src, target, 1);
  EXPECT_EQ(target.Pixel(0, 0), clBlack);
  EXPECT_EQ(target.Pixel(0, 1), clBlack);
}

}  // namespace
}  // namespace tessera
