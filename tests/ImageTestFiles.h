// PNG files for the imagery tests, made in the test.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

using TRgba = std::array<std::uint8_t, 4>;

// The pixel at x, y of a test sheet: every sample varies with x and y, and
// alpha runs through all 256 values, 0 and 255 included. Seed tells sheets
// apart.
TRgba SheetPixel(int x, int y, int seed = 0);

struct TPngHeader {
  std::uint32_t Width, Height;
  std::uint8_t ColorType = 6, BitDepth = 8;
  bool Interlaced = false;
};

// Encodes rows that are already in the PNG's own sample layout.
std::string EncodePng(const TPngHeader& header, const std::vector<std::uint8_t>& rows,
                      const std::vector<TRgba>& palette = {});
// An 8-bit RGBA sheet of SheetPixel(x, y, seed).
std::string EncodeSheet(int width, int height, int seed = 0, bool interlaced = false);

// A PNG chunk: length, type, data, CRC.
std::string PngChunk(const std::string& type, const std::string& data);
// The signature and the IHDR chunk of an 8-bit RGBA image.
std::string PngStart(std::uint32_t width, std::uint32_t height);

}  // namespace test
