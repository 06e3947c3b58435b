#pragma once

#include <QString>
#include <string_view>

// The 8-bit names of the menu file as text. They are taken as Windows-1252,
// the code page the game's menus are written in.
QString AnsiToQString(std::string_view text);
