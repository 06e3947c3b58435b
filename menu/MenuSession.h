// One game folder's menu and everything that goes with it for a run: the
// folder, the store, the lock that keeps a second editor to reading, the
// fingerprint of the menu file as last read or written, the unsaved edits
// with their recovery journal, and the undo history. The program holds one
// session at a time (CommPanelButtons.h); a test or a tool makes its own.
//
// A session is started on a game folder, edited, saved as often as the user
// likes, and released; it can then be started again on another folder.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CellHistory.h"
#include "CommButtonMenu.h"
#include "FileFingerprint.h"
#include "MenuJournal.h"
#include "SaveChoices.h"

class TMenuLock;

// Unsaved edits that the journal of an earlier run left for the menu file.
struct TRecoveredEdits {
  std::filesystem::path Journal;
  // Those that fit the store, in order: each record edit comes after its
  // EditsBefore cell edits, and the cell edits and the record edits fit the
  // store as the ones before them leave it.
  std::vector<TCellEdit> Edits;
  std::vector<TJournalRecordEdit> Records;
  std::size_t ValidBytes = 0;  // the journal's sound part
  // The menu file is still the one the journal began from: the edits can be
  // replayed into the store. Otherwise they are offered as a copy.
  bool SameFile = false;
};

class TMenuSession {
 public:
  // A session of its own.
  TMenuSession();
  // The program's session, which keeps up to date the names by which the
  // rest of the program reaches its store (null outside its life) and its
  // interface folder.
  TMenuSession(TCommButtonMenu*& storeName, std::filesystem::path& folderName);
  TMenuSession(const TMenuSession&) = delete;
  TMenuSession& operator=(const TMenuSession&) = delete;
  // Released, without a save.
  ~TMenuSession();

  // The start-up on the game folder appDir, after releasing what the session
  // held: the interface folder appDir / "interface", the layout list's
  // placements back at their start, the lock of the menu file, then the
  // store, loaded with LoadFromFile. When another editor holds the lock the
  // run is read-only. Errors go on to the caller; the store exists even then
  // (empty or partly read), and the run is then read-only as well, its save
  // skipped. An empty appDir (the program's folder was not found) fails with
  // "Cannot find the program's folder" and makes no store.
  void Start(const std::filesystem::path& appDir);
  // Lets the store and all that goes with it go, without a save. A journal
  // still open keeps unsaved edits on disk.
  void Release();

  TCommButtonMenu* Menu() const { return FMenu.get(); }
  const std::filesystem::path& InterfaceDir() const { return FInterfaceDir; }
  std::filesystem::path MenuFile() const { return FInterfaceDir / MenuFileName; }

  // Whether this run may change nothing: another editor holds the menu file,
  // or the store did not load. Nothing is then edited, journalled or saved.
  bool ReadOnly() const;
  // The process id of the editor that holds the menu file, 0 when no other
  // does or its id is not known.
  long LockHolder() const;
  // Whether nothing keeps a second editor out: neither lock could be had.
  bool Unguarded() const;
  // Whether the store holds edits that no save has written yet.
  bool Edited() const { return FEdited; }

  // The user's edits, each one step of the undo history: a button number put
  // into a slot, as a mouse release or a drop does; both slots of a cell
  // emptied. An edit that cannot change the store (a read-only run) makes no
  // step; one outside the store raises "Range check error".
  void Assign(const TCellEdit& edit);
  void ClearCell(int page, int variant, int cell);
  // Several slots set as one step that undo and redo take whole, in order
  // (a default cell or page restored); nothing when the list is empty. Each
  // is checked before any is set.
  void Assign(const std::vector<TCellEdit>& edits);
  // The last step undone, or the next redone; nothing where there is none.
  void Undo();
  void Redo();
  bool CanUndo() const { return FHistory.CanUndo(); }
  bool CanRedo() const { return FHistory.CanRedo(); }
  // A record's edit, one step of the undo history: a page or a button set
  // whole (a field of it changed), or appended. One that leaves the store as
  // it is makes no step; one that does not fit the store raises "Range check
  // error", and an append that finds no memory "Out of memory", and neither
  // makes a step.
  void Assign(const TRecordEdit& edit);
  // Told of every change of a cell (an edit, an undo, a redo), after it is
  // made, and of the page a step undone or redone is about to change.
  std::function<void(const TCellEdit& edit)> CellChanged;
  std::function<void(int page)> ShowPage;
  // Told of every change of a record, after it is made, with the edit that
  // takes it back (whose record is the one before), and of the page or
  // button that a record edit undone or redone has changed (not of one it
  // has taken away).
  std::function<void(const TRecordEdit& edit, const TRecordEdit& undo)> RecordChanged;
  std::function<void(int button)> ShowButton;

  // Every change of a cell, in the store and in the recovery journal, whose
  // record is written before this returns. Nothing in a read-only run.
  // "Range check error" for an edit outside the store; "Cannot write the
  // recovery journal <file>" when its record cannot be written (the cell is
  // set all the same, and the journal is not tried again until the next
  // save).
  void EditCell(const TCellEdit& edit);
  // Every change of a record, as EditCell for a cell.
  void EditRecord(const TRecordEdit& edit);
  // Flushes the journal's records to the disk; called a moment after edits.
  void SyncJournal();

  // The edits that a journal left, when the store loaded, the run is not
  // read-only and a journal of this menu file holds any; a journal of another
  // file, or one without a sound header, is passed over.
  std::optional<TRecoveredEdits> FindRecoveredEdits();
  // Replays the edits into the store; the journal goes on from there, and the
  // edits reach the menu file at the next save. "Cannot write the recovery
  // journal <file>" when the journal cannot go on: the edits are in the store
  // all the same, and no new journal is started.
  void RestoreEdits(const TRecoveredEdits& edits);
  // Writes the store with the edits applied to a new file beside the menu
  // file and returns its path; the store stays as it is. Then removes the
  // journal.
  std::filesystem::path SaveRecoveredEditsAsCopy(const TRecoveredEdits& edits);
  // Removes the journal: its edits are lost.
  void DiscardRecoveredEdits(const TRecoveredEdits& edits);
  // After the offer of a journal's edits at start: restored edits are
  // unsaved, and no step undoes them.
  void FollowStore() { FHistory.FollowStore(FEdited); }

  // The one save, at exit and whenever the user saves: nothing in a read-only
  // run. When the menu file on disk is not the one that was last read or
  // written (its content compared), or another editor may have taken it
  // meanwhile (a lock of this run's was removed or replaced), a run without
  // edits leaves it alone and a run with edits asks the choices. A menu file
  // that is gone has nothing to keep: it is written again. Otherwise the
  // interface folder is created with its parents (a failure shows only as
  // the save's failure) and the store saved to the menu file, the journal
  // marked just before the new file takes the old one's place; a failure
  // (the file cannot be examined or written) asks the choices, which may
  // retry, name a copy, discard or stop. A save that wrote the run's menu,
  // or a discard, removes the journal. The store stays.
  TSaveOutcome Save(TSaveChoices& choices);
  // The save that ends the session: when it leaves the menu file alone or
  // fails, and an earlier save put the run's menu in a copy instead of the
  // menu file, the outcome names that copy (and its reason, when it has
  // none of its own): the menu file does not hold the run's menu.
  TSaveOutcome SaveAtEnd(TSaveChoices& choices);
  // The session's end: SaveAtEnd, then Release. Nothing without a store.
  TSaveOutcome Done(TSaveChoices& choices);

 private:
  // The store and its folder published under the program's names.
  void Publish();
  // The run's edits are written or given up: no journal keeps them any
  // longer.
  void ForgetEdits();
  // The store holds again what the menu file held when last read or written.
  void EditsUndone();
  TCellHistory::TStep Step(int page, int variant, int cell, unsigned slotMask,
                           const TCellHistory::TValues& after) const;
  // The steps, done, as one step of the history.
  void Push(std::vector<TCellHistory::TStep> steps);
  // The slots of each step's cell get its values (After, or Before when
  // undone), and a record edit's step makes its edit; every slot is set
  // also after an error, the first of which is raised at the end. An undo
  // or a redo shows what it changes.
  void Apply(const std::vector<TCellHistory::TStep>& steps, bool undone, bool show);
  // The edit written to the journal, which begins from the counts of the
  // store before the edit when it is not open yet.
  template <class TEdit>
  void Journal(const TEdit& edit, int pageCount, int buttonCount);
  TCellHistory::TValues SlotsOf(int page, int variant, int cell) const;

  TCommButtonMenu** FStoreName = nullptr;
  std::filesystem::path* FFolderName = nullptr;

  std::filesystem::path FInterfaceDir;
  std::unique_ptr<TCommButtonMenu> FMenu;
  // True once Start has loaded or built the store without error. After a
  // failed load or build the run is read-only and the save is skipped, so
  // that a damaged file is never replaced by an empty or partial store.
  bool FLoaded = false;
  std::unique_ptr<TMenuLock> FLock;
  // The menu file as this session last read or wrote it.
  TFileFingerprint FOnDisk;
  // Edits that no save has written yet, and their journal: opened at the
  // first edit after the start or a save, not tried again after a failure
  // until the next save.
  bool FEdited = false;
  std::unique_ptr<TMenuJournal> FJournal;
  bool FJournalFailed = false;
  TCellHistory FHistory;
  // The outcome of the last save that put the run's menu in a copy, until a
  // save writes it to the menu file or the edits are given up.
  std::optional<TSaveOutcome> FElsewhere;
};
