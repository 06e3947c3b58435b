/*
 * Checks the demo game's layout list and icon sheets against the icon and page tables. Two tests
 * take the list straight from DemoLayout; the last writes the whole game to a temporary folder,
 * reads the list back as text and samples pixels of the sheets as LoadIconSheets cuts them. They
 * share one rule, that a line's image index is its icon's row in IconTable: the first test proves
 * it, and the second indexes the table by it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "DemoGame.h"
#include "IconSheet.h"
#include "Ident.h"
#include "TestSupport.h"

TEST(DemoLayout, NamesEveryReachableIconOnceWithItsOwnTile) {
  std::set<int> rows;
  for (const TLayoutLine& line : DemoLayout()) {
    SCOPED_TRACE(std::string(line.Name));
    EXPECT_GE(line.Position, 1);
    EXPECT_LE(line.Position, 9);
    EXPECT_GE(line.Kind, 0);
    EXPECT_LE(line.Kind, 2);
    const int row = FindIconByName(line.Name);
    EXPECT_EQ(line.ImageIndex, row);
    EXPECT_TRUE(rows.insert(row).second);
  }
  for (std::size_t r = 0; r < IconTableSize; ++r) {
    const std::string_view name = IconTable[r].Name;
    // A row is expected only when a search for its name leads back to it, so nameless rows and
    // later rows of a repeated name must have no line.
    EXPECT_EQ(rows.count(static_cast<int>(r)) == 1, !name.empty() && FindIconByName(name) == static_cast<int>(r))
        << "row " << r << " " << name;
  }
}

// Two icons of one page never share a slot, and a whole-cell icon has its
// cell to itself, on every page with no more icons than its 18 slots.
TEST(DemoLayout, IconsOfAPageDoNotCollideWhereThePageHasRoom) {
  std::array<const TLayoutLine*, 256> lineOfId{};
  const std::vector<TLayoutLine> lines = DemoLayout();
  // The pointers lead into lines, which must therefore stay unchanged while they are used.
  for (const TLayoutLine& line : lines) lineOfId[IconTable[static_cast<std::size_t>(line.ImageIndex)].Id] = &line;
  int checked = 0;
  for (const TPageEntry& page : PageTable) {
    const TIconSet icons = page.Icons | page.ExtraIcons;
    int members = 0, slots[9][2] = {};
    for (int id = 0; id < 240; ++id) {
      const TLayoutLine* line = icons.Contains(id) ? lineOfId[static_cast<std::size_t>(id)] : nullptr;
      if (!line) continue;
      ++members;
      // Kind 0 passes both tests and so takes both slots; kind 1 takes slot 0 only, kind 2 slot 1
      // only.
      if (line->Kind != 2) ++slots[line->Position - 1][0];
      if (line->Kind != 1) ++slots[line->Position - 1][1];
    }
    if (members > 18) continue;
    ++checked;
    for (int cell = 0; cell < 9; ++cell)
      EXPECT_TRUE(slots[cell][0] <= 1 && slots[cell][1] <= 1) << page.Name << " cell " << cell;
  }
  EXPECT_GT(checked, 60);  // all pages but the two largest
}

TEST(DemoGame, WritesALayoutListAndThreeSheetsTheEditorCuts) {
  test::TempDir game;
  WriteDemoGame(game.Path());

  std::ifstream layout(game.Path() / "interface" / "Buttons.txt", std::ios::binary);
  std::string line;
  std::size_t count = 0;
  while (std::getline(layout, line)) {
    ASSERT_FALSE(line.empty());
    // getline removes the line feed and leaves the carriage return, which is white space to the
    // stream below and so never joins the name.
    EXPECT_EQ(line.back(), '\r');
    std::istringstream fields(line);
    int position, kind, image;
    std::string name;
    fields >> position >> kind >> image >> name;
    EXPECT_EQ(FindIconByName(name), image) << line;
    ++count;
  }
  EXPECT_EQ(count, DemoLayout().size());

  TPngImageList amer, arab, rus;
  LoadIconSheets(game.Path(), amer, arab, rus);
  for (const TPngImageList* list : {&amer, &arab, &rus}) {
    ASSERT_EQ(list->Count(), 2 * DemoBands);
    EXPECT_GE(list->Count(), 300);
    for (int i : {0, DemoBands - 1, DemoBands, 2 * DemoBands - 1}) {
      const TIconImage& icon = list->Image(i);
      EXPECT_EQ(icon.Alpha[0][0], 0) << i;  // rounded corners
      EXPECT_EQ(icon.Alpha[40][40], 0) << i;
      EXPECT_EQ(icon.Alpha[20][20], 255) << i;
      EXPECT_TRUE(icon.Alpha[1][1] > 0 && icon.Alpha[1][1] < 255) << i;  // a soft edge
    }
  }
  // The faction colour, at a pixel of the tile's plain fill: blue, green, red.
  auto fill = [](const TPngImageList& list) { return list.Image(7).Color[25] + 3 * 4; };
  EXPECT_GT(fill(amer)[0], fill(amer)[2]);
  EXPECT_GT(fill(rus)[2], fill(rus)[0]);
  EXPECT_GT(fill(arab)[1], fill(arab)[0]);
}
