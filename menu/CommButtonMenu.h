// The command-panel menu store: the page and button arrays and the menu
// file they are read from and written to. The one document of the editor;
// everything else holds references into its arrays only for a moment.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <limits>
#include <string_view>
#include <utility>

#include "CommRecords.h"
#include "FileFingerprint.h"
#include "GameFolder.h"
#include "Ident.h"
#include "MenuError.h"
#include "RecordAllocator.h"

class TCommButtonMenu {
 public:
  TCommButtonMenu() = default;
  virtual ~TCommButtonMenu() = default;

  // Replaces both arrays with the menu file body read from the stream. A
  // short stream fails with "Stream read error" and leaves the records that
  // were complete; a bad count fails with "Range check error".
  void LoadFromStream(std::istream& stream);
  // Writes the menu file body; a short write fails with "Stream write error".
  void SaveToStream(std::ostream& stream) const;

  // Fills the store with the default menu: 239 buttons from the
  // icon rows and 68 pages from the page rows, in table order, after
  // LoadButtonLayout(layoutFile). Both arrays are emptied first; an error of
  // the layout list leaves them empty and goes on to the caller.
  void BuildDefault(const std::filesystem::path& layoutFile);
  // Writes the button number of each icon of the set into variant 0 of the
  // page's cells, at the place the layout list gave the icon, in ascending
  // id order. An icon placed outside the 3x3 grid (a layout line with a
  // position outside 1..9) is skipped: nothing is written for it.
  static void PlaceIcons(TCommPage& page, const TIconSet& icons);

  // Loads the menu file at path when a regular file is there, and returns
  // the fingerprint of what it read, taken as it reads (with the file's
  // stamp) ("Cannot open file <path>" when it
  // cannot be opened, then the errors of LoadFromStream). When nothing is
  // there, or something that is no file (a folder, a pipe), builds the
  // default menu from the "Buttons.txt" in the same folder and returns the
  // fingerprint of no file. Anything else at the path that cannot be read
  // (a link to a drive not mounted, a folder the user cannot enter) is
  // "Cannot open file <path>". Nothing is written.
  TFileFingerprint LoadFromFile(const std::filesystem::path& path);
  // Replaces the file at path with the menu file body through TSaveFile:
  // atomically, into a new file in the same folder flushed to disk and
  // renamed over path, keeping the old file's permission bits and owner, and
  // saving through a symbolic link. A save that fails leaves the previous
  // file exactly as it was and removes the new one. "Cannot create file
  // <path>" when the file cannot be created or replaced (a folder at path
  // included, which is left alone, and a file the user may not write);
  // "Stream write error" when the body cannot be written or flushed in full.
  // Returns the fingerprint of what it wrote, taken as it writes, with the
  // stamp of the file in path's place. beforeReplace is called with that
  // fingerprint once the new file is on the disk, before it takes the old
  // one's place (TSaveFile::Commit).
  TFileFingerprint SaveToFile(const std::filesystem::path& path,
                              const std::function<void(const TFileFingerprint&)>& beforeReplace = {}) const;

  // Puts a button number into a slot of a page's cell, as an edit does:
  // "Range check error" when it does not fit the cell's signed 16 bits,
  // and the cell keeps its value. The indexes are not checked.
  static void SetCell(TCommPage& page, int variant, int cell, int slot, int button);

  // 0-based access, not range-checked: keep i below the count.
  TCommPage& Pages(int i) { return FPages[static_cast<std::size_t>(i)]; }
  const TCommPage& Pages(int i) const { return FPages[static_cast<std::size_t>(i)]; }
  TCommButton& Buttons(int i) { return FButtons[static_cast<std::size_t>(i)]; }
  const TCommButton& Buttons(int i) const { return FButtons[static_cast<std::size_t>(i)]; }

  // The page that "New page" appends: the name, no parent, empty cells, and
  // the Id one above the highest of the pages ("Range check error" when that
  // is the highest an Id holds).
  TCommPage NewPage(std::string_view name) const;
  // A record added after the last one, or the last one taken away again:
  // the numbers of the others stay. "Out of memory" when the array cannot
  // grow; the caller keeps the counts within MaxCount.
  void Append(const TCommPage& page);
  void Append(const TCommButton& button);
  void RemoveLastPage() { FPages.pop_back(); }
  void RemoveLastButton() { FButtons.pop_back(); }

  // The most records of a kind that a menu file holds: their bytes fit a
  // signed 32-bit size, the limit the file format was made with.
  template <class T>
  static constexpr std::int32_t MaxCount = std::numeric_limits<std::int32_t>::max() /
                                           static_cast<std::int32_t>(sizeof(T));

  // Replaces both arrays with records made elsewhere (the menu's text form),
  // taken as they are.
  void Assign(TRecords<TCommPage> pages, TRecords<TCommButton> buttons) {
    FPages = std::move(pages);
    FButtons = std::move(buttons);
  }

  int PageCount() const { return static_cast<int>(FPages.size()); }
  int ButtonCount() const { return static_cast<int>(FButtons.size()); }

 private:
  // Both arrays emptied, their memory given back.
  void Clear();

  TRecords<TCommPage> FPages;
  TRecords<TCommButton> FButtons;
};
