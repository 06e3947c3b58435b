// The menu's problems found by a whole check, and kept up to date record by
// record after edits.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "MenuBytes.h"
#include "MenuProblems.h"

namespace {

std::string Text(const TMenuProblems& problems) {
  std::ostringstream out;
  problems.Write(out);
  return out.str();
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
  menu.Pages(0).Cells[1][4][1] = 3;  // another page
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
  }
}
