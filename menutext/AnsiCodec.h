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
  // The bytes 0x80..0xFF that the code page defines, by the UTF-8 form of
  // their characters (a key of its length and bytes), sorted by that key.
  std::vector<std::pair<std::uint64_t, std::uint8_t>> FEncoded;
};
