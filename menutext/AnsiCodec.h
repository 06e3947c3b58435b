// The 8-bit names of the menu file as UTF-8 text and back. The game writes
// its menus in Windows-1252, as the editor's window reads them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Windows-1252 <-> UTF-8, one character at a time. The code page maps each
// byte to one character by itself, so each byte's UTF-8 form is made once
// from the code page's table and kept, with the way back, in two tables.
class TAnsiCodec {
 public:
  // The one codec, made on first use.
  static const TAnsiCodec& Windows1252();

  // The UTF-8 form of the byte's character; empty for the five bytes the
  // code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
  std::string_view Decode(std::uint8_t byte) const { return FDecoded[byte]; }

  // The byte whose character's UTF-8 form begins text, and the length of
  // that form; length 0 when text begins with no such form (a character the
  // code page lacks, or bytes that are not UTF-8).
  struct TEncoded {
    std::uint8_t Byte;
    std::size_t Length;
  };
  TEncoded Encode(std::string_view text) const {
    if (text.size() >= 2) {
      const auto first = static_cast<std::uint8_t>(text[0]), second = static_cast<std::uint8_t>(text[1]);
      const bool one = first < 0x80;
      const bool two = (first & 0xE0) == 0xC0 && (second & 0xC0) == 0x80;
      const std::uint8_t byte = one ? first : FByCodePoint[(first & 0x1Fu) << 6 | (second & 0x3Fu)];
      if (one | (two & (byte != 0))) return {byte, one ? 1u : 2u};
    }
    if (text.empty()) return {0, 0};
    const auto first = static_cast<std::uint8_t>(text[0]);
    if (first < 0x80) return {first, 1};
    const TCodePoint codePoint = LongerCodePoint(text);
    const std::uint8_t byte = codePoint.Value < FByCodePoint.size() ? FByCodePoint[codePoint.Value] : 0;
    if (byte == 0) return {0, 0};
    return {byte, codePoint.Length};
  }

 private:
  TAnsiCodec();

  // Of a UTF-8 form of two or three bytes at the start of text, its code
  // point and its length; length 0 when text begins with no such form, or
  // with a form longer than its code point's own.
  struct TCodePoint {
    std::uint32_t Value;
    std::size_t Length;
  };
  static TCodePoint LongerCodePoint(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const auto continues = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    if ((byte(0) & 0xE0) == 0xC0 && continues(1)) return {std::uint32_t{byte(0) & 0x1Fu} << 6 | (byte(1) & 0x3Fu), 2};
    if ((byte(0) & 0xF0) == 0xE0 && continues(1) && continues(2)) {
      const std::uint32_t value = std::uint32_t{byte(0) & 0x0Fu} << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
      if (value >= 0x800) return {value, 3};
    }
    return {0, 0};
  }

  std::array<std::string, 256> FDecoded;
  // The bytes 0x80..0xFF that the code page defines, by their characters'
  // code points; 0 for any other code point up to the largest of them.
  std::vector<std::uint8_t> FByCodePoint;
};
