// The 8-bit names of the menu file as UTF-8 text and back. The game writes
// its menus in Windows-1252, as the editor's window reads them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Windows-1252 <-> UTF-8, one character at a time. The code page maps each
// byte to one character by itself, so the mapping is asked of the system's
// converter (iconv) once per byte and kept in two tables.
class TAnsiCodec {
 public:
  // The one codec, made on first use. Throws std::runtime_error when the
  // system has no Windows-1252 converter.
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
  TEncoded Encode(std::string_view text) const;

 private:
  TAnsiCodec();

  std::array<std::string, 256> FDecoded;
  // The bytes 0x80..0xFF that the code page defines, found by the first two
  // bytes of their characters' UTF-8 forms: the byte of a two-byte form,
  // Longer when forms of three bytes begin so, -1 when none does. (UTF-8
  // gives these characters two or three bytes.)
  static constexpr std::int16_t Longer = 256;
  std::vector<std::int16_t> FByFirstTwo;
  // The bytes with three-byte forms, by the form's bytes as a number,
  // sorted.
  std::vector<std::pair<std::uint32_t, std::uint8_t>> FLonger;
};
