// Where a button is used and what opens a page: the menu's cross-references,
// found by one pass over the records when they are asked for, so that nothing
// has to be kept up to date as cells are edited. The workbench's panel and
// `tavrin-menu uses` ask them.
#pragma once

#include <iosfwd>
#include <string_view>
#include <vector>

#include "CommButtonMenu.h"

// A slot of a page's cells: the 0-based page, the variant, the cell 0..8
// and the slot 0..1. Written as the check writes places:
// "page 3 American cell 6 slot 0" (the page 1-based).
struct TCellPlace {
  int Page, Variant, Cell, Slot;
  bool operator==(const TCellPlace&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TCellPlace& place);

// Every slot that holds the button number (1-based), in page, variant, cell
// and slot order. "Range check error" when the number is outside 1..button
// count.
std::vector<TCellPlace> ButtonPlaces(const TCommButtonMenu& menu, int button);

// What leads to a page: the buttons whose NextPage opens it and the pages
// whose Parent it is, as numbers (1-based), ascending.
struct TPageOpeners {
  std::vector<int> Buttons, Children;
};
// The openers of the page number (1-based). "Range check error" when the
// number is outside 1..page count.
TPageOpeners PageOpeners(const TCommButtonMenu& menu, int page);

// The numbers (1-based, ascending) of the buttons named name, as 8-bit text:
// those named exactly so when there are any, else those whose names equal it
// ignoring case (the letters of Windows-1252, the game's code page).
std::vector<int> ButtonsNamed(const TCommButtonMenu& menu, std::string_view name);
