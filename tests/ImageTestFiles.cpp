/*
 * Builds PNG bytes in memory for the tests, by two routes. EncodeSheet lays out SheetPixel samples
 * row by row and passes them to EncodePng, where libspng makes a complete image of them. PngStart
 * and PngChunk put the bytes together by hand, so that a caller can join chunks without an
 * encoder.
 */
#include "ImageTestFiles.h"

#include <spng.h>
#include <stdlib.h>
#include <zlib.h>

#include <stdexcept>

namespace test {

// Each sample wraps modulo 256: at x 100, y 0, seed 0 the first sum is 300 and is stored as 44.
TRgba SheetPixel(int x, int y, int seed) {
  return {static_cast<std::uint8_t>(x * 3 + y + seed * 50), static_cast<std::uint8_t>(y * 5 + x / 7 + seed),
          static_cast<std::uint8_t>((x ^ y) + seed * 90), static_cast<std::uint8_t>(x + 2 * y + seed)};
}

std::string EncodePng(const TPngHeader& header, const std::vector<std::uint8_t>& rows,
                      const std::vector<TRgba>& palette) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  // clang-format off
  spng_ihdr ihdr{header.Width, header.Height, header.BitDepth, header.ColorType, 0, 0,
                 static_cast<std::uint8_t>(header.Interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE)};
  // clang-format on
  int result = spng_set_ihdr(ctx, &ihdr);
  if (!palette.empty()) {
    spng_plte plte{};
    spng_trns trns{};
    plte.n_entries = trns.n_type3_entries = static_cast<std::uint32_t>(palette.size());
    // The libspng arrays filled here have 256 entries each, so a palette must not be longer.
    for (std::size_t i = 0; i < palette.size(); ++i) {
      plte.entries[i] = {palette[i][0], palette[i][1], palette[i][2], 0};
      trns.type3_alpha[i] = palette[i][3];
    }
    if (result == SPNG_OK) result = spng_set_plte(ctx, &plte);
    if (result == SPNG_OK) result = spng_set_trns(ctx, &trns);
  }
  if (result == SPNG_OK) result = spng_encode_image(ctx, rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  std::size_t size = 0;
  // On success the buffer belongs to the caller: it outlives the context and has to be released
  // with free.
  void* png = result == SPNG_OK ? spng_get_png_buffer(ctx, &size, &result) : nullptr;
  spng_ctx_free(ctx);
  if (!png) throw std::runtime_error(std::string("encoding the test PNG: ") + spng_strerror(result));
  std::string bytes(static_cast<const char*>(png), size);
  free(png);
  return bytes;
}

std::string EncodeSheet(int width, int height, int seed, bool interlaced) {
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (std::uint8_t sample : SheetPixel(x, y, seed)) rows.push_back(sample);
  return EncodePng({static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 6, 8, interlaced}, rows);
}

namespace {
std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
}  // namespace

std::string PngChunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  // The CRC covers the type and the data but not the length in front, which counts the data alone.
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return Be32(static_cast<std::uint32_t>(data.size())) + body + Be32(static_cast<std::uint32_t>(crc));
}

std::string PngStart(std::uint32_t width, std::uint32_t height) {
  // The explicit lengths matter: the end of the IHDR data is zero bytes, and a plain C string
  // would stop at the first of them.
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         PngChunk("IHDR", Be32(width) + Be32(height) + std::string("\x08\x06\x00\x00\x00", 5));
}

}  // namespace test
