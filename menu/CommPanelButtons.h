// The command-panel menu store: the page and button arrays, the menu file,
// the default menu built from the tables, and the single store's lifetime.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CommRecords.h"
#include "FileFingerprint.h"
#include "Ident.h"
#include "MenuJournal.h"

// The errors of the menu store. The text of each, which what() gives and
// the user sees:
constexpr int MenuStreamReadError = 1;     // "Stream read error": a short read
constexpr int MenuStreamWriteError = 2;    // "Stream write error": a short write
constexpr int MenuRangeCheckError = 3;     // "Range check error": a bad count or cell value
constexpr int MenuOutOfMemory = 4;         // "Out of memory": records that cannot be allocated
constexpr int MenuCannotOpenFile = 5;      // "Cannot open file <file>"
constexpr int MenuCannotCreateFile = 6;    // "Cannot create file <file>"
constexpr int MenuNoProgramFolder = 7;     // "Cannot find the program's folder"
constexpr int MenuCannotWriteJournal = 8;  // "Cannot write the recovery journal <file>"
constexpr int MenuChangedOnDisk = 9;       // "The menu file <file> was changed by another program"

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

  // Loads the menu file at path when a regular file is there, and returns
  // the fingerprint of what it read ("Cannot open file <path>" when it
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
  void SaveToFile(const std::filesystem::path& path) const;
  // The fingerprint of the menu file that SaveToStream would write.
  TFileFingerprint Fingerprint() const;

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

// The folder of the running executable, which was started as argv0: the
// folder that the path it was started as (StartedPath) lies in, when that
// path leads to the running program's file, so that a symbolic link to the
// program in a game folder opens that folder; otherwise the folder of the
// program's file (ExecutablePath: /proc/self/exe, else argv0). Never the
// current directory, unless the program was started from there. Empty when
// it cannot be found, which InitCommButtons reports.
std::filesystem::path ExecutableDir(const char* argv0);

// Sets InterfaceDir to appDir / "interface", creates the store (releasing
// one that a previous call left) and loads it with LoadFromFile. Before the
// load it takes the lock of the menu file (TFileLock); when another editor
// holds it, the run is read-only. Errors go on to the caller; the store
// exists even then (empty or partly read), and the run is then read-only as
// well, its save skipped. An empty appDir (the program's folder was not
// found) fails with "Cannot find the program's folder" and creates no store.
void InitCommButtons(const std::filesystem::path& appDir);

// Whether this run may change nothing: another editor holds the menu file,
// or the store did not load. Nothing is then edited, journalled or saved.
bool MenuReadOnly();
// The process id of the editor that holds the menu file, 0 when no other
// does or its id is not known.
long MenuLockHolder();

// Every edit of a cell, in the store and in the recovery journal, whose
// record is written before this returns. Nothing in a read-only run. "Range
// check error" for an edit outside the store; "Cannot write the recovery
// journal <file>" when its record cannot be written (the cell is set all the
// same, and the journal is not tried again until the next save).
void EditCell(const TCellEdit& edit);
// Whether the store holds edits that no save has written yet.
bool MenuEdited();
// The store holds again what the menu file held when it was last read or
// written, every edit since having been undone: nothing is unsaved, and
// the journal of those edits goes.
void MenuEditsUndone();
// Flushes the journal's records to the disk; called a moment after edits.
void SyncJournal();

// Unsaved edits that the journal of an earlier run left for this menu file.
struct TRecoveredEdits {
  std::filesystem::path Journal;
  std::vector<TCellEdit> Edits;  // those that fit the store, in order
  std::size_t ValidBytes = 0;    // the journal's sound part
  // The menu file is still the one the journal began from: the edits can be
  // replayed into the store. Otherwise they are offered as a copy.
  bool SameFile = false;
};
// The edits that a journal left, when the store loaded, the run is not
// read-only and a journal of this menu file holds any; a journal of another
// file, or one without a sound header, is passed over.
std::optional<TRecoveredEdits> FindRecoveredEdits();
// Replays the edits into the store; the journal goes on from there, and the
// edits reach the menu file at the next save. "Cannot write the recovery
// journal <file>" when the journal cannot go on: the edits are in the store
// all the same, and no new journal is started.
void RestoreEdits(const TRecoveredEdits& edits);
// Writes the store with the edits applied to a new file beside the menu file
// and returns its path; the store stays as it is. Then removes the journal.
std::filesystem::path SaveRecoveredEditsAsCopy(const TRecoveredEdits& edits);
// Removes the journal: its edits are lost.
void DiscardRecoveredEdits(const TRecoveredEdits& edits);

// Who decides when the save cannot simply go ahead. These answers are those
// of a run where nobody can be asked (ended by a signal, or by the loss of
// its display): both menus are kept and the run's goes to a copy.
class TSaveChoices {
 public:
  enum class TOnChange { Overwrite, SaveMineAsCopy, DiscardMine };
  struct TFailure {
    std::string Error;             // why the save failed
    std::filesystem::path Target;  // what it tried to write
    bool Edited = false;           // whether the run has unsaved edits
  };
  enum class TAction { Retry, SaveCopy, Discard, Stop };
  struct TOnFailure {
    TAction Action = TAction::Stop;
    std::filesystem::path Copy;  // for SaveCopy
  };

  virtual ~TSaveChoices() = default;
  // The menu file changed on disk since it was read, and the run has edits:
  // the run's menu goes to a copy beside it.
  virtual TOnChange MenuChangedOnDisk(const std::filesystem::path& menuFile);
  // A save failed: with edits, the run's menu goes to a recovery file in the
  // user's state folder once; otherwise, or when that fails too, the run
  // stops trying and keeps its journal. Discard loses the edits.
  virtual TOnFailure SaveFailed(const TFailure& failure);

 private:
  bool FRecoveryTried = false;
};

// What became of the run's menu at a save.
struct TSaveOutcome {
  enum class TKind {
    Saved,      // written to the menu file
    NotSaved,   // a read-only run, or no store
    LeftAlone,  // the menu file changed on disk and the run had no edits
    Copied,     // the run's menu went to Copy instead
    Discarded,  // the edits were given up, as the choices said
    Failed,     // nothing could be written; the journal keeps the edits
  };
  TKind Kind = TKind::NotSaved;
  // Why the menu file does not hold the run's menu, when it should: the
  // save's error, or "The menu file <file> was changed by another program".
  std::string Error;
  std::filesystem::path Copy;
};

// The one save, at exit and whenever the user saves: nothing in a read-only
// run. When the menu file on disk is not the one that was read (its content
// compared), a run without edits leaves it alone and a run with edits asks
// the choices. Otherwise InterfaceDir is created with its parents (a
// failure shows only as the save's failure) and the store saved to
// InterfaceDir / MenuFileName; a failure asks the choices again, which may
// retry, name a copy, discard or stop. A save that wrote the run's menu, or
// a discard, removes the journal. The store stays.
TSaveOutcome SaveCommButtons(TSaveChoices& choices);
// The shutdown step: SaveCommButtons, then the store, its journal and its
// lock are released. Does nothing when there is no store. Without choices,
// as where nobody can be asked.
TSaveOutcome DoneCommButtons(TSaveChoices& choices);
TSaveOutcome DoneCommButtons();
// Releases the store without saving it: for a start-up that was stopped
// before it completed.
void DiscardCommButtons();
