// Placing an image in a rectangle: at its own size when it is smaller in
// both directions, else scaled to the rectangle's full width (a wide image)
// or full height; centred either way.
#pragma once

// Right and bottom are exclusive.
struct TRect {
  int Left, Top, Right, Bottom;
  bool operator==(const TRect&) const = default;
};

// The scaled side is the image's side ratio, in floating point, times the
// rectangle's extent in that direction, truncated toward zero. An image with
// no pixels (a side of 0 or less) fits as an empty rectangle at the centre.
TRect FitRect(const TRect& r, int imageWidth, int imageHeight);
