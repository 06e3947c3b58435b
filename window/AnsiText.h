#pragma once

#include <QString>
#include <string>
#include <string_view>

// The 8-bit names of the menu file as text. They are taken as Windows-1252,
// the code page the game's menus are written in.
QString AnsiToQString(std::string_view text);

// A name the user typed, as the 8-bit text of a record's name: each
// character the Windows-1252 byte that shows as it (AnsiToQString; the five
// bytes the code page leaves undefined are typed by none), at most 50 bytes
// (TShortString).
struct TAnsiName {
  std::string Bytes;
  // Why the text cannot be a name, in words, to follow a colon; empty when
  // it can.
  QString Refusal;
};
TAnsiName AnsiName(const QString& text);
