// The default menu: 239 buttons and 68 pages made from the tables
// and the layout list, checked byte for byte against a menu put together
// here field by field from the rules of the default menu, and its cases.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CommPanelButtons.h"
#include "MenuBytes.h"
#include "TestSupport.h"

using test::TempDir;

using test::Save;

namespace {

// The kind picks the part of the cell: 0 the whole of it, 1 its left half, 2 its right half.
// Positions 1 to 9 count the cells of the 3 by 3 grid row by row.
struct Line {
  int position, kind, image;
  std::string name;
};

std::string LayoutText(const std::vector<Line>& lines) {
  std::string text;
  for (const Line& line : lines)
    text += std::to_string(line.position) + " " + std::to_string(line.kind) + " " + std::to_string(line.image) + "\t" +
            line.name + "\r\n";
  return text;
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return u;
}

// A layout list that names every icon with a name, each on its own cell and
// kind, in alternating letter case.
std::vector<Line> FullLayout() {
  std::vector<Line> lines;
  for (std::size_t r = 0; r < IconTableSize; ++r) {
    if (IconTable[r].Name.empty()) continue;
    const int row = static_cast<int>(r);
    std::string name(IconTable[r].Name);
    if (r % 2 == 1) name = Upper(name);
    // Row 31 gives position 5, kind 1, image 1031. As 3 divides 9, the position settles the kind,
    // so only nine pairs of the two occur.
    lines.push_back({row % 9 + 1, row % 3, 1000 + row, name});
  }
  return lines;
}

// The default menu file for the tables and these lines, put together field
// by field without the store's code.
std::string ExpectedMenuFile(const std::vector<Line>& lines) {
  // Which row each line places: the first row of that name, any case; a
  // later line wins.
  struct Place {
    // These zeros are what an icon without a line keeps: the first cell's slot 0, no image, and a
    // width that does not count as half.
    int col = 0, row = 0, width = 0, image = 0;
  };
  std::vector<Place> places(IconTableSize);
  for (const Line& line : lines) {
    for (std::size_t r = 0; r < IconTableSize; ++r) {
      if (Upper(IconTable[r].Name) != Upper(line.name)) continue;
      // Position 6 of kind 2 gives column 2 + 18 = 20 and row 1; columns from 18 on stand for the
      // right half. The position is not checked here, so callers must keep it within 1 to 9.
      places[r] = {(line.position - 1) % 3 + (line.kind == 2 ? 18 : 0), (line.position - 1) / 3,
                   line.kind == 0 ? 36 : 18, line.image};
      // Stopping at the first match keeps a second row of the same name, such as 177, unplaced.
      break;
    }
  }
  // The caller indexes with the result unchecked, so each id in a page's sets needs a row in
  // IconTable.
  auto rowOfIcon = [](int id) {
    for (std::size_t r = 0; r < IconTableSize; ++r)
      if (IconTable[r].Id == id) return static_cast<int>(r);
    return -1;
  };
  auto numberOfPage = [](int id) {
    for (std::size_t r = 0; r < PageTableSize; ++r)
      if (PageTable[r].Id == id) return static_cast<int>(r) + 1;
    return 0;
  };

  std::string file;
  const std::int32_t counts[2] = {static_cast<std::int32_t>(PageTableSize), static_cast<std::int32_t>(IconTableSize)};
  file.append(reinterpret_cast<const char*>(counts), sizeof counts);
  for (const TPageEntry& entry : PageTable) {
    TCommPage page;
    // The record is written out as raw bytes, so the unused name characters and the empty cells
    // must be zero for the comparison to hold.
    std::memset(&page, 0, sizeof page);
    page.Id = entry.Id;
    page.Name.Length = static_cast<std::uint8_t>(entry.Name.size());
    std::memcpy(page.Name.Chars, entry.Name.data(), entry.Name.size());
    // 69 is the id of Root, the first row, which numberOfPage would turn into 1; a child of Root
    // must store 0 instead.
    page.Parent =
        entry.ParentId == 0 || entry.ParentId == 69 ? 0 : static_cast<std::uint16_t>(numberOfPage(entry.ParentId));
    // Going up by id, not by table row, decides collisions: the highest id of those sharing a slot
    // is written last and stays.
    for (int id = 0; id < 239; ++id) {
      if (!entry.Icons.Contains(id) && !entry.ExtraIcons.Contains(id)) continue;
      const int r = rowOfIcon(id);
      const Place& p = places[static_cast<std::size_t>(r)];
      const bool right = p.col >= 18;
      // Column 20 in row 1 goes to cell 1 * 3 + 2 = 5, slot 1. The value is the table row plus
      // one, since 0 marks an empty slot.
      for (int v = 0; v < 4; ++v)
        page.Cells[v][p.row * 3 + (right ? p.col - 18 : p.col)][right ? 1 : 0] = static_cast<std::int16_t>(r + 1);
    }
    file.append(reinterpret_cast<const char*>(&page), sizeof page);
  }
  for (std::size_t r = 0; r < IconTableSize; ++r) {
    const TIconEntry& icon = IconTable[r];
    TCommButton button;
    std::memset(&button, 0, sizeof button);
    button.Name.Length = static_cast<std::uint8_t>(icon.Name.size());
    std::memcpy(button.Name.Chars, icon.Name.data(), icon.Name.size());
    button.ImageIndex = static_cast<std::uint16_t>(places[r].image);
    button.Tech = static_cast<std::int16_t>(icon.Tech);
    button.NextPage = static_cast<std::uint16_t>(icon.NextPageId ? numberOfPage(icon.NextPageId) : 0);
    button.Half = places[r].width == 18;
    button.IconId = icon.Id;
    // Text is made only for a Tech above zero: 35 gives length 2 and the characters 35, while 0
    // leaves the text empty.
    if (icon.Tech > 0) {
      const std::string digits = std::to_string(icon.Tech);
      button.TechText.Length = static_cast<std::uint8_t>(digits.size());
      std::memcpy(button.TechText.Chars, digits.data(), digits.size());
    }
    button.Param1 = static_cast<std::int16_t>(icon.Param1);
    button.Param2 = static_cast<std::int16_t>(icon.Param2);
    file.append(reinterpret_cast<const char*>(&button), sizeof button);
  }
  return file;
}

// The placements are kept outside the store, in state that the stores of the process share and
// that is loaded once. Resetting it before and after each test stops one test's list from deciding
// the next one's menu.
class DefaultMenu : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetLayout(); }
  void TearDown() override { test::ResetLayout(); }

  // Builds the default menu with this layout list.
  void Build(const std::string& layout) {
    // A second Build in one test replaces the file but still uses the placements loaded first,
    // unless ResetLayout is called in between.
    test::WriteFile(dir_ / "Buttons.txt", layout);
    menu_.BuildDefault(dir_ / "Buttons.txt");
  }

  int ButtonNumber(std::string_view name) const { return FindIconByName(name) + 1; }

  TempDir dir_;
  TCommButtonMenu menu_;
};

}  // namespace

TEST_F(DefaultMenu, MatchesTheRulesByteForByte) {
  const std::vector<Line> lines = FullLayout();
  Build(LayoutText(lines));
  const std::string saved = Save(menu_);
  // The size is 8 bytes of counts, 68 pages of 199 bytes and 239 buttons of 117 bytes: 8 + 13532 +
  // 27963.
  EXPECT_EQ(saved.size(), 41503u);
  const std::string expected = ExpectedMenuFile(lines);
  // Equal sizes are needed before the loop, which reads both strings by one index. A difference at
  // byte 13540 or later lies in the buttons, an earlier one in the counts or pages.
  ASSERT_EQ(saved.size(), expected.size());
  for (std::size_t i = 0; i < saved.size(); ++i) ASSERT_EQ(saved[i], expected[i]) << "first difference at byte " << i;
}

TEST_F(DefaultMenu, NotableButtonsAndPages) {
  Build(LayoutText(FullLayout()));

  ASSERT_EQ(menu_.ButtonCount(), 239);
  ASSERT_EQ(menu_.PageCount(), 68);
  for (int j = 0; j < menu_.PageCount(); ++j) {
    const TCommPage& page = menu_.Pages(j);
    for (int v = 1; v < 4; ++v) EXPECT_EQ(0, std::memcmp(page.Cells[v], page.Cells[0], sizeof page.Cells[0])) << j;
    // The unary plus passes an int copy, so that EXPECT_EQ binds no reference to a field inside
    // the odd-sized record and prints a byte as a number.
    EXPECT_EQ(+page.Id, PageTable[static_cast<std::size_t>(j)].Id);
    EXPECT_EQ(page.Name.Text(), PageTable[static_cast<std::size_t>(j)].Name);
    if (PageTable[static_cast<std::size_t>(j)].ParentId == RootPageId) {
      EXPECT_EQ(+page.Parent, 0) << j;
    }
  }
  EXPECT_EQ(menu_.Pages(0).Name.Text(), "Root");
  EXPECT_EQ(+menu_.Pages(0).Id, 69);
  EXPECT_EQ(+menu_.Pages(0).Parent, 0);
  EXPECT_EQ(menu_.Pages(3).Name.Text(), "Soldier");
  EXPECT_EQ(+menu_.Pages(3).Parent, 3);
  EXPECT_EQ(menu_.Pages(42).Name.Text(), "FE_Track");
  EXPECT_EQ(+menu_.Pages(42).Parent, 42);  // page id 37, the second "None"

  const TCommButton& transport = menu_.Buttons(174);
  EXPECT_EQ(transport.Name.Text(), "Transport");
  EXPECT_EQ(+transport.NextPage, 54);
  EXPECT_EQ(+menu_.Buttons(184).NextPage, 57);  // ReplaceWeapon opens IG_ReplaceWeapon, row 56
  const TCommButton& move = menu_.Buttons(0);
  EXPECT_EQ(move.Name.Text(), "Move");
  EXPECT_EQ(+move.NextPage, 0);
  EXPECT_EQ(move.TechText.Length, 0);
  EXPECT_EQ(+move.Tech, 0);
  EXPECT_EQ(+move.Param1, 1);
  EXPECT_EQ(+move.IconId, 2);
  EXPECT_EQ(+move.ImageIndex, 1000);
  const TCommButton& solPow = menu_.Buttons(74);
  EXPECT_EQ(solPow.Name.Text(), "LR_SolPow");
  EXPECT_EQ(+solPow.Tech, 35);
  EXPECT_EQ(solPow.TechText.Length, 2);
  EXPECT_EQ(solPow.TechText.Text(), "35");
  EXPECT_EQ(+solPow.Param1, 105);
  EXPECT_EQ(+solPow.Param2, 106);
  EXPECT_EQ(menu_.Buttons(237).Name.Length, 0);
  EXPECT_EQ(menu_.Buttons(238).Name.Length, 0);
  EXPECT_EQ(+menu_.Buttons(237).IconId, 74);
  for (int i = 0; i < menu_.ButtonCount(); ++i) EXPECT_EQ(+menu_.Buttons(i).TechReq, 0);

  // The second "Infect" row (177) is placed by the first row's name: its
  // line lands on row 31, and row 177 keeps no placement.
  EXPECT_EQ(+menu_.Buttons(30 + 1).ImageIndex, 1000 + 177);
  EXPECT_EQ(+menu_.Buttons(177).ImageIndex, 0);
  EXPECT_EQ(menu_.Buttons(177).Half, 0);
}

TEST_F(DefaultMenu, RightHalfAtPositionSixLandsInSlotOneOfCellFive) {
  // Column (6 - 1) % 3 = 2 and row 5 / 3 = 1 give cell 5. The page's other icons have no line and
  // gather in cell 0, so slot 0 here stays empty.
  Build("6 2 44 Stop\n");
  const TCommPage& human = menu_.Pages(2);
  ASSERT_EQ(human.Name.Text(), "Human");
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(+human.Cells[v][5][1], ButtonNumber("Stop"));
    EXPECT_EQ(+human.Cells[v][5][0], 0);
  }
  EXPECT_EQ(menu_.Buttons(1).Half, 1);
  EXPECT_EQ(+menu_.Buttons(1).ImageIndex, 44);
}

TEST_F(DefaultMenu, LayoutNamingNoIconPilesEveryPageIntoTheFirstCell) {
  Build("5 0 12 NoSuchIcon\n");
  ASSERT_EQ(menu_.PageCount(), 68);
  for (int j = 0; j < 68; ++j) {
    const TPageEntry& entry = PageTable[static_cast<std::size_t>(j)];
    int highest = -1;
    for (int id = 0; id < 239; ++id)
      if (entry.Icons.Contains(id) || entry.ExtraIcons.Contains(id)) highest = id;
    const TCommPage& page = menu_.Pages(j);
    for (int v = 0; v < 4; ++v)
      for (int c = 0; c < 9; ++c)
        for (int s = 0; s < 2; ++s) {
          const int want = c == 0 && s == 0 && highest >= 0 ? IconIndexById(static_cast<std::uint8_t>(highest)) : 0;
          EXPECT_EQ(+page.Cells[v][c][s], want) << "page " << j << " variant " << v << " cell " << c << " slot " << s;
        }
  }
  for (int i = 0; i < 239; ++i) {
    EXPECT_EQ(menu_.Buttons(i).Half, 0);
    EXPECT_EQ(+menu_.Buttons(i).ImageIndex, 0);
  }
  // The Depot page shows UpgradeBuilding from ExtraIcons; the highest id is
  // LinkToBase (236).
  EXPECT_EQ(+menu_.Pages(13).Cells[0][0][0], ButtonNumber("LinkToBase"));
}

TEST_F(DefaultMenu, PlacementsOutsideTheGridAreSkipped) {
  // By the placement rule position 10 gives row 3, -2 gives row -1, and 0 with kind 2 gives column
  // -1 + 18 = 17, just short of the right half. The two extreme numbers test the arithmetic
  // itself: taking 1 from -2147483648 does not fit in 32 bits.
  Build(
      "10 0 1 Move\n0 0 2 Stop\n-2 2 3 Attack\n0 2 4 AttackGround\n2147483647 1 5 AttackPrior\n"
      "-2147483648 2 6 AttackNo\n5 0 7 Hold\n");
  const std::set<int> skipped = {ButtonNumber("Move"),         ButtonNumber("Stop"),        ButtonNumber("Attack"),
                                 ButtonNumber("AttackGround"), ButtonNumber("AttackPrior"), ButtonNumber("AttackNo")};
  for (int j = 0; j < menu_.PageCount(); ++j)
    for (int v = 0; v < 4; ++v)
      for (int c = 0; c < 9; ++c)
        for (int s = 0; s < 2; ++s)
          EXPECT_EQ(skipped.count(menu_.Pages(j).Cells[v][c][s]), 0u) << "page " << j << " cell " << c;
  const TCommPage& human = menu_.Pages(2);
  EXPECT_EQ(+human.Cells[0][4][0], ButtonNumber("Hold"));
  EXPECT_EQ(+human.Cells[0][0][0], ButtonNumber("Patrol"));  // the highest unnamed id of the page
  // The skipped icons' buttons still carry what the list gave them.
  EXPECT_EQ(+menu_.Buttons(0).ImageIndex, 1);
  EXPECT_EQ(menu_.Buttons(3).Half, 1);
}

TEST_F(DefaultMenu, PlaceIconsWritesOnlyVariantZeroInAscendingIdOrder) {
  TCommPage page{};
  page.Id = 7;
  page.Name.Assign("Page");
  page.Cells[1][0][0] = 99;
  page.Cells[0][8][1] = 55;  // reached by no icon: keeps its value
  auto place = [](std::uint8_t id, int col, int row) {
    // IconIndexById counts from 1, hence the - 1. This writes to the shared table itself, not to a
    // copy.
    TIconEntry& icon = IconTable[static_cast<std::size_t>(IconIndexById(id) - 1)];
    icon.Col = col;
    icon.Row = row;
  };
  place(2, 1, 1);    // Move: cell 4, slot 0
  place(3, 19, 1);   // Stop: cell 4, slot 1
  place(5, 1, 1);    // Attack: cell 4, slot 0, after Move
  // Column and row must be checked apart: column 3 of row 0 would otherwise pass as cell 3, and
  // column 2 of row 3 as cell 11, which lies in variant 1's memory.
  place(6, 3, 0);    // AttackGround: column 3, outside the grid
  place(7, 17, 0);   // AttackPrior: column 17, outside the grid
  place(8, 21, 0);   // AttackNo: column 21, outside the grid
  place(10, 0, -1);  // Free: row -1
  place(11, 2, 3);   // Hold: row 3
  place(12, 20, 2);  // StandGround: cell 8, slot 1
  const TCommPage before = page;
  TCommButtonMenu::PlaceIcons(page, TIconSet{2, 3, 5, 6, 7, 8, 10, 11, 12, 239});
  // No icon outside the grid reaches past variant 0's cells.
  for (int variant = 1; variant < VariantCount; ++variant)
    EXPECT_EQ(std::memcmp(page.Cells[variant], before.Cells[variant], sizeof page.Cells[variant]), 0) << variant;
  EXPECT_EQ(+page.Cells[0][4][0], IconIndexById(5));
  EXPECT_EQ(+page.Cells[0][4][1], IconIndexById(3));
  EXPECT_EQ(+page.Cells[0][8][1], IconIndexById(12));
  EXPECT_EQ(+page.Cells[1][0][0], 99);
  int written = 0;
  for (int c = 0; c < 9; ++c)
    for (int s = 0; s < 2; ++s) written += page.Cells[0][c][s] != 0;
  // Of the ten ids, three keep a slot: Attack replaces Move, five icons lie outside the grid, and
  // 239 adds nothing.
  EXPECT_EQ(written, 3);
  EXPECT_EQ(+page.Id, 7);
  EXPECT_EQ(page.Name.Text(), "Page");
}

TEST_F(DefaultMenu, LayoutErrorLeavesTheStoreEmpty) {
  // One page and one button, with the length 8 given so that the zero bytes are kept. Filling the
  // store first shows that a failed build clears it.
  std::istringstream old(std::string("\x01\0\0\0\x01\0\0\0", 8) + std::string(199 + 117, 'x'));
  menu_.LoadFromStream(old);
  ASSERT_EQ(menu_.PageCount(), 1);
  EXPECT_EQ(test::ErrorText([&] { menu_.BuildDefault(dir_ / "missing.txt"); }), "File not found");
  EXPECT_EQ(menu_.PageCount(), 0);
  EXPECT_EQ(menu_.ButtonCount(), 0);

  test::ResetLayout();
  EXPECT_EQ(test::ErrorText([&] { Build("5 0 12 Move\n5 0 x Stop\n"); }), "Invalid numeric input");
  EXPECT_EQ(menu_.PageCount(), 0);
  EXPECT_EQ(menu_.ButtonCount(), 0);
}

TEST_F(DefaultMenu, TheLayoutListIsReadOnlyOnce) {
  Build("5 0 12 Move\n");
  test::WriteFile(dir_ / "Buttons.txt", "1 0 3 Move\n");
  TCommButtonMenu second;
  second.BuildDefault(dir_ / "Buttons.txt");
  EXPECT_EQ(Save(second), Save(menu_));
  // Image 12 comes from the first list; had the rewritten file been read, it would be 3.
  EXPECT_EQ(+second.Buttons(0).ImageIndex, 12);
}
