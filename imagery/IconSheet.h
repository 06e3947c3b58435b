// Cutting the game's icon sheets into icon images. A sheet is read in bands
// 41 pixels high; each band gives two icons, taken from the sheet's 41-pixel
// cell columns 1 and 6 (pixels 41..81 and 246..286). Rows below the last
// whole band are never read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "DetailedError.h"
#include "FileHandle.h"
#include "IconImage.h"

class TIconCache;

constexpr int SheetColumns = 2;
// The first sheet pixel of a cut column.
constexpr int SheetCutLeft(int column) { return IconSize + 5 * IconSize * column; }
// The narrowest sheet that holds both cut columns: 287 pixels.
constexpr int MinSheetWidth = SheetCutLeft(SheetColumns - 1) + IconSize;
// The largest decoded sheet (8-bit RGBA) that is accepted.
constexpr std::uint64_t MaxSheetBytes = std::uint64_t{256} << 20;
// The most memory that the chunks a sheet carries besides its image (text,
// a colour profile and the like, unpacked) may take together. The decoder
// keeps them although the icons never need them.
constexpr std::size_t MaxSheetChunkBytes = std::size_t{64} << 20;

// The errors of reading a sheet. The text of each, which what() gives and
// the user sees, names the sheet's file:
enum class TImageErrorCode {
  CannotOpenFile,  // "Cannot open file <file>", the system's reason in the detail
  CannotDecode,    // "The icon sheet <file> cannot be read: <the decoder's words>"
  TooNarrow,       // "The icon sheet <file> is <width> pixels wide; it must be at least 287 ..."
  TooLarge,        // "The icon sheet <file> is too large: <width> x <height> pixels"
};

class EImageError : public EDetailedError {
 public:
  // words: the decoder's words, the width, or width and height as
  // "<width> x <height>".
  EImageError(TImageErrorCode code, const std::string& file, const std::string& words = {}, std::string detail = {});
  TImageErrorCode Code;
};

// A decoded sheet, as far as the icons need it: the pixels of its two cut
// columns in 8-bit RGBA. Each of the Bands * 41 rows holds the 41 pixels of
// column 0, then the 41 pixels of column 1.
struct TIconSheet {
  static constexpr std::size_t RowBytes = SheetColumns * IconSize * 4;

  int Width = 0;   // of the file
  int Height = 0;  // of the file
  int Bands = 0;   // Height div 41
  std::vector<std::uint8_t> Rgba;
};

// Decodes a sheet file. Sheets of any PNG colour type and bit depth are
// converted to 8-bit RGBA (alpha 255 where the sheet has none, tRNS applied);
// no gamma or colour conversion. Throws EImageError: "Cannot open file %s"
// with the full path, also when the path is not a regular file (a folder, a
// pipe: never waited on); or a message naming the file, with the decoder's
// own words for a broken PNG (chunks beyond MaxSheetChunkBytes included),
// for a sheet narrower than 287 pixels or larger than MaxSheetBytes decoded.
TIconSheet ReadIconSheet(const std::filesystem::path& file);
// The same, from a stream buffer at the file's start (a sheet held in memory
// too); name stands for the file in the messages. The buffer is read as far
// as the decoding needs.
TIconSheet ReadIconSheet(std::streambuf& file, const std::string& name);

// Opens the sheet file for reading: a regular file only. Throws EImageError
// "Cannot open file %s" with the full path, the system's reason in the
// detail.
TFileHandle OpenIconSheet(const std::filesystem::path& file);

// The sheet file's path as the messages name it: absolute, its links kept.
std::string SheetName(const std::filesystem::path& file);

// The number of icon images that the sheet file yields, 2 * (height div
// 41), from its PNG header alone: nothing of the image is decoded. Throws
// EImageError as ReadIconSheet does for a file that cannot be opened or
// whose header cannot be read.
int SheetImageCount(const std::filesystem::path& file);

// The icon at column 0..1 of band 0..Bands-1, its colour and alpha copied
// exactly. Other arguments throw std::out_of_range.
TIconImage CutIcon(const TIconSheet& sheet, int column, int band);

// All icons of the sheet, column by column: the icon of column c, band r at
// index c * Bands + r.
std::vector<TIconImage> CutIcons(const TIconSheet& sheet);

// Decodes a sheet and appends its icons column by column: the icon of column
// c, band r gets index Count() + c * Bands + r. On an error nothing of this
// sheet is appended.
void LoadIconSheet(const std::filesystem::path& file, TPngImageList& list);

// The three sheets "interface/SGUI/{Amer,Arab,Rus}/buttons.png" under appDir,
// in this order, into the three lists, each by LoadIconSheet or, with a
// cache, by its Load, which gives the same icons. An error ends the loading
// at once; the lists keep the images of the sheets loaded before it.
void LoadIconSheets(const std::filesystem::path& appDir, TPngImageList& amer, TPngImageList& arab, TPngImageList& rus,
                    TIconCache* cache = nullptr);
