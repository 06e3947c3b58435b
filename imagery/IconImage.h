// The 41x41 icon image and the image lists that hold the icons cut from the
// three icon sheets.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

constexpr int IconSize = 41;

// Colour and alpha as two planes, row 0 at the top: three samples per pixel
// in blue, green, red order, and one alpha sample (0 transparent, 255 opaque).
struct TIconImage {
  std::uint8_t Color[IconSize][IconSize * 3];
  std::uint8_t Alpha[IconSize][IconSize];
};

static_assert(std::is_trivially_copyable_v<TIconImage>);

// An ordered list of icon images; an image's position is its image index.
class TPngImageList {
 public:
  // Appends a copy of the image and returns its index, the count before.
  int Add(const TIconImage& image) {
    FImages.push_back(image);
    return Count() - 1;
  }
  // Appends the images in their order, taking their memory when the list is
  // empty.
  void Append(std::vector<TIconImage>&& images) {
    if (FImages.empty())
      FImages = std::move(images);
    else
      FImages.insert(FImages.end(), images.begin(), images.end());
  }
  int Count() const { return static_cast<int>(FImages.size()); }
  bool Has(int index) const { return index >= 0 && index < Count(); }
  // The image at an index; an index the list does not hold throws
  // std::out_of_range.
  const TIconImage& Image(int index) const { return FImages.at(static_cast<std::size_t>(index)); }

 private:
  std::vector<TIconImage> FImages;
};
