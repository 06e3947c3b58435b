#include <gtest/gtest.h>

#include "FitRect.h"

TEST(FitRect, KeepsSmallImagesAndScalesOthersToTheRectangle) {
  const struct {
    TRect rect;
    int width, height;
    TRect fitted;
  } cases[] = {
      // Smaller in both directions: own size, centred.
      {{100, 200, 182, 276}, 41, 41, {120, 217, 161, 258}},
      {{0, 0, 90, 110}, 41, 41, {24, 34, 65, 75}},
      {{-50, -50, 0, 0}, 41, 41, {-46, -46, -5, -5}},  // (50 - 41) / 2 = 4
      // Not strictly smaller: a square image takes the full height, and its
      // width is the side ratio times the rectangle's width.
      {{0, 0, 41, 60}, 41, 41, {0, 0, 41, 60}},
      {{0, 0, 60, 41}, 41, 41, {0, 0, 60, 41}},
      {{10, 10, 51, 51}, 41, 41, {10, 10, 51, 51}},
      // Wider than tall: full width, height ratio times the height.
      {{0, 0, 60, 60}, 100, 50, {0, 15, 60, 45}},
      {{0, 0, 80, 40}, 100, 50, {0, 10, 80, 30}},
      // Taller than wide: full height, width ratio times the width.
      {{0, 0, 60, 60}, 50, 100, {15, 0, 45, 60}},
      // Products are truncated: 30 / 45 * 20 = 13.33, 2 / 3 * 10 = 6.67.
      {{0, 0, 20, 20}, 30, 45, {3, 0, 16, 20}},
      {{0, 0, 10, 10}, 30, 20, {0, 2, 10, 8}},
      // An empty rectangle, and images with no pixels.
      {{5, 5, 5, 5}, 41, 41, {5, 5, 5, 5}},
      {{0, 0, 40, 40}, 0, 0, {20, 20, 20, 20}},
      {{0, 0, 40, 40}, 0, 50, {20, 20, 20, 20}},
      {{0, 0, 10, 10}, -3, -3, {5, 5, 5, 5}},
  };
  for (const auto& c : cases) {
    const TRect r = FitRect(c.rect, c.width, c.height);
    EXPECT_EQ(r, c.fitted) << c.width << "x" << c.height << " in " << c.rect.Left << "," << c.rect.Top << ","
                           << c.rect.Right << "," << c.rect.Bottom << " gave " << r.Left << "," << r.Top << ","
                           << r.Right << "," << r.Bottom;
  }
}
