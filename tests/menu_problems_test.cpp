// The menu's problems found by a whole check, and kept up to date record by
// record after edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CountTree.h"
#include "MenuBytes.h"
#include "MenuProblems.h"

namespace {

std::string Text(const TMenuProblems& problems) {
  std::ostringstream out;
  problems.Write(out);
  return out.str();
}

// Each line of All() is found by its index, and each record's lines by the
// record, as a walk over All() finds them.
void ExpectLinesFound(const TMenuProblems& problems, const TCommButtonMenu& menu) {
  const std::vector<TMenuProblem> all = problems.All();
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(problems.At(i), all[i]) << "line " << i;
  // A line's record: whether a button (the kinds from ButtonName on are
  // the buttons'), and which.
  const auto recordOf = [](const TMenuProblem& p) {
    return std::pair(p.Kind >= TMenuProblem::TKind::ButtonName, p.Record);
  };
  const auto lines = [&](auto match) { return static_cast<std::size_t>(std::ranges::count_if(all, match)); };
  const auto expectRows = [&](TMenuProblems::TRows rows, bool button, int record) {
    const std::pair key(button, record);
    EXPECT_EQ(rows.First, lines([&](const TMenuProblem& p) { return recordOf(p) < key; }))
        << (button ? "button " : "page ") << record;
    EXPECT_EQ(rows.Count, lines([&](const TMenuProblem& p) { return recordOf(p) == key; }))
        << (button ? "button " : "page ") << record;
  };
  for (int p = 0; p < menu.PageCount(); ++p) expectRows(problems.PageRows(p), false, p);
  for (int b = 0; b < menu.ButtonCount(); ++b) expectRows(problems.ButtonRows(b), true, b);
}

}  // namespace

// A button once per variant is sound; a second time in the same variant,
// in another cell or in the other slot of its cell, is named at each later
// place with its first. A value that names no button is not counted there.
TEST(MenuProblems, AButtonPlacedTwiceInOneVariant) {
  TCommButtonMenu menu = test::ZeroMenu(2, 3);
  TCommPage& page = menu.Pages(1);
  for (const int variant : {0, 1, 2, 3}) page.Cells[variant][1][0] = 3;
  page.Cells[1][4][1] = 3;
  page.Cells[1][7][0] = 3;
  page.Cells[2][2][0] = 2;
  page.Cells[2][2][1] = 2;
  page.Cells[3][0][0] = 9;
  page.Cells[3][5][1] = 9;
  menu.Pages(0).Cells[1][4][1] = 3;                               // another page
  for (const int button : {1, 2}) menu.Buttons(button).Half = 1;  // either slot is theirs
  TMenuProblems problems;
  problems.CheckAll(menu);
  EXPECT_EQ(Text(problems),
            "page 2 American cell 4 slot 1: button 3 is also in cell 1 slot 0\n"
            "page 2 American cell 7 slot 0: button 3 is also in cell 1 slot 0\n"
            "page 2 Arabian cell 2 slot 1: button 2 is also in cell 2 slot 0\n"
            "page 2 Russian cell 0 slot 0: button 9 is outside 0..3\n"
            "page 2 Russian cell 5 slot 1: button 9 is outside 0..3\n");
  EXPECT_EQ(problems.Count(), 5u);
}

// The second slot of a cell is its right half: a button that takes a whole
// cell (Half 0) is a problem there, in any variant, beside any other; a
// half button is not, nor a whole one in the first slot.
TEST(MenuProblems, AWholeCellButtonInASecondSlot) {
  const struct {
    const char* placed;
    int slot, half;
    int value;
    const char* found;
  } cases[] = {
      {"whole, second slot", 1, 0, 2, "page 1 Arabian cell 5 slot 1: button 2 takes a whole cell (Half 0)\n"},
      {"half, second slot", 1, 1, 2, ""},
      {"whole, first slot", 0, 0, 2, ""},
      {"no button", 1, 0, 4, "page 1 Arabian cell 5 slot 1: button 4 is outside 0..3\n"},
  };
  for (const auto& c : cases) {
    TCommButtonMenu menu = test::ZeroMenu(1, 3);
    menu.Buttons(1).Half = static_cast<std::uint8_t>(c.half);
    menu.Pages(0).Cells[2][5][c.slot] = static_cast<std::int16_t>(c.value);
    TMenuProblems problems;
    problems.CheckAll(menu);
    EXPECT_EQ(Text(problems), c.found) << c.placed;
    ExpectLinesFound(problems, menu);
  }
}

// After each edit, in turn, the record it changed is checked again; what the
// problems then hold is what a whole check of the edited menu finds.
TEST(MenuProblems, ACheckOfTheEditedRecordEqualsAWholeCheck) {
  TCommButtonMenu menu = test::ZeroMenu(3, 4);
  menu.Pages(1).Cells[0][0][0] = 1;
  menu.Pages(2).Parent = 1;
  menu.Buttons(0).NextPage = 2;
  const std::vector<TSheetImages> sheets = {{"Amer", 4}, {"Arab", 2}};
  TMenuProblems kept(sheets);
  kept.CheckAll(menu);

  enum { Page, Button };
  const struct {
    const char* edit;
    int kind, record;
    std::function<void(TCommButtonMenu&)> apply;
  } edits[] = {
      // clang-format off
      {"a button placed again", Page, 1, [](auto& m) { m.Pages(1).Cells[0][5][1] = 1; }},
      {"its first place emptied", Page, 1, [](auto& m) { m.Pages(1).Cells[0][0][0] = 0; }},
      {"a third place", Page, 1, [](auto& m) { m.Pages(1).Cells[0][8][0] = 1; }},
      {"a cell past the buttons", Page, 2, [](auto& m) { m.Pages(2).Cells[3][8][1] = 5; }},
      {"a negative cell", Page, 0, [](auto& m) { m.Pages(0).Cells[2][3][0] = -1; }},
      {"it made sound", Page, 0, [](auto& m) { m.Pages(0).Cells[2][3][0] = 2; }},
      {"a Parent past the pages", Page, 0, [](auto& m) { m.Pages(0).Parent = 4; }},
      {"a page name's length byte", Page, 1, [](auto& m) { m.Pages(1).Name.Length = 51; }},
      {"a NextPage past the pages", Button, 0, [](auto& m) { m.Buttons(0).NextPage = 9; }},
      {"an image past one sheet", Button, 1, [](auto& m) { m.Buttons(1).ImageIndex = 3; }},
      {"past both", Button, 1, [](auto& m) { m.Buttons(1).ImageIndex = 4; }},
      {"a TechText's length byte", Button, 3, [](auto& m) { m.Buttons(3).TechText.Length = 200; }},
      {"the image back", Button, 1, [](auto& m) { m.Buttons(1).ImageIndex = 0; }},
      {"a button's name length byte", Button, 2, [](auto& m) { m.Buttons(2).Name.Length = 255; }},
      {"a fifth button, which cell 5 names", Button, 4, [](auto& m) {
         TRecords<TCommPage> pages(&m.Pages(0), &m.Pages(0) + m.PageCount());
         TRecords<TCommButton> buttons(&m.Buttons(0), &m.Buttons(0) + m.ButtonCount());
         buttons.push_back(TCommButton{});
         m.Assign(std::move(pages), std::move(buttons));
       }},
      // clang-format on
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.edit);
    TMenuProblems before(sheets);
    before.CheckAll(menu);
    e.apply(menu);
    if (e.kind == Page)
      kept.CheckPage(menu, e.record);
    else
      kept.CheckButton(menu, e.record);
    TMenuProblems whole(sheets);
    whole.CheckAll(menu);
    EXPECT_NE(Text(before), Text(whole)) << "the edit changes no problem";
    EXPECT_EQ(kept.All(), whole.All());
    EXPECT_EQ(kept.Count(), whole.Count());
    EXPECT_EQ(Text(kept), Text(whole));
    ExpectLinesFound(kept, menu);
  }
}

// A whole check done a record at a time from Start, in any order, finds
// what CheckAll finds, line for line.
TEST(MenuProblems, ACheckStartedAndDoneRecordByRecord) {
  TCommButtonMenu menu = test::ZeroMenu(5, 4);
  menu.Pages(0).Parent = 9;
  menu.Pages(2).Cells[1][0][0] = 7;
  menu.Pages(2).Cells[1][3][1] = 7;
  menu.Pages(4).Cells[0][1][0] = 2;
  menu.Pages(4).Cells[0][1][1] = 2;
  menu.Buttons(1).NextPage = 6;
  menu.Buttons(3).ImageIndex = 5;
  TMenuProblems whole({{"Rus", 5}});
  whole.CheckAll(menu);
  ASSERT_EQ(whole.Count(), 7u);  // button 2 twice, and whole in a second slot

  TMenuProblems parts({{"Rus", 5}});
  parts.CheckAll(test::ZeroMenu(1, 1));  // what it held before is forgotten
  parts.Start(menu);
  EXPECT_EQ(parts.Count(), 0u);
  for (int record : {3, 8, 0, 6, 4, 1, 7, 2, 5}) {
    if (record < menu.PageCount())
      parts.CheckPage(menu, record);
    else
      parts.CheckButton(menu, record - menu.PageCount());
  }
  EXPECT_EQ(parts.All(), whole.All());
  EXPECT_EQ(Text(parts), Text(whole));
  ExpectLinesFound(parts, menu);
  ExpectLinesFound(whole, menu);
}

// The k-th counted thing and the sums before each position, over counts
// with gaps, of sizes that are and are not powers of two, against a plain
// walk over the counts.
TEST(CountTree, FindsWhatAWalkFinds) {
  const std::vector<std::vector<int>> cases = {
      {}, {0}, {3}, {0, 0, 2}, {1, 1, 1, 1}, {0, 5, 0, 0, 1, 0, 2}, {2, 0, 0, 0, 0, 0, 0, 0, 3},
  };
  for (const std::vector<int>& counts : cases) {
    SCOPED_TRACE(::testing::PrintToString(counts));
    TCountTree tree;
    tree.Reset(counts.size());
    // Added in steps, one of them taken back, as edits change a record.
    for (std::size_t p = 0; p < counts.size(); ++p) {
      tree.Add(p, counts[p] + 2);
      tree.Add(p, -2);
    }
    std::size_t sum = 0;
    for (std::size_t p = 0; p < counts.size(); ++p) {
      EXPECT_EQ(tree.Before(p), sum) << "before " << p;
      for (int k = 0; k < counts[p]; ++k) {
        const TCountTree::TFound found = tree.Find(sum + static_cast<std::size_t>(k));
        EXPECT_EQ(found.Position, p);
        EXPECT_EQ(found.Offset, static_cast<std::size_t>(k));
      }
      sum += static_cast<std::size_t>(counts[p]);
    }
    EXPECT_EQ(tree.Before(counts.size()), sum);
  }
}
