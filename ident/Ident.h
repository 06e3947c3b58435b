// The built-in vocabulary of the command panel: 239 command icons and 68 menu
// pages, the lookup of an icon by name, and the reader of the game's layout
// list that says where each icon sits on a page.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "DetailedError.h"

// The command panel's grid of cells: 3 columns, 3 rows.
constexpr int GridColumns = 3;

// What a line of the layout list says of an icon's width: the whole cell,
// its left half or its right half. A kind that is none of these counts as a
// left half.
enum class TLayoutKind : std::int32_t { WholeCell = 0, LeftHalf = 1, RightHalf = 2 };

// A set of icon ids 0..239 as 30 bytes: bit id mod 8 of byte id div 8.
struct TIconSet {
  static constexpr int Capacity = 240;  // ids 0..239

  std::array<std::uint8_t, Capacity / 8> Bits{};

  constexpr TIconSet() = default;
  constexpr TIconSet(std::initializer_list<std::uint8_t> ids) {
    for (std::uint8_t id : ids) Bits[id / 8] |= static_cast<std::uint8_t>(1u << (id % 8));
  }
  constexpr bool Contains(int id) const {
    return id >= 0 && id < Capacity && (Bits[static_cast<std::size_t>(id / 8)] >> (id % 8) & 1) != 0;
  }
  constexpr TIconSet operator|(const TIconSet& other) const {
    TIconSet result = *this;
    for (std::size_t i = 0; i < Bits.size(); ++i) result.Bits[i] |= other.Bits[i];
    return result;
  }
};

struct TIconState {
  bool Defined = false;  // set when the layout list names the icon
  std::u16string StateText;
  std::int32_t StateValue = 0;
};

struct TIconEntry {
  static constexpr int LastId = 238;  // the ids are 0..238

  // The placement values the layout list gives.
  static constexpr std::int32_t RightHalfColumn = 18;  // added to the Col of a right-half button
  static constexpr std::int32_t FullWidth = 36;        // a whole-cell button's Width
  static constexpr std::int32_t HalfWidth = 18;        // a half button's Width, left or right
  static constexpr std::int32_t PlacedHeight = 36;     // every placed button's Height

  std::uint8_t Id;
  std::int32_t Tech;  // research number 1..72, 0 on other icons
  std::string_view Name;
  TIconState State;
  // Placement from the layout list: Col 0..2 for a whole or left-half
  // button, RightHalfColumn + 0..2 for a right-half one.
  std::int32_t Col;
  std::int32_t Row;
  std::int32_t Width;
  std::int32_t Height;
  std::uint8_t NextPageId;  // page the icon opens, 0 = none
  std::int32_t Param1;
  std::int32_t Param2;
  std::int32_t ImageIndex;
};

struct TPageEntry {
  std::uint8_t Id;
  std::string_view Name;
  std::uint8_t ParentId;  // 0 or RootPageId mean no parent
  TIconSet Icons;
  TIconSet ExtraIcons;
  std::uint8_t Tag1;
  std::uint8_t Tag2;
};

constexpr std::size_t IconTableSize = 239;
constexpr std::size_t PageTableSize = 68;
constexpr std::uint8_t RootPageId = 69;

// Program-wide; only the layout list reader writes the placement fields.
extern std::array<TIconEntry, IconTableSize> IconTable;
extern const std::array<TPageEntry, PageTableSize> PageTable;

// The 0-based row of the first icon whose name equals Name, ignoring the case
// of ASCII letters only; -1 when there is none.
std::int32_t FindIconByName(std::string_view Name);

// ---------------------------------------------------------------------------
// The layout list "Buttons.txt".

// An input/output error of the layout list reader. what() is the text of its
// ErrorCode: "File not found" (2), "Invalid filename" (3), "File access
// denied" (5), "Invalid numeric input" (106), and "I/O error <code>" for any
// other code.
// The detail under the text, when there is one, says which file and why.
class EInOutError : public EDetailedError {
 public:
  explicit EInOutError(int code, std::string detail = {});
  int ErrorCode;
};

constexpr int InOutFileNotFound = 2;           // the file does not exist
constexpr int InOutPathNotFound = 3;           // its folder does not exist
constexpr int InOutTooManyOpenFiles = 4;       // no file handle left
constexpr int InOutAccessDenied = 5;           // access refused, or not a regular file
constexpr int InOutNotEnoughMemory = 8;        // the system had no memory to open it
constexpr int InOutReadFault = 100;            // a read failed, or any other failure
constexpr int InOutInvalidNumericInput = 106;  // a number does not convert

// False at start; LoadButtonLayout sets it before it opens the file, and
// nothing resets it, so the list is read at most once per run.
extern bool LayoutLoaded;

// The value of a hexadecimal digit, either case; -1 for any other
// character. The layout list's numbers and the menu's text form read them.
int HexDigitValue(char c);

// The once-per-run reader: returns at once when LayoutLoaded is true, else
// sets it and reads the file (the program passes <exe folder>/interface/
// Buttons.txt). Errors are EInOutError; lines applied before an error stay
// applied. The file is closed when reading stops, on error too.
void LoadButtonLayout(const std::filesystem::path& layoutFile);

// The reader itself, without the once-flag: applies every line of the list
// into IconTable as it is read, and throws EInOutError on the first line that
// does not read ("Invalid numeric input") or when the stream's buffer throws
// std::ios_base::failure (code 100). It streams the input byte by byte
// through in.rdbuf() and keeps at most a few dozen bytes of it, so its memory
// does not grow with the input. A Ctrl-Z byte ends the input and is not
// consumed. For tests and fuzz targets, as is the overload on bytes in memory.
void ReadButtonLayout(std::istream& in);
void ReadButtonLayout(std::string_view bytes);

// Puts the placement fields of every icon row (Col, Row, Width, Height,
// ImageIndex, State.Defined) back to their start values. LayoutLoaded is left
// alone. The program never calls it; tests and fuzz targets do.
void ClearButtonLayout();
