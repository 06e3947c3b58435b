// What a menu changed from the default menu: the cells of a page that
// differ and the edits that put them back, on small menus made here; and the
// default menu built from a layout list apart from the program's layout
// state, once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "MenuBytes.h"
#include "MenuDifferences.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using test::TempDir;

namespace {

// A default menu of three pages and 40 buttons, every slot of every page
// filled with a number of its own.
TCommButtonMenu Stock() {
  TCommButtonMenu stock = test::ZeroMenu(3, 40);
  for (int p = 0; p < stock.PageCount(); ++p)
    for (int v = 0; v < VariantCount; ++v)
      for (int c = 0; c < CellCount; ++c)
        for (int s = 0; s < SlotCount; ++s) stock.Pages(p).Cells[v][c][s] = static_cast<std::int16_t>(c * 2 + s + 1);
  return stock;
}

// The running menu: the default's first pages (or all of them and more),
// then the edits.
TCommButtonMenu Running(int pages, const std::vector<TCellEdit>& edits) {
  const TCommButtonMenu stock = Stock();
  TCommButtonMenu menu = test::ZeroMenu(pages, 40);
  for (int p = 0; p < std::min(pages, stock.PageCount()); ++p) menu.Pages(p) = stock.Pages(p);
  for (const TCellEdit& e : edits) TCommButtonMenu::SetCell(menu.Pages(e.Page), e.Variant, e.Cell, e.Slot, e.Button);
  return menu;
}

struct Case {
  const char* name;
  int pages;  // of the running menu; the default has 3
  std::vector<TCellEdit> edits;
  int page;  // asked about
  bool compared;
  std::array<std::uint16_t, VariantCount> cells;  // those that differ
};

const Case Cases[] = {
    {"the same page", 3, {{0, 1, 4, 0, 20}}, 1, true, {}},
    {"one slot differs", 3, {{1, 1, 5, 1, 0}}, 1, true, {0, 1 << 5, 0, 0}},
    {"both slots of a cell, and cells of other variants",
     3,
     {{2, 0, 0, 0, 7}, {2, 0, 0, 1, 7}, {2, 3, 8, 0, 0}, {2, 2, 4, 1, 39}},
     2,
     true,
     {1 << 0, 0, 1 << 4, 1 << 8}},
    {"a slot set back to the default's number", 3, {{1, 2, 3, 0, 0}, {1, 2, 3, 0, 7}}, 1, true, {}},
    {"a number that names no button", 3, {{0, 3, 0, 0, -5}}, 0, true, {0, 0, 0, 1}},
    {"a page beyond the default's count", 5, {{4, 0, 0, 0, 3}}, 4, false, {}},
    {"a menu with fewer pages than the default", 2, {{1, 0, 0, 0, 9}}, 1, true, {1 << 0, 0, 0, 0}},
    {"a page beyond the smaller menu's count", 2, {}, 2, false, {}},
    {"no page", 3, {}, -1, false, {}},
};

}  // namespace

// Each case: which cells of the page differ, and the page's restore puts
// exactly those back to the default's numbers, after which nothing differs.
TEST(MenuDifferences, ComparesThePagesBothMenusHave) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.name);
    TCommButtonMenu menu = Running(c.pages, c.edits);
    TMenuDifferences differences(Stock());
    EXPECT_EQ(differences.Compared(menu, c.page), c.compared);
    const TMenuDifferences::TPage found = differences.Page(menu, c.page);
    EXPECT_EQ(found.Cells, c.cells);
    int count = 0;
    for (int v = 0; v < VariantCount; ++v)
      for (int cell = 0; cell < CellCount; ++cell) {
        const bool differs = (c.cells[static_cast<std::size_t>(v)] >> cell & 1) != 0;
        EXPECT_EQ(found.Differs(v, cell), differs);
        count += differs;
      }
    EXPECT_EQ(found.Count(), count);

    const std::vector<TCellEdit> restore = differences.RestorePage(menu, c.page);
    EXPECT_EQ(restore.size(), static_cast<std::size_t>(count * SlotCount));
    for (const TCellEdit& e : restore) {
      EXPECT_EQ(e.Page, c.page);
      ASSERT_TRUE(e.FitsIn(menu));
      TCommButtonMenu::SetCell(menu.Pages(e.Page), e.Variant, e.Cell, e.Slot, e.Button);
    }
    if (c.compared) {
      EXPECT_EQ(std::memcmp(&menu.Pages(c.page), &Stock().Pages(c.page), sizeof(TCommPage)), 0)
          << "the page is the default's again";
    }
    EXPECT_EQ(differences.Page(menu, c.page).Count(), 0);
  }
}

// A cell's restore gives both of its slots the default's numbers, as one
// list, also where only one of them differs.
TEST(MenuDifferences, RestoresBothSlotsOfACell) {
  const TCommButtonMenu menu = Running(4, {{1, 2, 6, 1, 0}, {3, 0, 0, 0, 1}});
  TMenuDifferences differences(Stock());
  const std::vector<TCellEdit> both = {{1, 2, 6, 0, 13}, {1, 2, 6, 1, 14}};
  EXPECT_EQ(differences.RestoreCell(menu, 1, 2, 6), both);
  EXPECT_TRUE(differences.RestoreCell(menu, 3, 0, 0).empty()) << "page 4 is not in the default";
}

// Until the default is asked for there is nothing to compare with: no
// layout list is read, and no page differs.
TEST(MenuDifferences, BuildsTheDefaultOnceWhenFirstAskedFor) {
  test::ResetLayout();
  const TempDir dir;
  const fs::path list = dir / "Buttons.txt";
  const TCommButtonMenu menu = Running(3, {{0, 0, 0, 0, 9}});
  TMenuDifferences differences(list);
  EXPECT_FALSE(differences.Compared(menu, 0));
  EXPECT_EQ(differences.Page(menu, 0).Count(), 0);

  test::WriteFile(list, "5 0 3 Move\n");
  const int move = FindIconByName("Move") + 1;
  const TCommButtonMenu& stock = differences.Default();
  EXPECT_EQ(stock.PageCount(), static_cast<int>(PageTableSize));
  EXPECT_EQ(+stock.Buttons(move - 1).ImageIndex, 3);
  // A list changed afterwards is not read again.
  test::WriteFile(list, "5 0 8 Move\n");
  EXPECT_EQ(&differences.Default(), &stock);
  EXPECT_EQ(+stock.Buttons(move - 1).ImageIndex, 3);
  EXPECT_TRUE(differences.HasDefault());
  EXPECT_TRUE(differences.Compared(menu, 0));
  EXPECT_FALSE(LayoutLoaded);

  // A build that failed is not tried again: its error stays.
  TMenuDifferences missing(dir / "none" / "Buttons.txt");
  EXPECT_FALSE(missing.HasDefault());
  fs::create_directories(dir / "none");
  test::WriteFile(dir / "none" / "Buttons.txt", "5 0 3 Move\n");
  EXPECT_EQ(test::ErrorText([&] { missing.Default(); }), "Invalid filename");
  EXPECT_FALSE(missing.Compared(menu, 0));
}

namespace {

// The program-wide layout state: the once-flag and every icon row's
// placement.
using TLayoutState =
    std::tuple<bool,
               std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, bool>>>;
TLayoutState LayoutState() {
  TLayoutState state{LayoutLoaded, {}};
  for (const TIconEntry& icon : IconTable)
    std::get<1>(state).emplace_back(icon.Col, icon.Row, icon.Width, icon.Height, icon.ImageIndex, icon.State.Defined);
  return state;
}

// The default menu of a layout list as the program's start-up builds it.
std::string ProgramDefault(const fs::path& list) {
  test::ResetLayout();
  TCommButtonMenu menu;
  menu.BuildDefault(list);
  return test::Save(menu);
}

}  // namespace

// The default built for the comparison leaves the layout state as the
// running menu left it (a list read for it, or none), whether the build
// works or fails; so a default that the program builds afterwards reads its
// own list, and a list already read is not read again.
TEST(MenuDifferences, BuildsTheDefaultWithoutTouchingTheLayoutState) {
  const TempDir dir;
  const fs::path running = dir / "running.txt", stock = dir / "Buttons.txt", damaged = dir / "damaged.txt";
  test::WriteFile(running, "1 0 4 Move\n3 2 6 Attack\n");
  test::WriteFile(stock, "5 0 3 Move\n9 1 2 Stop\n");
  test::WriteFile(damaged, "5 0 3 Move\nx 0 1 Stop\n");
  struct StateCase {
    const char* name;
    bool runningBuilt;  // the running menu is the default of running.txt
    fs::path list;
    std::string error;
  };
  const StateCase cases[] = {
      {"nothing read", false, stock, ""},
      {"the running menu built from another list", true, stock, ""},
      {"a missing list", true, dir / "missing.txt", "File not found"},
      {"a list that does not read", false, damaged, "Invalid numeric input"},
  };
  const std::string expected = ProgramDefault(stock);
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ResetLayout();
    TCommButtonMenu program;
    if (c.runningBuilt) program.BuildDefault(running);
    const TLayoutState before = LayoutState();

    std::string built;
    EXPECT_EQ(test::ErrorText([&] { built = test::Save(TMenuDifferences::BuildStock(c.list)); }), c.error);
    if (c.error.empty()) {
      EXPECT_TRUE(built == expected);
    }
    EXPECT_TRUE(LayoutState() == before);

    TCommButtonMenu later;
    later.BuildDefault(running);
    EXPECT_TRUE(test::Save(later) == ProgramDefault(running)) << "a later build places as the running list does";
  }
  test::ResetLayout();
}
