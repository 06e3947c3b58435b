// Edits of whole records: which fit a store, the edit that takes each back,
// and the page that "New page" makes.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "CommPanelButtons.h"
#include "MenuBytes.h"
#include "TestSupport.h"

namespace {

TCommButton Button(const char* name) {
  TCommButton button{};
  button.Name.Assign(name);
  return button;
}

// An append or a removal at a position of a kind of record.
TRecordEdit Edit(TRecordEdit::TAction action, TRecordEdit::TKind kind, int record) {
  TRecordEdit edit;
  edit.Action = action;
  edit.Kind = kind;
  edit.Record = record;
  return edit;
}

// A store of two pages and three buttons with noise in every byte.
TCommButtonMenu NoisyMenu() {
  TCommButtonMenu menu;
  std::istringstream file(test::Header(2, 3) + test::Noise(2 * 199 + 3 * 117, 11));
  menu.LoadFromStream(file);
  return menu;
}

}  // namespace

// Records are set inside the store, appended right after its last record,
// and only the last one is taken away; no count grows past what a menu file
// holds.
TEST(RecordEdit, OnlyEditsThatKeepEveryNumberFit) {
  using TKind = TRecordEdit::TKind;
  constexpr auto Append = TRecordEdit::TAction::Append, Remove = TRecordEdit::TAction::RemoveLast;
  constexpr int MaxPages = TCommButtonMenu::MaxCount<TCommPage>, MaxButtons = TCommButtonMenu::MaxCount<TCommButton>;
  const TCommPage page = test::NamedPage(3, "Page");
  const TCommButton button = Button("Button");
  const struct {
    const char* what;
    TRecordEdit edit;
    int pages, buttons;
    bool fits;
  } cases[] = {
      {"the first page set", TRecordEdit::Set(0, page), 2, 3, true},
      {"the last button set", TRecordEdit::Set(2, button), 2, 3, true},
      {"a page past the last set", TRecordEdit::Set(2, page), 2, 3, false},
      {"a negative button set", TRecordEdit::Set(-1, button), 2, 3, false},
      {"a page appended", Edit(Append, TKind::Page, 2), 2, 3, true},
      {"a page appended past the end", Edit(Append, TKind::Page, 3), 2, 3, false},
      {"a button appended", Edit(Append, TKind::Button, 3), 2, 3, true},
      {"a page appended to the most pages", Edit(Append, TKind::Page, MaxPages), MaxPages, 3, false},
      {"a button appended to one less", Edit(Append, TKind::Button, MaxButtons - 1), 2, MaxButtons - 1, true},
      {"the last page removed", Edit(Remove, TKind::Page, 1), 2, 3, true},
      {"a page before the last removed", Edit(Remove, TKind::Page, 0), 2, 3, false},
      {"the last button removed", Edit(Remove, TKind::Button, 2), 2, 3, true},
      {"a button removed from none", Edit(Remove, TKind::Button, -1), 2, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.edit.FitsIn(c.pages, c.buttons), c.fits) << c.what;
  const TCommButtonMenu menu = NoisyMenu();
  EXPECT_TRUE(TRecordEdit::Append(menu, page).FitsIn(menu));
  EXPECT_TRUE(TRecordEdit::Append(menu, button).FitsIn(menu));
  EXPECT_EQ(TRecordEdit::Append(menu, button).Record, 3);
}

// Each edit and the one that takes it back, made in turn, leave the store
// byte for byte as it was, the bytes after the names included; the counts
// follow the appends and removals.
TEST(RecordEdit, UndoGivesBackEveryByte) {
  const TCommButtonMenu start = NoisyMenu();
  const std::string before = test::Save(start);
  const TCommPage page = test::NamedPage(9, "Renamed");
  const struct {
    const char* what;
    TRecordEdit edit;
    int pages, buttons;  // after the edit
  } cases[] = {
      {"a page set", TRecordEdit::Set(1, page), 2, 3},
      {"a button set", TRecordEdit::Set(0, Button("Renamed")), 2, 3},
      {"a page appended", TRecordEdit::Append(start, page), 3, 3},
      {"a copy of a button appended", TRecordEdit::Append(start, start.Buttons(1)), 2, 4},
      {"the last button removed", Edit(TRecordEdit::TAction::RemoveLast, TRecordEdit::TKind::Button, 2), 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TCommButtonMenu menu = start;
    ASSERT_TRUE(c.edit.FitsIn(menu));
    EXPECT_FALSE(c.edit.ChangesNothingIn(menu));
    const TRecordEdit undo = c.edit.UndoIn(menu);
    c.edit.ApplyTo(menu);
    EXPECT_EQ(menu.PageCount(), c.pages);
    EXPECT_EQ(menu.ButtonCount(), c.buttons);
    int pages = start.PageCount(), buttons = start.ButtonCount();
    c.edit.FollowCounts(pages, buttons);
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_NE(test::Save(menu), before);
    ASSERT_TRUE(undo.FitsIn(menu));
    undo.ApplyTo(menu);
    EXPECT_EQ(test::Save(menu), before);
  }
  EXPECT_TRUE(TRecordEdit::Set(1, start.Pages(1)).ChangesNothingIn(start));
}

// A new page has no parent and empty cells, and the Id one above the
// highest; past the highest Id there is none.
TEST(RecordEdit, NewPageTakesTheNextId) {
  TCommButtonMenu menu = test::ZeroMenu(0, 0);
  EXPECT_EQ(menu.NewPage("First").Id, 0);
  for (const std::uint16_t id : {7, 41, 12}) menu.Append(test::NamedPage(id, "Page"));
  const TCommPage page = menu.NewPage("New page");
  TCommPage expected{};
  expected.Id = 42;
  expected.Name.Assign("New page");
  EXPECT_EQ(std::memcmp(&page, &expected, sizeof page), 0);
  menu.Append(test::NamedPage(std::numeric_limits<std::uint16_t>::max(), "Last"));
  EXPECT_EQ(test::ErrorText([&] { menu.NewPage("Past"); }), "Range check error");
}
