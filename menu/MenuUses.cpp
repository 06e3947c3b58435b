/*
 * Answers each query by a fresh scan of the menu, keeping no index or other state between calls.
 * Records are walked with 0-based indices, while button and page numbers are taken and listed
 * 1-based; only the page in a cell place stays 0-based. A button or page number outside the store
 * throws before the scan, but a name that matches nothing gives an empty list.
 */
#include "MenuUses.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>

namespace {

constexpr int SlotsPerVariant = CellCount * SlotCount;
constexpr int SlotsPerPage = VariantCount * SlotsPerVariant;

// The lower-case letter of a Windows-1252 byte; other bytes as they are.
unsigned char Lower(unsigned char c) {
  // In these ranges the lower-case letter lies 0x20 higher: 0xC0 becomes 0xE0. 0xD7 is the
  // multiplication sign, which the shift would turn into the division sign, 0xF7.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: return c;
  }
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return Lower(static_cast<unsigned char>(x)) == Lower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const TCellPlace& place) {
  return out << "page " << place.Page + 1 << ' ' << VariantNames[place.Variant] << " cell " << place.Cell << " slot "
             << place.Slot;
}

std::vector<TCellPlace> ButtonPlaces(const TCommButtonMenu& menu, int button) {
  if (button < 1 || button > menu.ButtonCount()) throw EMenuError(TMenuErrorCode::RangeCheck);
  const auto value = static_cast<std::int16_t>(button);
  std::vector<TCellPlace> places;
  for (int p = 0; p < menu.PageCount(); ++p) {
    std::int16_t cells[SlotsPerPage];
    std::memcpy(cells, menu.Pages(p).Cells, sizeof cells);
    // Most pages do not hold the button: the slots that hold it are counted
    // without a branch (a sum the compiler vectorizes), before the places
    // are looked for.
    int held = 0;
    for (const std::int16_t cell : cells) held += cell == value;
    if (held == 0) continue;
    // The flat index is split by the array's nesting. With 9 cells of 2 slots a variant takes 18
    // entries, so index 31 is variant 1, cell 6, slot 1.
    for (int i = 0; i < SlotsPerPage; ++i)
      if (cells[i] == value) places.push_back({p, i / SlotsPerVariant, i % SlotsPerVariant / SlotCount, i % SlotCount});
  }
  return places;
}

TPageOpeners PageOpeners(const TCommButtonMenu& menu, int page) {
  if (page < 1 || page > menu.PageCount()) throw EMenuError(TMenuErrorCode::RangeCheck);
  TPageOpeners openers;
  // The page is at least 1 here, so a NextPage or Parent of 0 matches nothing.
  for (int b = 0; b < menu.ButtonCount(); ++b)
    if (menu.Buttons(b).NextPage == page) openers.Buttons.push_back(b + 1);
  for (int p = 0; p < menu.PageCount(); ++p)
    if (menu.Pages(p).Parent == page) openers.Children.push_back(p + 1);
  return openers;
}

std::vector<int> ButtonsNamed(const TCommButtonMenu& menu, std::string_view name) {
  // Folded matches are gathered only until the first exact one, which overrides them. For STOP
  // among Stop, STOP, stop, folded gets 1, exact gets 2, and the answer is 2 alone.
  std::vector<int> exact, folded;
  for (int b = 0; b < menu.ButtonCount(); ++b) {
    const std::string_view text = menu.Buttons(b).Name.Text();
    if (text == name)
      exact.push_back(b + 1);
    else if (exact.empty() && EqualIgnoringCase(text, name))
      folded.push_back(b + 1);
  }
  return exact.empty() ? folded : exact;
}
