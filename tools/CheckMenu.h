#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "CommPanelButtons.h"

// An icon sheet of the game and the number of images it yields.
struct TSheetImages {
  std::string Name;
  int Count;
};

// Writes a line for each reference or value of the menu that the editor and
// the game rely on but that a menu file can break: a cell value outside
// 0..button count, a Parent or NextPage outside 0..page count, a short
// string's length byte above 50, and, for each given sheet, an ImageIndex
// past the sheet's images. Each line names the page, variant, cell and slot,
// or the button and field. Returns the number of lines.
std::size_t CheckMenu(const TCommButtonMenu& menu, const std::vector<TSheetImages>& sheets, std::ostream& out);
