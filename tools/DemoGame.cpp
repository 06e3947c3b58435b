/*
 * Makes a small playable set of game files from the built-in icon and page tables: a list that
 * places the icons on the panel, and a PNG icon sheet for each faction. WriteDemoGame drives the
 * rest, creating the folders, writing the lines of DemoLayout and then the pixels of
 * DrawDemoSheet. The list and the sheets agree because both number an icon by its row in
 * IconTable, and that number is also drawn on its tile. A failure to encode or write throws and
 * leaves the files written before it in place.
 */
#include "DemoGame.h"

#include <spng.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "CommPanelButtons.h"
#include "IconSheet.h"
#include "Ident.h"
#include "Utf8Path.h"

namespace {

// ---- Layout ----

// A place on a page: cell 0..8 and kind 0 whole, 1 left half, 2 right half.
struct TPlace {
  int Cell;
  int Kind;
};

// What the icons placed so far take on one page: per cell, slot 0 (whole or
// left half) and slot 1 (right half; a whole button takes it too).
using TPageSlots = std::array<std::array<bool, 2>, CellCount>;

// A whole button needs both slots free, a half only its own. With the left half taken, a whole
// button collides and a right half does not.
bool Collides(const TPageSlots& slots, TPlace place) {
  const auto& cell = slots[static_cast<std::size_t>(place.Cell)];
  switch (place.Kind) {
    case 0: return cell[0] || cell[1];
    case 1: return cell[0];
    default: return cell[1];
  }
}

// A whole button sets both slots, a half sets one. Taking a slot twice changes nothing, which
// matters where a collision could not be avoided.
void Take(TPageSlots& slots, TPlace place) {
  auto& cell = slots[static_cast<std::size_t>(place.Cell)];
  if (place.Kind != 2) cell[0] = true;
  if (place.Kind != 1) cell[1] = true;
}

}  // namespace

std::vector<TLayoutLine> DemoLayout() {
  // The pages (as indexes into PageTable) that show each icon row.
  std::array<std::vector<std::size_t>, IconTableSize> pagesOf;
  std::array<int, PageTableSize> pageSize{};
  for (std::size_t p = 0; p < PageTableSize; ++p) {
    // The two sets are joined first, so an icon that is in both counts once for the page.
    const TIconSet icons = PageTable[p].Icons | PageTable[p].ExtraIcons;
    for (int id = 0; id < TIconSet::Capacity; ++id) {
      // The position counts from 1, with 0 for an id that has no row; hence the test below and the
      // subtraction of 1 when it is used as an index.
      const std::int32_t position = icons.Contains(id) ? IconIndexById(static_cast<std::uint8_t>(id)) : 0;
      if (position == 0) continue;
      pagesOf[static_cast<std::size_t>(position - 1)].push_back(p);
      ++pageSize[p];
    }
  }

  // The rows a layout line can reach: named, and the first row of its name.
  std::vector<std::size_t> rows;
  // A list line refers to its icon by name, and a lookup gives the first row with that name. Later
  // rows with the same name could not be reached and are left out.
  for (std::size_t r = 0; r < IconTableSize; ++r)
    if (!IconTable[r].Name.empty() && FindIconByName(IconTable[r].Name) == static_cast<int>(r)) rows.push_back(r);
  // Icons of the fullest pages go first, while those pages are still empty.
  auto largestPage = [&](std::size_t r) {
    // An icon on no page keeps 0 and so sorts behind all the others.
    int largest = 0;
    for (std::size_t p : pagesOf[r]) largest = std::max(largest, pageSize[p]);
    return largest;
  };
  // The stable sort keeps the table's order among equals, so the same tables give the same layout
  // on each run.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](std::size_t a, std::size_t b) { return largestPage(a) > largestPage(b); });

  // Each icon takes the place that collides on the fewest of its pages,
  // looking first at whole cells when all its pages have room for whole
  // cells, else first at halves. An icon on no page gets a whole cell spread
  // by its row.
  std::vector<TPlace> wholesFirst, halvesFirst;
  for (int cell = 0; cell < CellCount; ++cell) wholesFirst.push_back({cell, 0});
  for (int cell = 0; cell < CellCount; ++cell)
    for (int kind : {1, 2}) halvesFirst.push_back({cell, kind});
  // The order of these two steps matters. First the 18 halves go behind the 9 whole cells, then
  // the first 9 entries of that list go behind the halves. Swapped, the whole cells would enter
  // their own list a second time.
  wholesFirst.insert(wholesFirst.end(), halvesFirst.begin(), halvesFirst.end());
  halvesFirst.insert(halvesFirst.end(), wholesFirst.begin(), wholesFirst.begin() + CellCount);

  std::array<TPageSlots, PageTableSize> taken{};
  std::array<TPlace, IconTableSize> places{};
  for (std::size_t r : rows) {
    TPlace& best = places[r];
    // Row 20, for example, falls to cell 2, as 20 % 9 is 2. For an icon that has pages this value
    // is replaced below, since the first place tried beats SIZE_MAX.
    best = {static_cast<int>(r % CellCount), 0};
    if (pagesOf[r].empty()) continue;
    std::size_t fewest = SIZE_MAX;
    // A page with 10 icons cannot give each a whole cell, so its icons try halves first; up to 9
    // they try whole cells.
    for (TPlace place : largestPage(r) > CellCount ? halvesFirst : wholesFirst) {
      const std::size_t collisions = static_cast<std::size_t>(std::count_if(
          pagesOf[r].begin(), pagesOf[r].end(), [&](std::size_t p) { return Collides(taken[p], place); }));
      // Only a strictly smaller count wins, so among equals the place earlier in the list stays.
      // That is what makes the order of the two lists a preference.
      if (collisions < fewest) {
        fewest = collisions;
        best = place;
      }
    }
    // The place is marked on each page that shows the icon, so icons handled later avoid it there.
    for (std::size_t p : pagesOf[r]) Take(taken[p], best);
  }

  // Placing went by page size; the list is written in the table's order.
  std::sort(rows.begin(), rows.end());
  // Cells count from 0 here and from 1 in the list: row 20 in whole cell 2 becomes position 3,
  // kind 0, image 20.
  std::vector<TLayoutLine> lines;
  for (std::size_t r : rows)
    lines.push_back({places[r].Cell + 1, places[r].Kind, static_cast<int>(r), IconTable[r].Name});
  return lines;
}

namespace {

// ---- Sheets ----

constexpr int SheetWidth = MinSheetWidth;  // 7 cells of 41 pixels
constexpr int SheetHeight = DemoBands * IconSize;

// Kept as doubles so that shading and greying do not round at each step; the canvas rounds once,
// when it stores a pixel.
struct TColor {
  double R, G, B;
};

TColor Scaled(TColor c, double f) { return {c.R * f, c.G * f, c.B * f}; }

// A 3x5 pixel font: capitals, digits, "_" and "-", "#" marking a set pixel.
struct TGlyph {
  char Char;
  const char* Rows[5];
};
// clang-format off
constexpr TGlyph Font[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}},
    {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}},
    {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}},
    {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}},
    {'7', {"###", "..#", "..#", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}},
    {'9', {"###", "#.#", "###", "..#", "###"}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}},
    {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}},
    {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}},
    {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}},
    {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}},
    {'N', {"###", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
    {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#.#", "#.#", "###", "###", "#.#"}},
    {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {'_', {"...", "...", "...", "...", "###"}},
    {'-', {"...", "...", "###", "...", "..."}},
};
// clang-format on
constexpr int GlyphAdvance = 4;  // 3 pixels and a gap
// Nine characters take 9 * 4 - 1 = 35 pixels, and the frame leaves 41 - 2 * 2 = 37.
constexpr int LineChars = 9;     // what fits inside a tile's frame

// Returns null for a character without a glyph, such as the space between two words; the text then
// moves on and leaves a gap.
const TGlyph* FindGlyph(char c) {
  for (const TGlyph& glyph : Font)
    if (glyph.Char == c) return &glyph;
  return nullptr;
}

// The words of an icon name in capitals: split at "_" and where a capital
// starts a new word, each cut to a line's length.
std::vector<std::string> Words(std::string_view name) {
  // Starts with one empty word so that back() is valid from the first character.
  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool upper = c >= 'A' && c <= 'Z';
    const bool afterSmall =
        i > 0 && ((name[i - 1] >= 'a' && name[i - 1] <= 'z') || (name[i - 1] >= '0' && name[i - 1] <= '9'));
    // This finds the last capital of a run as the start of a word: "BuildUSBase" gives BUILD, US
    // and BASE, the B splitting off because a small letter follows it.
    const bool beforeLower = i + 1 < name.size() && name[i + 1] >= 'a' && name[i + 1] <= 'z';
    if (c == '_' || (upper && (afterSmall || beforeLower))) words.emplace_back();
    // Characters past the ninth of a word are dropped, so a single word fits on a line.
    if (c != '_' && words.back().size() < LineChars)
      words.back() += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  // A leading capital, or underscores at an end or side by side, leave empty words behind, which
  // are removed here.
  std::erase(words, std::string());
  return words;
}

// The words packed into at most three lines.
std::vector<std::string> Label(std::string_view name) {
  std::vector<std::string> lines;
  for (const std::string& word : Words(name)) {
    // BUILD and US share a line of 8 characters, but BASE would make it 13 and starts a new one. A
    // word that fits neither the last line nor a fourth is left out, though a shorter one after it
    // may still join the third.
    if (!lines.empty() && lines.back().size() + 1 + word.size() <= LineChars)
      lines.back() += " " + word;
    else if (lines.size() < 3)
      lines.push_back(word);
  }
  return lines;
}

class TSheetCanvas {
 public:
  // The buffer holds four bytes for each pixel, row by row, and starts as zeros, so what no tile
  // covers stays transparent.
  TSheetCanvas() : FRgba(std::size_t{SheetWidth} * SheetHeight * 4) {}

  void Set(int x, int y, TColor c, double alpha) {
    // Both x and y have to lie within the sheet, since the index is worked out from them directly.
    std::uint8_t* p = &FRgba[(static_cast<std::size_t>(y) * SheetWidth + static_cast<std::size_t>(x)) * 4];
    auto sample = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    p[0] = sample(c.R);
    p[1] = sample(c.G);
    p[2] = sample(c.B);
    p[3] = sample(alpha * 255);
  }

  // A tile with its top-left corner at x, y.
  void Tile(int x, int y, TColor base, std::string_view name, int number, bool grey) {
    constexpr double Radius = 6, Frame = 2;
    // Whether a point lies in the tile's rounded square shrunk by inset.
    auto inside = [](double px, double py, double inset) {
      // The centres of the corner circles stay put as the inset grows: inset 0 gives radius 6 and
      // centres at 6 and 35, inset 2 gives radius 4 and the same centres. The frame is therefore
      // equally thick around the corners.
      const double r = Radius - inset, lo = inset + r, hi = IconSize - inset - r;
      const double dx = std::max({0.0, lo - px, px - hi}), dy = std::max({0.0, lo - py, py - hi});
      return px >= inset && py >= inset && px <= IconSize - inset && py <= IconSize - inset &&
             dx * dx + dy * dy <= r * r;
    };
    // The tile is composed here before it reaches the sheet, so that text and background are
    // greyed together. Inside the frame the base colour runs from 1.3 times its brightness at the
    // top to about 0.7 at the bottom; the frame has 0.45.
    std::array<std::array<TColor, IconSize>, IconSize> color;
    for (int ty = 0; ty < IconSize; ++ty)
      for (int tx = 0; tx < IconSize; ++tx)
        color[ty][tx] =
            inside(tx + 0.5, ty + 0.5, Frame) ? Scaled(base, 1.3 - 0.6 * ty / IconSize) : Scaled(base, 0.45);
    auto text = [&](const std::string& line, int top, TColor ink) {
      // Centres the line without the gap after its last character: nine characters are 35 pixels
      // wide and start at 3, which leaves 3 on either side.
      int left = (IconSize - static_cast<int>(line.size()) * GlyphAdvance + 1) / 2;
      for (char c : line) {
        if (const TGlyph* glyph = FindGlyph(c))
          for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
              if (glyph->Rows[row][column] == '#') color[top + row][left + column] = ink;
        left += GlyphAdvance;
      }
    };
    const std::vector<std::string> lines = Label(name);
    // Three lines begin at rows 5, 11 and 17, each 5 pixels high with a gap of one. The last ends
    // at row 21, clear of the number at row 30.
    for (std::size_t i = 0; i < lines.size(); ++i) text(lines[i], 5 + 6 * static_cast<int>(i), {250, 250, 240});
    text(std::to_string(number), 30, {255, 225, 120});

    for (int ty = 0; ty < IconSize; ++ty) {
      for (int tx = 0; tx < IconSize; ++tx) {
        int covered = 0;  // of 4x4 samples, for soft corners
        // The sixteen points form a 4x4 grid within the pixel. A pixel with half of them inside
        // the corner gets alpha 0.5, and one in the middle of the tile gets 1.
        for (int s = 0; s < 16; ++s) covered += inside(tx + (s % 4 + 0.5) / 4, ty + (s / 4 + 0.5) / 4, 0);
        TColor c = color[ty][tx];
        if (grey) {
          // The weights give the brightness as the eye sees it, and the factor halves it, so the
          // copies are darker than the tiles they repeat.
          const double luma = 0.5 * (0.3 * c.R + 0.59 * c.G + 0.11 * c.B);
          c = {luma, luma, luma};
        }
        Set(x + tx, y + ty, c, covered / 16.0);
      }
    }
  }

  const std::vector<std::uint8_t>& Rgba() const { return FRgba; }

 private:
  std::vector<std::uint8_t> FRgba;
};

TColor FactionColor(TSheet faction) {
  switch (faction) {
    case TSheet::American: return {40, 80, 165};
    case TSheet::Arabian: return {160, 118, 35};
    case TSheet::Russian: return {160, 38, 38};
  }
  return {};
}

std::string_view TileName(int index) {
  // A sheet may have more tiles than the table has rows, so the index is tested before the table
  // is read.
  if (index >= static_cast<int>(IconTableSize)) return "SPARE";
  const std::string_view name = IconTable[static_cast<std::size_t>(index)].Name;
  return name.empty() ? "NO NAME" : name;
}

void WritePng(const std::filesystem::path& file, const std::vector<std::uint8_t>& rgba) {
  struct TFree {
    void operator()(spng_ctx* c) const { spng_ctx_free(c); }
  };
  const std::unique_ptr<spng_ctx, TFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  spng_ihdr ihdr{};
  ihdr.width = SheetWidth;
  ihdr.height = SheetHeight;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  // Each step runs only if the one before it succeeded, so result keeps the first error for the
  // message below. A context that could not be made counts as lack of memory.
  int result = ctx ? spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1) : SPNG_EMEM;
  if (result == SPNG_OK) result = spng_set_ihdr(ctx.get(), &ihdr);
  if (result == SPNG_OK)
    result = spng_encode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  std::size_t size = 0;
  // The encoder hands over a buffer that the caller has to release with free. The call also
  // updates size and result.
  const std::unique_ptr<void, decltype(&std::free)> png(
      result == SPNG_OK ? spng_get_png_buffer(ctx.get(), &size, &result) : nullptr, &std::free);
  if (!png) throw std::runtime_error(Utf8Of(file) + ": " + spng_strerror(result));
  // The file is opened only after encoding has succeeded, so an encoding error does not empty a
  // file that is already there.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(png.get()), static_cast<std::streamsize>(size));
  // Flushing first brings out errors that buffering would hide; a failed open or write also shows
  // in this one test.
  if (!out.flush()) throw std::runtime_error("Cannot write file " + Utf8Of(file));
}

}  // namespace

std::vector<std::uint8_t> DrawDemoSheet(TSheet faction) {
  TSheetCanvas sheet;
  const TColor base = FactionColor(faction);
  for (int band = 0; band < DemoBands; ++band) {
    const int top = band * IconSize;
    for (int column = 0; column < SheetColumns; ++column) {
      // Images are numbered down the first column and then down the second, which begins at
      // DemoBands.
      const int index = column * DemoBands + band;
      sheet.Tile(SheetCutLeft(column), top, base, TileName(index), index, false);
    }
    // The other cells of the grid, which the editor never cuts, hold grey
    // copies of the nearer cut tile.
    for (int cell : {0, 2, 3, 4, 5}) {
      // Cells 0, 2 and 3 are nearer to the cut tile at cell 1, cells 4 and 5 to the one at cell 6,
      // which belongs to the second column.
      const int index = (cell < 4 ? 0 : DemoBands) + band;
      sheet.Tile(cell * IconSize, top, base, TileName(index), index, true);
    }
  }
  return sheet.Rgba();
}

void WriteDemoGame(const std::filesystem::path& gameDir) {
  const TGameFolder game(gameDir);
  std::filesystem::create_directories(game.Interface());
  {
    // Binary mode keeps the "\r\n" as written on each system; text mode on Windows would turn it
    // into "\r\r\n".
    std::ofstream out(game.LayoutList(), std::ios::binary);
    for (const TLayoutLine& line : DemoLayout())
      out << line.Position << ' ' << line.Kind << ' ' << line.ImageIndex << ' ' << line.Name << "\r\n";
    if (!out.flush()) throw std::runtime_error("Cannot write file " + Utf8Of(game.LayoutList()));
  }
  for (const TSheet sheet : Sheets) {
    // The folder of each sheet is asked for from its own path, and creating one that exists is no
    // error.
    std::filesystem::create_directories(game.IconSheet(sheet).parent_path());
    WritePng(game.IconSheet(sheet), DrawDemoSheet(sheet));
  }
}
