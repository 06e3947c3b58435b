// The command-panel menu store: the page and button arrays, the menu file,
// the default menu built from the tables, and the single store's lifetime.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CommButtonMenu.h"
#include "IdLookups.h"
#include "MenuJournal.h"

// ---------------------------------------------------------------------------
// The store's lifetime.

// The single store: null before InitCommButtons and after DoneCommButtons,
// which owns and releases it.
extern TCommButtonMenu* CommButtonMenu;
// <application folder>/interface, without a trailing separator; set by
// InitCommButtons and kept until the program ends. The menu file is
// InterfaceDir / MenuFileName, the layout list InterfaceDir / LayoutFileName.
extern std::filesystem::path InterfaceDir;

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
