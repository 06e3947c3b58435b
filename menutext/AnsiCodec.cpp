/*
 * Fills both of the codec's tables in one pass over the 256 byte values.
 */
#include "AnsiCodec.h"

#include "Windows1252.h"

const TAnsiCodec& TAnsiCodec::Windows1252() {
  static const TAnsiCodec codec;
  return codec;
}

// Starting at 0x800 entries lets Encode look up any two-byte form, at most 0x7FF, without a bounds
// check.
TAnsiCodec::TAnsiCodec() : FByCodePoint(0x800) {
  for (std::size_t byte = 0; byte < FDecoded.size(); ++byte) {
    const char32_t c = Windows1252::CodePoint(static_cast<std::uint8_t>(byte));
    if (c == Windows1252::Undefined) continue;
    std::string& form = FDecoded[byte];
    if (c < 0x80) {
      form = static_cast<char>(c);
      continue;
    }
    if (c < 0x800) {
      form = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      form = {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    }
    // Byte 0x80 is 0x20AC, beyond the first size, so the table grows.
    if (c >= FByCodePoint.size()) FByCodePoint.resize(c + 1);
    FByCodePoint[c] = static_cast<std::uint8_t>(byte);
  }
}
