// The built-in vocabulary of the command panel: 239 command icons and 68 menu
// pages, the lookup of an icon by name, and the reader of the game's layout
// list that says where each icon sits on a page.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// A set of icon ids 0..239 as 30 bytes: bit id mod 8 of byte id div 8.
struct TIconSet {
  std::array<std::uint8_t, 30> Bits{};

  constexpr TIconSet() = default;
  constexpr TIconSet(std::initializer_list<std::uint8_t> ids) {
    for (std::uint8_t id : ids) Bits[id / 8] |= static_cast<std::uint8_t>(1u << (id % 8));
  }
  constexpr bool Contains(int id) const {
    return id >= 0 && id < 240 && (Bits[static_cast<std::size_t>(id / 8)] >> (id % 8) & 1) != 0;
  }
  constexpr TIconSet operator|(const TIconSet& other) const {
    TIconSet result = *this;
    for (std::size_t i = 0; i < Bits.size(); ++i) result.Bits[i] |= other.Bits[i];
    return result;
  }
};

struct TIconState {
  bool Defined = false;  // set when the layout list names the icon
  std::u16string StateText;
  std::int32_t StateValue = 0;
};

struct TIconEntry {
  std::uint8_t Id;
  std::int32_t Tech;  // research number 1..72, 0 on other icons
  std::string_view Name;
  TIconState State;
  // Placement from the layout list: Col 0..2 for a whole or left-half
  // button, 18..20 for a right-half one; Width 36 whole, 18 half.
  std::int32_t Col;
  std::int32_t Row;
  std::int32_t Width;
  std::int32_t Height;
  std::uint8_t NextPageId;  // page the icon opens, 0 = none
  std::int32_t Param1;
  std::int32_t Param2;
  std::int32_t ImageIndex;
};

struct TPageEntry {
  std::uint8_t Id;
  std::string_view Name;
  std::uint8_t ParentId;  // 0 or RootPageId mean no parent
  TIconSet Icons;
  TIconSet ExtraIcons;
  std::uint8_t Tag1;
  std::uint8_t Tag2;
};

constexpr std::size_t IconTableSize = 239;
constexpr std::size_t PageTableSize = 68;
constexpr std::uint8_t RootPageId = 69;

// Program-wide; only the layout list reader writes the placement fields.
extern std::array<TIconEntry, IconTableSize> IconTable;
extern const std::array<TPageEntry, PageTableSize> PageTable;

// The 0-based row of the first icon whose name equals Name, ignoring the case
// of ASCII letters only; -1 when there is none.
std::int32_t FindIconByName(std::string_view Name);
