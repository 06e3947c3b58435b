#include "MenuSession.h"

#include <cerrno>
#include <exception>
#include <istream>
#include <iterator>
#include <utility>

#include "FileHandle.h"
#include "FileReadBuf.h"
#include "MenuLock.h"
#include "Utf8Path.h"

namespace fs = std::filesystem;

namespace {

void RemoveJournal(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// Why a save failed: its error in one line, and the detail under it.
struct TSaveError {
  std::string Error, Detail;
};

// Saves the store to target, the fingerprint of what it wrote to written;
// the save's error, empty when it worked.
TSaveError Write(const TCommButtonMenu& menu, const fs::path& target,
                 const std::function<void(const TFileFingerprint&)>& beforeReplace, TFileFingerprint& written) {
  try {
    std::error_code ignored;
    fs::create_directories(target.parent_path(), ignored);
    written = menu.SaveToFile(target, beforeReplace);
    return {};
  } catch (const std::bad_alloc&) {
    return {MenuErrorText(TMenuErrorCode::OutOfMemory), {}};
  } catch (const EDetailedError& error) {
    return {error.what(), error.Detail};
  } catch (const std::exception& error) {
    return {error.what(), {}};
  }
}

// The recovered edits made in the store, each record edit after the cell
// edits before it.
void ApplyEdits(TCommButtonMenu& menu, const TRecoveredEdits& edits) {
  std::size_t done = 0;
  const auto cellsUntil = [&](std::size_t end) {
    for (; done < end; ++done) {
      const TCellEdit& edit = edits.Edits[done];
      TCommButtonMenu::SetCell(menu.Pages(edit.Page), edit.Variant, edit.Cell, edit.Slot, edit.Button);
    }
  };
  for (const TJournalRecordEdit& record : edits.Records) {
    cellsUntil(record.EditsBefore);
    record.Edit.ApplyTo(menu);
  }
  cellsUntil(edits.Edits.size());
}

}  // namespace

TMenuSession::TMenuSession() = default;

TMenuSession::TMenuSession(TCommButtonMenu*& storeName, fs::path& folderName)
    : FStoreName(&storeName), FFolderName(&folderName) {}

TMenuSession::~TMenuSession() { Release(); }

void TMenuSession::Publish() {
  if (FStoreName) *FStoreName = FMenu.get();
  if (FFolderName) *FFolderName = FInterfaceDir;
}

void TMenuSession::Release() {
  SyncJournal();  // what it keeps, on the disk before it is closed
  FJournal.reset();
  FJournalFailed = false;
  FLock.reset();
  FMenu.reset();
  FLoaded = false;
  FEdited = false;
  FHistory = {};
  FElsewhere.reset();
  Publish();
}

void TMenuSession::Start(const fs::path& appDir) {
  Release();
  FInterfaceDir.clear();
  // The tables as built in: a layout list read for another folder is not
  // this one's.
  LayoutLoaded = false;
  ClearButtonLayout();
  // Never a folder relative to wherever the program happens to run.
  if (appDir.empty()) {
    Publish();
    throw EMenuError(TMenuErrorCode::NoProgramFolder);
  }
  FInterfaceDir = TGameFolder(appDir).Interface();
  FMenu = std::make_unique<TCommButtonMenu>();
  Publish();
  FLock = std::make_unique<TMenuLock>(MenuFile());
  FOnDisk = FMenu->LoadFromFile(MenuFile());
  FLoaded = true;
  FHistory.FollowStore(false);  // the clean point: the store as read
}

bool TMenuSession::ReadOnly() const {
  return !FLoaded || (FLock && FLock->State() == TMenuLock::TState::HeldElsewhere);
}

long TMenuSession::LockHolder() const {
  return FLock && FLock->State() == TMenuLock::TState::HeldElsewhere ? FLock->Holder() : 0;
}

bool TMenuSession::Unguarded() const { return FLock && FLock->State() == TMenuLock::TState::Unavailable; }

TCellHistory::TValues TMenuSession::SlotsOf(int page, int variant, int cell) const {
  static_assert(SlotCount == 2);
  // Read by value: the records are packed.
  const TCommPage& p = FMenu->Pages(page);
  return {p.Cells[variant][cell][0], p.Cells[variant][cell][1]};
}

void TMenuSession::Assign(const TCellEdit& edit) { Assign(std::vector<TCellEdit>{edit}); }

void TMenuSession::Assign(const std::vector<TCellEdit>& edits) {
  if (!FMenu || ReadOnly()) return;
  for (const TCellEdit& edit : edits)
    if (!edit.FitsIn(*FMenu)) throw EMenuError(TMenuErrorCode::RangeCheck);
  std::vector<TCellHistory::TStep> steps;
  for (const TCellEdit& edit : edits) {
    // Each step's Before is the cell as the steps before it leave it.
    TCellHistory::TValues before = SlotsOf(edit.Page, edit.Variant, edit.Cell);
    for (const TCellHistory::TStep& step : steps)
      if (step.Page == edit.Page && step.Variant == edit.Variant && step.Cell == edit.Cell) before = step.After;
    TCellHistory::TValues after = before;
    after[static_cast<std::size_t>(edit.Slot)] = static_cast<std::int16_t>(edit.Button);
    TCellHistory::TStep step = Step(edit.Page, edit.Variant, edit.Cell, 1u << edit.Slot, after);
    step.Before = before;
    steps.push_back(step);
  }
  Push(std::move(steps));
}

void TMenuSession::ClearCell(int page, int variant, int cell) {
  if (!FMenu || ReadOnly()) return;
  if (!TCellEdit{page, variant, cell, 0, 0}.FitsIn(*FMenu)) throw EMenuError(TMenuErrorCode::RangeCheck);
  Push({Step(page, variant, cell, (1u << SlotCount) - 1, {})});
}

TCellHistory::TStep TMenuSession::Step(int page, int variant, int cell, unsigned slotMask,
                                       const TCellHistory::TValues& after) const {
  return {page,
          static_cast<std::uint8_t>(variant),
          static_cast<std::uint8_t>(cell),
          static_cast<std::uint8_t>(slotMask),
          SlotsOf(page, variant, cell),
          after};
}

void TMenuSession::Push(std::vector<TCellHistory::TStep> steps) {
  if (steps.empty()) return;
  for (std::size_t i = 1; i < steps.size(); ++i) steps[i].Slots |= TCellHistory::Joined;
  for (const TCellHistory::TStep& step : steps) FHistory.Push(step);
  Apply(steps, false, false);
}

void TMenuSession::Assign(const TRecordEdit& edit) {
  if (!FMenu || ReadOnly()) return;
  if (!edit.FitsIn(*FMenu)) throw EMenuError(TMenuErrorCode::RangeCheck);
  if (edit.ChangesNothingIn(*FMenu)) return;
  const TCellHistory::TRecordStep step{edit.UndoIn(*FMenu), edit};
  // A store that could not grow is as it was: no step. A journal that fails
  // leaves the edit made.
  std::exception_ptr journalError;
  try {
    EditRecord(edit);
  } catch (const EMenuError& error) {
    if (error.Code != TMenuErrorCode::CannotWriteJournal) throw;
    journalError = std::current_exception();
  }
  FHistory.PushRecord(step);
  if (RecordChanged) RecordChanged(edit, step.Undo);
  if (journalError) std::rethrow_exception(journalError);
}

void TMenuSession::Undo() { Apply(FHistory.Undo(), true, true); }

void TMenuSession::Redo() { Apply(FHistory.Redo(), false, true); }

void TMenuSession::Apply(const std::vector<TCellHistory::TStep>& steps, bool undone, bool show) {
  if (steps.empty()) return;
  std::exception_ptr error;
  const auto guarded = [&error](auto&& f) {
    try {
      f();
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  };
  const bool cells = !(steps.front().Slots & TCellHistory::RecordBit);
  if (show && cells && ShowPage) guarded([&] { ShowPage(steps.front().Page); });
  for (const TCellHistory::TStep& step : steps) {
    if (step.Slots & TCellHistory::RecordBit) {
      const TCellHistory::TRecordStep& record = FHistory.RecordOf(step);
      const TRecordEdit& edit = undone ? record.Undo : record.Redo;
      guarded([&] { EditRecord(edit); });
      if (RecordChanged) guarded([&] { RecordChanged(edit, undone ? record.Redo : record.Undo); });
      if (!show || edit.Action == TRecordEdit::TAction::RemoveLast) continue;
      const auto& showRecord = edit.Kind == TRecordEdit::TKind::Page ? ShowPage : ShowButton;
      if (showRecord) guarded([&] { showRecord(edit.Record); });
      continue;
    }
    const TCellHistory::TValues& values = undone ? step.Before : step.After;
    for (int slot = 0; slot < SlotCount; ++slot) {
      if (!(step.Slots >> slot & 1u)) continue;
      const TCellEdit edit{step.Page, step.Variant, step.Cell, slot, values[static_cast<std::size_t>(slot)]};
      guarded([&] { EditCell(edit); });
      if (CellChanged) guarded([&] { CellChanged(edit); });
    }
  }
  // Back where the store was last read or written: nothing is unsaved.
  if (FHistory.AtCleanPoint() && FEdited) EditsUndone();
  if (error) std::rethrow_exception(error);
}

void TMenuSession::EditCell(const TCellEdit& edit) {
  if (!FMenu || ReadOnly()) return;
  if (!edit.FitsIn(*FMenu)) throw EMenuError(TMenuErrorCode::RangeCheck);
  TCommButtonMenu::SetCell(FMenu->Pages(edit.Page), edit.Variant, edit.Cell, edit.Slot, edit.Button);
  FEdited = true;
  Journal(edit, FMenu->PageCount(), FMenu->ButtonCount());
}

void TMenuSession::EditRecord(const TRecordEdit& edit) {
  if (!FMenu || ReadOnly()) return;
  if (!edit.FitsIn(*FMenu)) throw EMenuError(TMenuErrorCode::RangeCheck);
  const int pageCount = FMenu->PageCount(), buttonCount = FMenu->ButtonCount();
  edit.ApplyTo(*FMenu);
  FEdited = true;
  Journal(edit, pageCount, buttonCount);
}

template <class TEdit>
void TMenuSession::Journal(const TEdit& edit, int pageCount, int buttonCount) {
  if (FJournalFailed) return;
  try {
    if (!FJournal)
      FJournal = std::make_unique<TMenuJournal>(TMenuJournal::PathFor(Utf8Of(MenuFile())),
                                                TJournalHeader{Utf8Of(MenuFile()), FOnDisk, pageCount, buttonCount});
    FJournal->Append(edit);
  } catch (const EMenuError&) {
    FJournal.reset();
    FJournalFailed = true;
    throw;
  }
}

void TMenuSession::SyncJournal() {
  if (FJournal) FJournal->Sync();
}

void TMenuSession::ForgetEdits() {
  // Also the journal that restored edits came from. A journal that the run
  // never took up (its offer went unanswered) stays.
  // Closed first: some systems refuse to remove a file that is open.
  const bool kept = FEdited || FJournal;
  FJournal.reset();
  if (kept) RemoveJournal(TMenuJournal::PathFor(Utf8Of(MenuFile())));
  FJournalFailed = false;
  FEdited = false;
}

void TMenuSession::EditsUndone() { ForgetEdits(); }

std::optional<TRecoveredEdits> TMenuSession::FindRecoveredEdits() {
  if (!FMenu || ReadOnly()) return std::nullopt;
  const fs::path path = TMenuJournal::PathFor(Utf8Of(MenuFile()));
  if (path.empty()) return std::nullopt;
  std::optional<TJournalContents> journal;
  {
    const TFileHandle file = OpenRegularFile(path);  // nothing else at its name is read
    // One that another run still writes is that run's.
    if (!file || JournalInUse(file.Get())) return std::nullopt;
    TFileReadBuf buffer(file.Get());
    journal = ReadMenuJournal(buffer);
  }  // closed before it may be removed below, which some systems refuse for an open file
  if (!journal || journal->Header.MenuFile != Utf8Of(MenuFile())) return std::nullopt;
  // The counts of the store after the journal's first records record edits.
  const auto countsAfter = [&](std::size_t records) {
    std::pair<int, int> counts{journal->Header.PageCount, journal->Header.ButtonCount};
    for (std::size_t i = 0; i < records; ++i) journal->Records[i].Edit.FollowCounts(counts.first, counts.second);
    return counts;
  };
  const std::pair<int, int> store{FMenu->PageCount(), FMenu->ButtonCount()};
  // The file that a marked save wrote holds the edits before the mark: a run
  // killed between its save and the journal's removal left them.
  std::size_t firstEdit = 0, firstRecord = 0;
  bool sameFile = countsAfter(0) == store && journal->Header.Start == FOnDisk;
  for (const TJournalSave& save : journal->Saves)
    if (countsAfter(save.RecordsBefore) == store && save.File == FOnDisk) {
      firstEdit = save.EditsBefore;
      firstRecord = save.RecordsBefore;
      sameFile = true;
    }
  // The edits that fit the store as the ones taken before them leave it.
  TRecoveredEdits found{path, {}, {}, journal->ValidBytes, sameFile};
  int pageCount = store.first, buttonCount = store.second;
  std::size_t edit = firstEdit;
  const auto cellsUntil = [&](std::size_t end) {
    for (; edit < end; ++edit)
      if (journal->Edits[edit].FitsIn(pageCount)) found.Edits.push_back(journal->Edits[edit]);
  };
  for (std::size_t i = firstRecord; i < journal->Records.size(); ++i) {
    const TJournalRecordEdit& record = journal->Records[i];
    cellsUntil(record.EditsBefore);
    if (!record.Edit.FitsIn(pageCount, buttonCount)) continue;
    record.Edit.FollowCounts(pageCount, buttonCount);
    found.Records.push_back({found.Edits.size(), record.Edit});
  }
  cellsUntil(journal->Edits.size());
  if (found.Edits.empty() && found.Records.empty()) {
    RemoveJournal(path);  // nothing in it to restore
    return std::nullopt;
  }
  return found;
}

void TMenuSession::RestoreEdits(const TRecoveredEdits& edits) {
  ApplyEdits(*FMenu, edits);
  FEdited = true;
  try {
    FJournal = std::make_unique<TMenuJournal>(edits.Journal, edits.ValidBytes);
  } catch (const EMenuError&) {
    FJournalFailed = true;  // a new journal would start without the restored edits
    throw;
  }
}

fs::path TMenuSession::SaveRecoveredEditsAsCopy(const TRecoveredEdits& edits) {
  TCommButtonMenu copy = *FMenu;
  ApplyEdits(copy, edits);
  const fs::path path = FreeName(FInterfaceDir, "CommButtons.recovered");
  copy.SaveToFile(path);
  RemoveJournal(edits.Journal);
  return path;
}

void TMenuSession::DiscardRecoveredEdits(const TRecoveredEdits& edits) { RemoveJournal(edits.Journal); }

TSaveOutcome TMenuSession::Save(TSaveChoices& choices) {
  using TKind = TSaveOutcome::TKind;
  if (!FMenu || ReadOnly()) return {TKind::NotSaved, {}, {}, {}};
  TSaveOutcome outcome{TKind::Saved, {}, {}, {}};
  fs::path target = MenuFile();
  bool checkDisk = true;  // until the user chooses to overwrite
  for (;;) {
    TSaveError failed;
    if (target == MenuFile() && checkDisk) {
      // Read again only when its stamp leaves it open.
      const std::optional<TFileStamp> stamp = StampOfFile(target);
      errno = 0;
      const std::optional<TFileFingerprint> onDisk =
          stamp && stamp == FOnDisk.Stamp ? std::optional(FOnDisk) : FingerprintOfFile(target);
      if (!onDisk) {
        failed = {MenuErrorText(TMenuErrorCode::CannotOpenFile, target), SystemReason(errno)};
      } else if (onDisk->Exists && (*onDisk != FOnDisk || !FLock->Intact())) {
        if (!FEdited) return {TKind::LeftAlone, {}, {}, {}};
        const std::string changed = MenuErrorText(TMenuErrorCode::ChangedOnDisk, target);
        switch (choices.MenuChangedOnDisk(target)) {
          case TSaveChoices::TOnChange::Overwrite: checkDisk = false; break;
          case TSaveChoices::TOnChange::SaveMineAsCopy:
            outcome.Error = changed;
            target = FreeName(FInterfaceDir, "CommButtons.mine");
            break;
          case TSaveChoices::TOnChange::DiscardMine:
            ForgetEdits();
            FElsewhere.reset();
            return {TKind::Discarded, changed, {}, {}};
        }
      }
    }
    if (failed.Error.empty()) {
      const bool menuFile = target == MenuFile();
      TFileFingerprint written;
      failed = Write(
          *FMenu, target,
          [&](const TFileFingerprint& file) {
            if (menuFile && FJournal) FJournal->MarkSaved(file);
          },
          written);
      if (failed.Error.empty()) {
        if (menuFile) {
          FOnDisk = written;
          outcome.Error.clear();  // written after all
          FElsewhere.reset();
        } else {
          outcome.Kind = TKind::Copied;
          outcome.Copy = target;
          FElsewhere = outcome;
        }
        ForgetEdits();
        return outcome;
      }
    }
    if (outcome.Error.empty()) {
      outcome.Error = failed.Error;
      outcome.Detail = failed.Detail;
    }
    const TSaveChoices::TOnFailure answer = choices.SaveFailed({failed.Error, failed.Detail, target, FEdited});
    switch (answer.Action) {
      case TSaveChoices::TAction::Retry: break;
      case TSaveChoices::TAction::SaveCopy: target = answer.Copy; break;
      case TSaveChoices::TAction::Discard:
        ForgetEdits();
        FElsewhere.reset();
        outcome.Kind = TKind::Discarded;
        return outcome;
      case TSaveChoices::TAction::Stop: outcome.Kind = TKind::Failed; return outcome;
    }
  }
}

TSaveOutcome TMenuSession::SaveAtEnd(TSaveChoices& choices) {
  using TKind = TSaveOutcome::TKind;
  TSaveOutcome outcome = Save(choices);
  if (FElsewhere && (outcome.Kind == TKind::LeftAlone || outcome.Kind == TKind::Failed)) {
    if (outcome.Error.empty()) {
      outcome.Error = FElsewhere->Error;
      outcome.Detail = FElsewhere->Detail;
    }
    outcome.Copy = FElsewhere->Copy;
    if (outcome.Kind == TKind::LeftAlone) outcome.Kind = TKind::Copied;
  }
  return outcome;
}

TSaveOutcome TMenuSession::Done(TSaveChoices& choices) {
  if (!FMenu) return {};
  // Released when this function is left, however.
  const struct TRelease {
    TMenuSession& Session;
    ~TRelease() { Session.Release(); }
  } release{*this};
  return SaveAtEnd(choices);
}
