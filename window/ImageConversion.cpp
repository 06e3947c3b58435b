/*
 * Merges a colour plane of three bytes per pixel, blue first, with a separate alpha plane into one
 * premultiplied image. Both ToQImage overloads only hand their planes, row strides and side length
 * to FromPlanes.
 */
#include "ImageConversion.h"

#include <cstdint>

namespace {

QImage FromPlanes(const std::uint8_t* color, std::size_t colorStride, const std::uint8_t* alpha,
                  std::size_t alphaStride, int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* bgr = color + colorStride * static_cast<std::size_t>(y);
    const std::uint8_t* a = alpha + alphaStride * static_cast<std::size_t>(y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x, bgr += 3) {
      // Most pixels are opaque or clear, and need no arithmetic.
      const unsigned alphaValue = a[x];
      if (alphaValue == 255) {
        out[x] = qRgb(bgr[2], bgr[1], bgr[0]);
      } else if (alphaValue == 0) {
        out[x] = 0;
      } else {
        // Adding 127 rounds to the nearest value: a sample of 200 at alpha 128 gives (25600 + 127)
        // / 255 = 100. No result exceeds alpha, as the premultiplied format requires; a sample of
        // 255 gives alpha itself.
        const auto premultiply = [alphaValue](unsigned sample) { return (sample * alphaValue + 127) / 255; };
        out[x] = qRgba(static_cast<int>(premultiply(bgr[2])), static_cast<int>(premultiply(bgr[1])),
                       static_cast<int>(premultiply(bgr[0])), static_cast<int>(alphaValue));
      }
    }
  }
  return image;
}

}  // namespace

QImage ToQImage(const TIconImage& icon) {
  return FromPlanes(&icon.Color[0][0], sizeof icon.Color[0], &icon.Alpha[0][0], sizeof icon.Alpha[0], IconSize,
                    IconSize);
}

QImage ToQImage(const TPreviewImage& preview) {
  return FromPlanes(&preview.Color[0][0], sizeof preview.Color[0], &preview.Alpha[0][0], sizeof preview.Alpha[0],
                    PreviewSize, PreviewSize);
}
