/*
 * Picks the drawn size in one of four cases, then centres it with integer arithmetic shared by all
 * four.
 */
#include "FitRect.h"

TRect FitRect(const TRect& r, int imageWidth, int imageHeight) {
  const int width = r.Right - r.Left;
  const int height = r.Bottom - r.Top;
  int w, h;
  // Tested first, so that the divisions in the later branches have a positive divisor.
  if (imageWidth <= 0 || imageHeight <= 0) {
    w = h = 0;
  } else if (imageWidth < width && imageHeight < height) {
    w = imageWidth;
    h = imageHeight;
  } else if (imageHeight < imageWidth) {
    w = width;
    h = static_cast<int>(static_cast<double>(imageHeight) / imageWidth * height);
  } else {
    w = static_cast<int>(static_cast<double>(imageWidth) / imageHeight * width);
    h = height;
  }
  const int left = r.Left + (width - w) / 2;
  const int top = r.Top + (height - h) / 2;
  return {left, top, left + w, top + h};
}
