#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "CommPanelButtons.h"

struct TMenuTextField;

// Writes a menu as UTF-8 text for version control: a line for each field of
// a record and for each cell of each variant, so that a diff shows an edit as
// the lines it touched, and every byte of the records can be read back
// (TMenuTextReader). The text is formatted into one buffer and handed to the
// stream in large pieces.
//
//   tavrin-menu 1
//   pages 68
//   buttons 239
//
//   page 1
//     Id 69
//     Parent 0
//     Name "Root"
//     Nature 0: 12 "Move" | 0        (a line per variant and cell: the two
//     ...                             slots' button numbers, each non-zero
//                                     one with its button's name)
//   button 1
//     Name "Move"
//     ImageIndex 0
//     ...
//
// Names are Windows-1252 shown as UTF-8 between double quotes. A byte that
// would not show plainly (control bytes, the five bytes the code page leaves
// undefined, the no-break space and the soft hyphen) is written \xHH, the
// quote and the backslash \" and \\. A short string's bytes after its text
// follow as " tail HEX" up to the last that is not zero; a length byte above
// 50 follows the 50 bytes as " length N".
class TMenuTextWriter {
 public:
  explicit TMenuTextWriter(std::ostream& out);
  ~TMenuTextWriter();

  // Writes the whole menu and flushes the stream; "Stream write error" when
  // the stream fails.
  void Write(const TCommButtonMenu& menu);

  // The bytes as a string of the text form, quotes included.
  static std::string Quoted(std::string_view bytes);

 private:
  void Room();
  void Flush();
  void Put(std::string_view text);
  void Put(char c) { *FPos++ = c; }
  void PutNumber(std::int64_t value);
  void PutQuoted(std::string_view bytes);
  void PutField(const TMenuTextField& field, const void* record);
  void PutSlot(const TCommButtonMenu& menu, std::int16_t value);

  std::ostream& FOut;
  std::unique_ptr<char[]> FBuffer;
  char* FPos;
  char* FLimit;  // a line begins only before this: the longest line and its line end fit after it
};
