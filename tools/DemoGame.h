// A demo game folder of our own: the layout list "Buttons.txt" and the three
// icon sheets, all made here, so the editor can be run and measured without
// the game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "GameFolder.h"

// Bands per demo sheet: 2 * 150 = 300 icons, as many as a real sheet holds.
constexpr int DemoBands = 150;

// One line of the layout list: cell 1..9, kind (0 whole cell, 1 left half,
// 2 right half), image index and icon name.
struct TLayoutLine {
  int Position;
  int Kind;
  int ImageIndex;
  std::string_view Name;
};

// A line for every named icon of the icon table (a name that two rows share
// once: the first row is the one a name finds). Icons that share a page get
// different slots wherever the page has room for all of them, a whole-cell
// button keeping its cell to itself. Icon row r uses image index r.
std::vector<TLayoutLine> DemoLayout();

// A sheet of DemoBands bands, 287 pixels wide, 8-bit RGBA, top row first.
// Image index i (cut column i / DemoBands, band i % DemoBands) is a framed
// tile in the faction's colour with transparent rounded corners, the name of
// icon row i in a small pixel font and the number i; the cells the editor
// does not cut hold grey copies.
std::vector<std::uint8_t> DrawDemoSheet(TSheet faction);

// Writes interface/Buttons.txt and interface/SGUI/{Amer,Arab,Rus}/buttons.png
// under gameDir, making the folders. Throws std::runtime_error on failure.
void WriteDemoGame(const std::filesystem::path& gameDir);
