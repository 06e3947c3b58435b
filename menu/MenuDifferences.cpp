/*
 * Builds the default menu at most once, compares a menu's cells with it and turns the differences
 * into edits that undo them. Default keeps either the menu or the error of its build; the const
 * queries go through Compared and start no build, so Default or HasDefault has to run first on an
 * object made from a layout file. RestorePage asks Page which cells differ and RestoreCell for the
 * edits of each; the compared menu itself is left unchanged.
 */
#include "MenuDifferences.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

TMenuDifferences::TMenuDifferences(std::filesystem::path layoutFile) : FLayoutFile(std::move(layoutFile)) {}

TMenuDifferences::TMenuDifferences(TCommButtonMenu stock) : FDefault(std::move(stock)) {}

int TMenuDifferences::TPage::Count() const {
  int count = 0;
  for (const std::uint16_t cells : Cells) count += std::popcount(cells);
  return count;
}

TCommButtonMenu TMenuDifferences::BuildStock(const std::filesystem::path& layoutFile) {
  // Put back however the build ends: the running menu may have been built
  // from these placements, and the once-flag keeps a later build of the
  // program's from reading the list again, or makes it read it.
  const struct TKeep {
    bool Loaded = LayoutLoaded;
    decltype(IconTable) Icons = IconTable;
    ~TKeep() {
      IconTable = Icons;
      LayoutLoaded = Loaded;
    }
  } keep;
  // keep has to be made before these lines, since its copies are what its destructor puts back.
  LayoutLoaded = false;
  ClearButtonLayout();
  TCommButtonMenu stock;
  stock.BuildDefault(layoutFile);
  return stock;
}

const TCommButtonMenu& TMenuDifferences::Default() {
  if (!FDefault && !FFailure) {
    try {
      FDefault = BuildStock(FLayoutFile);
    } catch (...) {
      FFailure = std::current_exception();
    }
  }
  if (FFailure) std::rethrow_exception(FFailure);
  return *FDefault;
}

bool TMenuDifferences::HasDefault() {
  try {
    Default();
    return true;
  } catch (...) {
    return false;
  }
}

bool TMenuDifferences::Compared(const TCommButtonMenu& menu, int page) const {
  return FDefault && page >= 0 && page < std::min(menu.PageCount(), FDefault->PageCount());
}

// Only Cells is compared, so a page with another name or parent counts as unchanged. A cell is
// compared with both slots at once: if just the right slot of cell 4 in variant 1 differs,
// Cells[1] becomes 1 << 4 = 16.
TMenuDifferences::TPage TMenuDifferences::Page(const TCommButtonMenu& menu, int page) const {
  TPage found;
  if (!Compared(menu, page)) return found;
  const TCommPage& mine = menu.Pages(page);
  const TCommPage& stock = FDefault->Pages(page);
  // Most pages of a menu are as the default has them.
  if (std::memcmp(mine.Cells, stock.Cells, sizeof mine.Cells) == 0) return found;
  for (int v = 0; v < VariantCount; ++v)
    for (int c = 0; c < CellCount; ++c)
      if (std::memcmp(mine.Cells[v][c], stock.Cells[v][c], sizeof mine.Cells[v][c]) != 0)
        found.Cells[static_cast<std::size_t>(v)] |= static_cast<std::uint16_t>(1u << c);
  return found;
}

// Both slots are given even when one already agrees, so the list has two edits or none. Only page
// is checked; variant and cell must be in range.
std::vector<TCellEdit> TMenuDifferences::RestoreCell(const TCommButtonMenu& menu, int page, int variant,
                                                     int cell) const {
  if (!Compared(menu, page)) return {};
  const TCommPage& stock = FDefault->Pages(page);
  std::vector<TCellEdit> edits;
  for (int slot = 0; slot < SlotCount; ++slot)
    edits.push_back({page, variant, cell, slot, stock.Cells[variant][cell][slot]});
  return edits;
}

std::vector<TCellEdit> TMenuDifferences::RestorePage(const TCommButtonMenu& menu, int page) const {
  const TPage differing = Page(menu, page);
  std::vector<TCellEdit> edits;
  for (int v = 0; v < VariantCount; ++v)
    for (int c = 0; c < CellCount; ++c)
      if (differing.Differs(v, c))
        for (const TCellEdit& edit : RestoreCell(menu, page, v, c)) edits.push_back(edit);
  return edits;
}
