// The game's code page: the characters of the 8-bit names in its menu files.
// Kept here as a table of our own, so that the window and the text form read
// the names alike wherever the program runs, without asking the system's or
// the toolkit's converters (which a build may lack).
#pragma once

#include <array>
#include <cstdint>

namespace Windows1252 {

// The byte's character as a Unicode code point; Undefined for the five bytes
// the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D). Every other
// byte below 0x80 or from 0xA0 is the code point of its own value.
inline constexpr char16_t Undefined = 0xFFFF;

inline constexpr std::array<char16_t, 32> High = {
    // clang-format off
    0x20AC, Undefined, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, Undefined, 0x017D, Undefined,
    Undefined, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, Undefined, 0x017E, 0x0178,
    // clang-format on
};

constexpr char16_t CodePoint(std::uint8_t byte) { return byte >= 0x80 && byte < 0xA0 ? High[byte - 0x80u] : byte; }

}  // namespace Windows1252
