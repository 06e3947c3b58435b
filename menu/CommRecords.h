// The page and button records of the command-panel menu. They lie in memory
// exactly as they lie in "CommButtons.dat": packed, little-endian, no gaps.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "Ident.h"

static_assert(std::endian::native == std::endian::little,
              "the menu records are read and written as they lie in memory");

#pragma pack(push, 1)

// One length byte and 50 bytes of 8-bit text. Only the first Length bytes are
// text; the rest is carried as it was read and written back unchanged.
struct TShortString {
  static constexpr std::size_t Capacity = 50;

  std::uint8_t Length;
  char Chars[Capacity];

  // The text, never reaching past the 50 bytes even when a damaged file holds
  // a length above 50.
  std::string_view Text() const { return {Chars, std::min<std::size_t>(Length, Capacity)}; }

  // Sets the text, cut to 50 bytes. Only the length byte and the text bytes
  // are written; the bytes after the text keep what they held.
  void Assign(std::string_view text) {
    const std::size_t n = std::min(text.size(), Capacity);
    Length = static_cast<std::uint8_t>(n);
    std::memcpy(Chars, text.data(), n);
  }
};

// The four variants of a page, one per preview; a variant's number indexes
// the blocks of a page's Cells.
enum class TVariant { Nature, American, Arabian, Russian };
constexpr int VariantCount = 4;
constexpr int VariantIndex(TVariant variant) { return static_cast<int>(variant); }
// Their names, in the order of their numbers.
inline constexpr std::string_view VariantNames[VariantCount] = {"Nature", "American", "Arabian", "Russian"};

constexpr int CellCount = GridColumns * GridColumns;  // the grid, row-major
constexpr int SlotCount = 2;                          // whole or left half, right half

struct TCommPage {
  std::uint16_t Id;
  std::uint16_t Parent;  // page number (1-based), 0 = none
  TShortString Name;
  std::int16_t Cells[VariantCount][CellCount][SlotCount];  // button numbers
};

struct TCommButton {
  TShortString Name;
  std::uint16_t ImageIndex;
  std::uint16_t TechReq;
  std::int16_t Tech;
  std::uint16_t NextPage;  // page number (1-based), 0 = none
  std::uint8_t Half;
  std::uint16_t IconId;
  TShortString TechText;
  std::int16_t Param1;
  std::int16_t Param2;
};

#pragma pack(pop)

static_assert(sizeof(TShortString) == 51);

static_assert(sizeof(TCommPage) == 199);
static_assert(offsetof(TCommPage, Id) == 0);
static_assert(offsetof(TCommPage, Parent) == 2);
static_assert(offsetof(TCommPage, Name) == 4);
static_assert(offsetof(TCommPage, Cells) == 55);

static_assert(sizeof(TCommButton) == 117);
static_assert(offsetof(TCommButton, Name) == 0);
static_assert(offsetof(TCommButton, ImageIndex) == 51);
static_assert(offsetof(TCommButton, TechReq) == 53);
static_assert(offsetof(TCommButton, Tech) == 55);
static_assert(offsetof(TCommButton, NextPage) == 57);
static_assert(offsetof(TCommButton, Half) == 59);
static_assert(offsetof(TCommButton, IconId) == 60);
static_assert(offsetof(TCommButton, TechText) == 62);
static_assert(offsetof(TCommButton, Param1) == 113);
static_assert(offsetof(TCommButton, Param2) == 115);

// Records are copied as bytes to and from the file.
static_assert(std::is_trivially_copyable_v<TCommPage>);
static_assert(std::is_trivially_copyable_v<TCommButton>);
