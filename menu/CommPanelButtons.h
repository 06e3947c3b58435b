// The command-panel menu store: the page and button arrays, the menu file,
// the default menu built from the tables, and the single store's lifetime.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "CommRecords.h"
#include "Ident.h"

// The errors of the menu store. The text of each, which what() gives and
// the user sees:
constexpr int MenuStreamReadError = 1;   // "Stream read error": a short read
constexpr int MenuStreamWriteError = 2;  // "Stream write error": a short write
constexpr int MenuRangeCheckError = 3;   // "Range check error": a bad count or cell value
constexpr int MenuOutOfMemory = 4;       // "Out of memory": records that cannot be allocated
constexpr int MenuCannotOpenFile = 5;    // "Cannot open file <file>"
constexpr int MenuCannotCreateFile = 6;  // "Cannot create file <file>"
constexpr int MenuNoProgramFolder = 7;   // "Cannot find the program's folder"

class EMenuError : public std::runtime_error {
 public:
  // file is named by the errors of a file only.
  explicit EMenuError(int code, const std::filesystem::path& file = {});
  int ErrorCode;
};

// The allocator of the record arrays. Records that an array grows by
// without a value are left as the memory holds them, so that a load can read
// straight into memory that nothing has written yet: whoever grows an array
// fills its new records.
template <class T>
struct TRecordAllocator : std::allocator<T> {
  TRecordAllocator() = default;
  template <class U>
  TRecordAllocator(const TRecordAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <class T>
using TRecords = std::vector<T, TRecordAllocator<T>>;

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

  // Loads the menu file at path when a regular file is there
  // ("Cannot open file <path>" when it cannot be opened, then the errors of
  // LoadFromStream); otherwise builds the default menu from the
  // "Buttons.txt" in the same folder. Nothing is written.
  void LoadFromFile(const std::filesystem::path& path);
  // Replaces the file at path with the menu file body, atomically: the body
  // goes to a new file in the same folder, is flushed to disk, and is renamed
  // over path; the folder is then flushed too. A save that fails leaves the
  // previous file exactly as it was and removes the new one. "Cannot create
  // file <path>" when the file cannot be created or replaced (a folder at
  // path included, which is left alone); "Stream write error" when the body
  // cannot be written or flushed in full.
  void SaveToFile(const std::filesystem::path& path) const;

  // Puts a button number into a slot of a page's cell, as an edit does:
  // "Range check error" when it does not fit the cell's signed 16 bits,
  // and the cell keeps its value. The indexes are not checked.
  static void SetCell(TCommPage& page, int variant, int cell, int slot, int button);

  // 0-based access, not range-checked: keep i below the count.
  TCommPage& Pages(int i) { return FPages[static_cast<std::size_t>(i)]; }
  const TCommPage& Pages(int i) const { return FPages[static_cast<std::size_t>(i)]; }
  TCommButton& Buttons(int i) { return FButtons[static_cast<std::size_t>(i)]; }
  const TCommButton& Buttons(int i) const { return FButtons[static_cast<std::size_t>(i)]; }

  // Replaces both arrays with records made elsewhere (the menu's text form),
  // taken as they are.
  void Assign(TRecords<TCommPage> pages, TRecords<TCommButton> buttons) {
    FPages = std::move(pages);
    FButtons = std::move(buttons);
  }

  int PageCount() const { return static_cast<int>(FPages.size()); }
  int ButtonCount() const { return static_cast<int>(FButtons.size()); }

 private:
  TRecords<TCommPage> FPages;
  TRecords<TCommButton> FButtons;
};

// The 1-based position of the icon row or page row with this id, 0 when no
// row has it.
std::int32_t IconIndexById(std::uint8_t Id);
std::int32_t PageIndexById(std::uint8_t Id);

// ---------------------------------------------------------------------------
// The store's lifetime.

inline constexpr char MenuFileName[] = "CommButtons.dat";
inline constexpr char LayoutFileName[] = "Buttons.txt";

// The single store: null before InitCommButtons and after DoneCommButtons,
// which owns and releases it.
extern TCommButtonMenu* CommButtonMenu;
// <application folder>/interface, without a trailing separator; set by
// InitCommButtons and kept until the program ends. The menu file is
// InterfaceDir / MenuFileName, the layout list InterfaceDir / LayoutFileName.
extern std::filesystem::path InterfaceDir;

// The folder of the running executable, which was started as argv0: its
// path (ExecutablePath: /proc/self/exe, else argv0) cut before the last
// separator. Never the current directory. Empty when it cannot be found,
// which InitCommButtons reports.
std::filesystem::path ExecutableDir(const char* argv0);

// Sets InterfaceDir to appDir / "interface", creates the store (releasing
// one that a previous call left) and loads it with LoadFromFile. Errors go on
// to the caller; the store exists even then (empty or partly read), and the
// save at exit is then skipped. An empty appDir (the program's folder was not
// found) fails with "Cannot find the program's folder" and creates no store.
void InitCommButtons(const std::filesystem::path& appDir);
// The shutdown step. When the store was loaded or built without error:
// creates InterfaceDir with its parents (a failure shows only as the save's
// failure) and saves the store to InterfaceDir / MenuFileName. Then releases
// the store, also when the save failed, and only after that lets the save's
// EMenuError go on to the caller. Does nothing when there is no store.
void DoneCommButtons();
// Releases the store without saving it: for a start-up that was stopped
// before it completed.
void DiscardCommButtons();
