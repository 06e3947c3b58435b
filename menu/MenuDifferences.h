// What a menu changed from the default menu of its game: the modder's "what
// did I change from the stock menu?". The default menu is built from the
// game's layout list apart from the store, once, when first asked for, and
// the program-wide layout state is left as it was, so that neither the
// running menu nor a later default build sees the difference. A page is
// compared with the default's page of the same position when it is asked
// about (a page is 199 bytes): nothing is kept per page, so an edit costs
// nothing here, and the records beyond the smaller of the two page counts
// are not compared.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <vector>

#include "CommButtonMenu.h"
#include "MenuJournal.h"

class TMenuDifferences {
 public:
  // The cells of one page whose slots differ from the default's: bit c of
  // Cells[v] for cell c of variant v.
  struct TPage {
    std::array<std::uint16_t, VariantCount> Cells{};

    bool Differs(int variant, int cell) const { return (Cells[static_cast<std::size_t>(variant)] >> cell & 1u) != 0; }
    // The differing cells of the four variants.
    int Count() const;
  };

  // The default menu of the layout list at layoutFile, built when first
  // asked for.
  explicit TMenuDifferences(std::filesystem::path layoutFile);
  // The given default menu, for tests and benchmarks.
  explicit TMenuDifferences(TCommButtonMenu stock);

  // The default menu built from the layout list as a start-up without a
  // menu file builds it, with the layout state (LayoutLoaded and the icon
  // rows' placements) put back as it was however the build ends. The errors
  // of BuildDefault.
  static TCommButtonMenu BuildStock(const std::filesystem::path& layoutFile);

  // The default menu, built at the first call: once, so that a build that
  // failed throws its error again at every call.
  const TCommButtonMenu& Default();
  // Whether there is a default menu to compare with, built now when it is
  // not yet; false when its build failed.
  bool HasDefault();

  // The queries below compare with the default menu built so far: none
  // before the first Default() or HasDefault(), and then nothing differs.
  // Whether the page (0-based) is one of the pages both menus have.
  bool Compared(const TCommButtonMenu& menu, int page) const;
  // The page's differing cells; none on a page not compared.
  TPage Page(const TCommButtonMenu& menu, int page) const;
  // The edits that give both slots of a cell the default's numbers, and
  // those of every differing cell of a page (its four variants): each list
  // one step for the session. Empty on a page not compared.
  std::vector<TCellEdit> RestoreCell(const TCommButtonMenu& menu, int page, int variant, int cell) const;
  std::vector<TCellEdit> RestorePage(const TCommButtonMenu& menu, int page) const;

 private:
  std::filesystem::path FLayoutFile;
  std::optional<TCommButtonMenu> FDefault;
  std::exception_ptr FFailure;
};
