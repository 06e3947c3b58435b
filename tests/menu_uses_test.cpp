// Where a button is used, what opens a page, and the buttons a name names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "MenuBytes.h"
#include "MenuUses.h"

namespace {

std::string Text(const TCellPlace& place) {
  std::ostringstream out;
  out << place;
  return out.str();
}

}  // namespace

// Button 2 in the first slot of a page, the last of another (and nowhere
// else there), in two variants of a third; button 3 nowhere.
TEST(ButtonPlaces, ListsEverySlotThatHoldsTheButtonInOrder) {
  TCommButtonMenu menu = test::ZeroMenu(4, 3);
  menu.Pages(0).Cells[0][0][0] = 2;
  menu.Pages(1).Cells[3][8][1] = 2;
  menu.Pages(0).Cells[1][4][0] = 1;
  menu.Pages(2).Cells[1][6][1] = 2;
  menu.Pages(2).Cells[2][6][1] = 2;
  menu.Pages(2).Cells[2][7][0] = -2;  // not button 2 in any way
  const std::vector<TCellPlace> expected = {{0, 0, 0, 0}, {1, 3, 8, 1}, {2, 1, 6, 1}, {2, 2, 6, 1}};
  EXPECT_EQ(ButtonPlaces(menu, 2), expected);
  EXPECT_EQ(ButtonPlaces(menu, 1), std::vector<TCellPlace>({{0, 1, 4, 0}}));
  EXPECT_TRUE(ButtonPlaces(menu, 3).empty());
  EXPECT_EQ(Text(expected[1]), "page 2 Russian cell 8 slot 1");
  EXPECT_EQ(Text(expected[2]), "page 3 American cell 6 slot 1");
}

TEST(PageOpeners, ListsTheButtonsThatOpenThePageAndItsChildren) {
  TCommButtonMenu menu = test::ZeroMenu(4, 5);
  for (const int button : {0, 2, 4}) menu.Buttons(button).NextPage = 3;
  menu.Buttons(1).NextPage = 1;
  menu.Pages(0).Parent = 3;
  menu.Pages(3).Parent = 3;
  menu.Pages(2).Parent = 1;
  const TPageOpeners third = PageOpeners(menu, 3);
  EXPECT_EQ(third.Buttons, std::vector<int>({1, 3, 5}));
  EXPECT_EQ(third.Children, std::vector<int>({1, 4}));
  const TPageOpeners first = PageOpeners(menu, 1);
  EXPECT_EQ(first.Buttons, std::vector<int>({2}));
  EXPECT_EQ(first.Children, std::vector<int>({3}));
  const TPageOpeners second = PageOpeners(menu, 2);
  EXPECT_TRUE(second.Buttons.empty());
  EXPECT_TRUE(second.Children.empty());
}

// 0 is no button and no page: asking for it would list every empty slot.
TEST(MenuUses, NumbersOutsideTheRecordsAreARangeCheckError) {
  const TCommButtonMenu menu = test::ZeroMenu(2, 3);
  for (const int button : {-1, 0, 4, 40000}) {
    SCOPED_TRACE(button);
    try {
      ButtonPlaces(menu, button);
      ADD_FAILURE() << "no error";
    } catch (const EMenuError& e) {
      EXPECT_EQ(e.Code, TMenuErrorCode::RangeCheck);
    }
  }
  for (const int page : {-1, 0, 3}) {
    SCOPED_TRACE(page);
    EXPECT_THROW(PageOpeners(menu, page), EMenuError);
  }
}

TEST(ButtonsNamed, ExactNamesFirstThenNamesIgnoringCase) {
  TCommButtonMenu menu = test::ZeroMenu(0, 7);
  const char* names[] = {"Stop", "stop", "Move", "MOVE", "\xC9lan", "move", "Build"};
  for (int i = 0; i < 7; ++i) menu.Buttons(i).Name.Assign(names[i]);
  const struct {
    std::string name;
    std::vector<int> buttons;
  } cases[] = {
      {"stop", {2}},       {"STOP", {1, 2}}, {"Move", {3}},
      {"mOVE", {3, 4, 6}}, {"\xE9LAN", {5}},  // Windows-1252 letters too
      {"Build", {7}},      {"Buil", {}},     {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ButtonsNamed(menu, c.name), c.buttons) << c.name;
  menu.Buttons(6).Name.Assign("Stop");
  EXPECT_EQ(ButtonsNamed(menu, "Stop"), std::vector<int>({1, 7}));
}
