/*
 * Checks the picture drawn for one variant of a menu page, with its parent's icons underneath,
 * against a slow reference painter. Synthetic icons give pixels that tell their source, Paint
 * builds the wanted canvas one pixel at a time, and Difference names the first mismatch. The
 * fixture keeps raw page and button records that tests edit; these reach the drawing code only
 * after being serialized and loaded into the menu, so edits must come before the load. The
 * halving, the clipped copy and the choice of icon list are also tested alone, without a menu.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "PagePreview.h"

namespace {

// Valid image indexes are 0..7, so 8 is the first one past the list.
constexpr int IconCount = 8;

// Icon k: blue k + 10, green its column, red its row, so every canvas pixel
// tells which icon and which icon pixel it came from. Its alpha runs through
// 0, odd values and 255.
TIconImage TestIcon(int k) {
  TIconImage icon;
  for (int y = 0; y < IconSize; ++y)
    for (int x = 0; x < IconSize; ++x) {
      // Blue is at least 10, so even the icon's top left pixel, with red and green 0, differs from
      // a cleared canvas.
      icon.Color[y][3 * x] = static_cast<std::uint8_t>(k + 10);
      icon.Color[y][3 * x + 1] = static_cast<std::uint8_t>(x);
      icon.Color[y][3 * x + 2] = static_cast<std::uint8_t>(y);
      // The cast keeps the sum modulo 256: icon 7 at x 40, y 40 gives 280 + 520 + 203 = 1003,
      // stored as 235.
      icon.Alpha[y][x] = static_cast<std::uint8_t>(x * 7 + y * 13 + k * 29);
    }
  return icon;
}

// The expected canvas, painted pixel by pixel.
void Paint(TPreviewImage& canvas, const TIconImage& icon, int x, int y, bool halve) {
  for (int k = 0; k < IconSize; ++k)
    for (int i = 0; i < IconSize; ++i) {
      const int cx = x + i, cy = y + k;
      // Clipping is tested for each pixel, so an icon may start at a negative position or run over
      // an edge without touching the neighbouring row.
      if (cx < 0 || cy < 0 || cx >= PreviewSize || cy >= PreviewSize) continue;
      for (int s = 0; s < 3; ++s) canvas.Color[cy][3 * cx + s] = icon.Color[k][3 * i + s];
      // Colour is copied unchanged in both modes; only alpha is halved, rounding down. The pixel
      // is replaced, not blended, so a transparent icon pixel also wipes what lay there.
      canvas.Alpha[cy][cx] = halve ? icon.Alpha[k][i] / 2 : icon.Alpha[k][i];
    }
}

// The first pixel where the canvases differ, or an empty text.
std::string Difference(const TPreviewImage& got, const TPreviewImage& want) {
  for (int y = 0; y < PreviewSize; ++y)
    for (int x = 0; x < PreviewSize; ++x) {
      auto pixel = [&](const TPreviewImage& c) {
        return std::to_string(c.Color[y][3 * x]) + "," + std::to_string(c.Color[y][3 * x + 1]) + "," +
               std::to_string(c.Color[y][3 * x + 2]) + " alpha " + std::to_string(c.Alpha[y][x]);
      };
      if (pixel(got) != pixel(want))
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + pixel(got) + ", want " + pixel(want);
    }
  return "";
}

TPreviewImage Cleared() {
  TPreviewImage canvas;
  std::memset(&canvas, 0, sizeof canvas);
  return canvas;
}

// Variant, Cell and Slot count from 0, but Button is the number stored in the record and counts
// from 1: button 3 with ImageIndex 2 shows icon 2.
struct TPut {
  int Variant, Cell, Slot, Button;
};

// What the oracle paints: icon k at x, y.
struct TOp {
  int Icon, X, Y;
  bool Halve;
};

class PagePreviewTest : public testing::Test {
 protected:
  // Buttons 1..8 show icons 0..7; button 9 an image index past the list,
  // button 10 image index 65535. Page 1 is full of button 8 in every
  // variant; page 2 has page 1 as its parent; page 3 is the page drawn.
  static constexpr int ButtonCount = 10;
  static constexpr int PageCount = 3;

  PagePreviewTest() {
    for (int k = 0; k < IconCount; ++k) List.Add(TestIcon(k));
    std::memset(Pages, 0, sizeof Pages);
    std::memset(Buttons, 0, sizeof Buttons);
    for (int b = 0; b < IconCount; ++b) Buttons[b].ImageIndex = static_cast<std::uint16_t>(b);
    // The first index past the list, next to the largest a 16-bit field can hold.
    Buttons[8].ImageIndex = IconCount;
    Buttons[9].ImageIndex = 65535;
    // If the parent's own parent were drawn too, icon 7 would turn up in the canvas, whichever
    // variant is composed.
    for (int v = 0; v < VariantCount; ++v)
      for (int cell = 0; cell < CellCount; ++cell) Put(Pages[0], {{v, cell, 0, 8}, {v, cell, 1, 8}});
    Pages[1].Parent = 1;
  }

  // Builds the stream the menu loads: two 32-bit counts, pages first, then the page records and
  // the button records as they lie in memory. Later changes to Pages or Buttons don't reach Menu
  // until this runs again.
  void Load() {
    std::string bytes(8, '\0');
    const std::int32_t counts[] = {PageCount, ButtonCount};
    std::memcpy(bytes.data(), counts, 8);
    bytes.append(reinterpret_cast<const char*>(Pages), sizeof Pages);
    bytes.append(reinterpret_cast<const char*>(Buttons), sizeof Buttons);
    std::istringstream in(bytes);
    Menu.LoadFromStream(in);
  }

  static void Put(TCommPage& page, const std::vector<TPut>& puts) {
    for (const TPut& p : puts) page.Cells[p.Variant][p.Cell][p.Slot] = static_cast<std::int16_t>(p.Button);
  }

  // Reloads first, so a test can edit the records between calls. Menu.Pages(2) counts from 0 and
  // is page 3, while Parent holds a number counted from 1.
  TPreviewImage Compose(int variant) {
    Load();
    TPreviewImage canvas;
    std::memset(&canvas, 0xA5, sizeof canvas);  // whatever an earlier render left
    ComposePreview(canvas, Menu, Menu.Pages(2), variant, List);
    return canvas;
  }

  // Paints in list order, so where icons overlap the later entry wins; the parent's entries must
  // come before the page's.
  TPreviewImage Expected(const std::vector<TOp>& ops) {
    TPreviewImage canvas = Cleared();
    for (const TOp& op : ops) Paint(canvas, List.Image(op.Icon), op.X, op.Y, op.Halve);
    return canvas;
  }

  TPngImageList List;
  TCommPage Pages[PageCount];
  TCommButton Buttons[ButtonCount];
  TCommButtonMenu Menu;
};

}  // namespace

TEST(HalveAlpha, ShiftsEachSampleRightByOneAndWritesNoFurther) {
  // Odd samples next to each other: no sample may take a bit from its
  // neighbour.
  const std::uint8_t src[] = {255, 1, 255, 128, 3, 1, 0, 254, 255, 1, 129, 255, 255, 1, 1, 1, 127, 2, 255};
  const std::uint8_t half[] = {127, 0, 127, 64, 1, 0, 0, 127, 127, 0, 64, 127, 127, 0, 0, 0, 63, 1, 127};
  // Counts that aren't multiples of 8 leave a tail to handle, and 0 and -1 must write nothing. The
  // twentieth byte of dst has no source sample and must keep 0xCC for every count.
  for (int count : {19, 8, 17, 3, 0, -1}) {
    std::uint8_t dst[20];
    std::memset(dst, 0xCC, sizeof dst);
    HalveAlpha(dst, src, count);
    for (int j = 0; j < 20; ++j) EXPECT_EQ(dst[j], j < count ? half[j] : 0xCC) << "count " << count << " sample " << j;
  }
}

TEST(BlitIcon, ReplacesThePixelsUnderTheIconAndCutsWhatFallsOutside) {
  const struct {
    int x, y;
    bool halve;
  } places[] = {
      {0, 0, false},   {41, 41, true},   {102, 0, false},  // right column: 21 columns left
      {-5, -7, false}, {100, 110, true}, {123, 0, false},  // wholly outside
      {0, 123, false}, {-41, 0, false},  {0, -41, false},
  };
  const TIconImage icon = TestIcon(3);
  for (const auto& p : places) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    TPreviewImage got, want;
    // Both canvases start with the same nonzero fill, so a write outside the clipped icon shows up
    // as a difference.
    std::memset(&got, 0x5A, sizeof got);
    std::memset(&want, 0x5A, sizeof want);
    BlitIcon(icon, got, p.x, p.y, p.halve);
    Paint(want, icon, p.x, p.y, p.halve);
    EXPECT_EQ(Difference(got, want), "");
  }
}

TEST_F(PagePreviewTest, LaysCellsAndParentOutInDrawingOrder) {
  // Variant 1 of page 3 (the page) and page 2 (its parent).
  const struct {
    const char* name;
    int parent;
    std::vector<TPut> page, parentPage;
    // An icon's x is column * 41 + slot * 20 and its y is row * 41. For {1, 5, 1, 4}, cell 5 is
    // column 2, row 1, so button 4 paints icon 3 at 102, 41.
    std::vector<TOp> expected;
  } cases[] = {
      {"empty page, no parent: all transparent", 0, {}, {}, {}},
      {"parent's icon at half alpha where the page draws nothing, never the parent's parent",
       2,
       {},
       {{1, 4, 0, 2}},
       {{1, 41, 41, true}}},
      {"the page's icon replaces the parent's, its transparent pixels too",
       2,
       {{1, 4, 0, 3}},
       {{1, 4, 0, 2}},
       {{1, 41, 41, true}, {2, 41, 41, false}}},
      {"a page slot whose button shows no image leaves the parent's icon",
       2,
       {{1, 4, 0, 9}, {1, 4, 1, 11}},
       {{1, 4, 0, 2}, {1, 4, 1, 3}},
       {{1, 41, 41, true}, {2, 61, 41, true}}},
      {"a page that is its own parent looks as without a parent",
       3,
       {{1, 0, 0, 1}, {1, 0, 1, 2}, {1, 8, 1, 3}},
       {},
       {{0, 0, 0, false}, {1, 20, 0, false}, {2, 102, 82, false}}},
      {"slot 1 covers slot 0's right columns and reaches into the empty next cell",
       0,
       {{1, 0, 0, 1}, {1, 0, 1, 2}},
       {},
       {{0, 0, 0, false}, {1, 20, 0, false}}},
      {"the next cell's slot 0 covers what slot 1 reached into it",
       0,
       {{1, 3, 1, 2}, {1, 4, 0, 3}},
       {},
       {{1, 20, 41, false}, {2, 41, 41, false}}},
      {"slot 1 of the right column keeps its left 21 columns", 0, {{1, 5, 1, 4}}, {}, {{3, 102, 41, false}}},
      {"the parent's slot-1 icon shows where the page's slot 0 does not reach",
       2,
       {{1, 6, 0, 5}},
       {{1, 6, 1, 6}},
       {{5, 20, 82, true}, {4, 0, 82, false}}},
      {"only the drawn variant's cells count",
       0,
       {{0, 1, 0, 1}, {1, 2, 0, 2}, {2, 3, 0, 3}, {3, 4, 0, 4}},
       {},
       {{1, 82, 0, false}}},
      {"broken references draw nothing: button numbers below 1 or past the count, image indexes past the list",
       0,
       {{1, 0, 0, -1}, {1, 1, 0, -32768}, {1, 2, 0, 11}, {1, 3, 0, 32767}, {1, 4, 0, 9}, {1, 5, 0, 10}, {1, 8, 0, 6}},
       {},
       {{5, 82, 82, false}}},
      {"a parent past the page count is no parent", 4, {{1, 0, 0, 1}}, {}, {{0, 0, 0, false}}},
      {"parent number 65535 is no parent", 65535, {{1, 0, 0, 1}}, {}, {{0, 0, 0, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Put only sets the slots it is given, so cells of the previous case would otherwise remain.
    // Page 2's Parent isn't reset and keeps pointing to the full page 1.
    std::memset(Pages[1].Cells, 0, sizeof Pages[1].Cells);
    std::memset(Pages[2].Cells, 0, sizeof Pages[2].Cells);
    Pages[2].Parent = static_cast<std::uint16_t>(c.parent);
    Put(Pages[2], c.page);
    Put(Pages[1], c.parentPage);
    EXPECT_EQ(Difference(Compose(1), Expected(c.expected)), "");
  }
}

TEST_F(PagePreviewTest, WorstCaseEverySlotOfPageAndParent) {
  std::vector<TOp> expected;
  // The parent's pass, halve 1, runs first and writes Pages[1]; the page's pass writes Pages[2].
  for (int halve = 1; halve >= 0; --halve)
    for (int cell = 0; cell < 9; ++cell)
      for (int slot = 0; slot < 2; ++slot) {
        // Adding halve gives page and parent different icons in the same slot. Cell 4 slot 1 holds
        // button 7 in the parent and button 6 in the page, both at 61, 41.
        const int button = 1 + (cell + slot + halve) % IconCount;
        Put(Pages[2 - halve], {{2, cell, slot, button}});
        expected.push_back({button - 1, cell % 3 * 41 + slot * 20, cell / 3 * 41, halve == 1});
      }
  Pages[2].Parent = 2;
  EXPECT_EQ(Difference(Compose(2), Expected(expected)), "");
}

TEST_F(PagePreviewTest, DrawPageCellsIgnoresAVariantOutsideTheFour) {
  // Filled slots in the first and last variants would show if a bad number were clamped to the
  // nearest valid one.
  Put(Pages[2], {{0, 0, 0, 1}, {3, 8, 0, 1}});
  Load();
  for (int variant : {-1, 4, 1000}) {
    TPreviewImage canvas = Cleared();
    DrawPageCells(canvas, Menu, Menu.Pages(2), variant, false, List);
    EXPECT_EQ(Difference(canvas, Cleared()), "") << variant;
  }
}

// Compares addresses, so the function must return a reference to the list passed in, not a copy.
// Empty lists are enough for that. Unlike DrawPageCells, it throws on a variant outside 0..3.
TEST(VariantImageList, NatureAndRussianShareTheRussianIcons) {
  const TPngImageList amer, arab, rus;
  EXPECT_EQ(&VariantImageList(0, amer, arab, rus), &rus);
  EXPECT_EQ(&VariantImageList(1, amer, arab, rus), &amer);
  EXPECT_EQ(&VariantImageList(2, amer, arab, rus), &arab);
  EXPECT_EQ(&VariantImageList(3, amer, arab, rus), &rus);
  EXPECT_THROW(VariantImageList(4, amer, arab, rus), std::out_of_range);
  EXPECT_THROW(VariantImageList(-1, amer, arab, rus), std::out_of_range);
}
