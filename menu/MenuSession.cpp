#include "MenuSession.h"

#include <exception>
#include <istream>
#include <iterator>
#include <utility>

#include "FileHandle.h"
#include "FileLock.h"
#include "FileReadBuf.h"

namespace fs = std::filesystem;

namespace {

void RemoveJournal(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// Saves the store to target; the save's error text, empty when it worked.
std::string Write(const TCommButtonMenu& menu, const fs::path& target) {
  try {
    std::error_code ignored;
    fs::create_directories(target.parent_path(), ignored);
    menu.SaveToFile(target);
    return {};
  } catch (const std::bad_alloc&) {
    return MenuErrorText(TMenuErrorCode::OutOfMemory);
  } catch (const std::exception& error) {
    return error.what();
  }
}

void ApplyEdits(TCommButtonMenu& menu, const std::vector<TCellEdit>& edits) {
  for (const TCellEdit& edit : edits)
    TCommButtonMenu::SetCell(menu.Pages(edit.Page), edit.Variant, edit.Cell, edit.Slot, edit.Button);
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
  FJournal.reset();
  FJournalFailed = false;
  FLock.reset();
  FMenu.reset();
  FLoaded = false;
  FEdited = false;
  FHistory = {};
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
  FInterfaceDir = appDir / "interface";
  FMenu = std::make_unique<TCommButtonMenu>();
  Publish();
  FLock = std::make_unique<TFileLock>(MenuFile());
  FOnDisk = FMenu->LoadFromFile(MenuFile());
  FLoaded = true;
  FHistory.FollowStore(false);  // the clean point: the store as read
}

bool TMenuSession::ReadOnly() const {
  return !FLoaded || (FLock && FLock->State() == TFileLock::TState::HeldElsewhere);
}

long TMenuSession::LockHolder() const {
  return FLock && FLock->State() == TFileLock::TState::HeldElsewhere ? FLock->Holder() : 0;
}

TCellHistory::TValues TMenuSession::SlotsOf(int page, int variant, int cell) const {
  static_assert(SlotCount == 2);
  // Read by value: the records are packed.
  const TCommPage& p = FMenu->Pages(page);
  return {p.Cells[variant][cell][0], p.Cells[variant][cell][1]};
}

void TMenuSession::Assign(const TCellEdit& edit) {
  if (!FMenu || ReadOnly()) return;
  if (!edit.FitsIn(*FMenu)) throw EMenuError(TMenuErrorCode::RangeCheck);
  TCellHistory::TValues after = SlotsOf(edit.Page, edit.Variant, edit.Cell);
  after[static_cast<std::size_t>(edit.Slot)] = static_cast<std::int16_t>(edit.Button);
  Push(edit.Page, edit.Variant, edit.Cell, 1u << edit.Slot, after);
}

void TMenuSession::ClearCell(int page, int variant, int cell) {
  if (!FMenu || ReadOnly()) return;
  if (!TCellEdit{page, variant, cell, 0, 0}.FitsIn(*FMenu)) throw EMenuError(TMenuErrorCode::RangeCheck);
  Push(page, variant, cell, (1u << SlotCount) - 1, {});
}

void TMenuSession::Push(int page, int variant, int cell, unsigned slotMask, const TCellHistory::TValues& after) {
  const TCellHistory::TStep step{page,
                                 static_cast<std::uint8_t>(variant),
                                 static_cast<std::uint8_t>(cell),
                                 static_cast<std::uint8_t>(slotMask),
                                 SlotsOf(page, variant, cell),
                                 after};
  FHistory.Push(step);
  Apply(step, step.After);
}

void TMenuSession::Undo() {
  if (const TCellHistory::TStep* step = FHistory.Undo()) Apply(*step, step->Before);
}

void TMenuSession::Redo() {
  if (const TCellHistory::TStep* step = FHistory.Redo()) Apply(*step, step->After);
}

void TMenuSession::Apply(const TCellHistory::TStep& step, const TCellHistory::TValues& values) {
  std::exception_ptr error;
  const auto guarded = [&error](auto&& f) {
    try {
      f();
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  };
  if (ShowPage) guarded([&] { ShowPage(step.Page); });
  for (int slot = 0; slot < SlotCount; ++slot) {
    if (!(step.Slots >> slot & 1u)) continue;
    const TCellEdit edit{step.Page, step.Variant, step.Cell, slot, values[static_cast<std::size_t>(slot)]};
    guarded([&] { EditCell(edit); });
    if (CellChanged) guarded([&] { CellChanged(edit); });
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
  if (FJournalFailed) return;
  try {
    if (!FJournal)
      FJournal = std::make_unique<TMenuJournal>(
          TMenuJournal::PathFor(MenuFile().string()),
          TJournalHeader{MenuFile().string(), FOnDisk, FMenu->PageCount(), FMenu->ButtonCount()});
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
  if (FEdited || FJournal) RemoveJournal(TMenuJournal::PathFor(MenuFile().string()));
  FJournal.reset();
  FJournalFailed = false;
  FEdited = false;
}

void TMenuSession::EditsUndone() { ForgetEdits(); }

std::optional<TRecoveredEdits> TMenuSession::FindRecoveredEdits() {
  if (!FMenu || ReadOnly()) return std::nullopt;
  const fs::path path = TMenuJournal::PathFor(MenuFile().string());
  if (path.empty()) return std::nullopt;
  const TFileHandle file = OpenRegularFile(path);  // nothing else at its name is read
  if (!file) return std::nullopt;
  TFileReadBuf buffer(file.Get());
  const std::optional<TJournalContents> journal =
      ReadMenuJournal(std::string(std::istreambuf_iterator<char>(&buffer), std::istreambuf_iterator<char>()));
  if (!journal || journal->Header.MenuFile != MenuFile().string()) return std::nullopt;
  TRecoveredEdits found{path, {}, journal->ValidBytes, false};
  for (const TCellEdit& edit : journal->Edits)
    if (edit.FitsIn(*FMenu)) found.Edits.push_back(edit);
  if (found.Edits.empty()) {
    RemoveJournal(path);  // nothing in it to restore
    return std::nullopt;
  }
  found.SameFile = journal->Header.Start == FOnDisk && journal->Header.PageCount == FMenu->PageCount() &&
                   journal->Header.ButtonCount == FMenu->ButtonCount();
  return found;
}

void TMenuSession::RestoreEdits(const TRecoveredEdits& edits) {
  ApplyEdits(*FMenu, edits.Edits);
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
  ApplyEdits(copy, edits.Edits);
  const fs::path path = FreeName(FInterfaceDir, "CommButtons.recovered");
  copy.SaveToFile(path);
  RemoveJournal(edits.Journal);
  return path;
}

void TMenuSession::DiscardRecoveredEdits(const TRecoveredEdits& edits) { RemoveJournal(edits.Journal); }

TSaveOutcome TMenuSession::Save(TSaveChoices& choices) {
  using TKind = TSaveOutcome::TKind;
  if (!FMenu || ReadOnly()) return {TKind::NotSaved, {}, {}};
  TSaveOutcome outcome{TKind::Saved, {}, {}};
  fs::path target = MenuFile();
  if (FingerprintOfFile(target) != std::optional(FOnDisk)) {
    if (!FEdited) return {TKind::LeftAlone, {}, {}};
    const std::string changed = MenuErrorText(TMenuErrorCode::ChangedOnDisk, target);
    switch (choices.MenuChangedOnDisk(target)) {
      case TSaveChoices::TOnChange::Overwrite: break;
      case TSaveChoices::TOnChange::SaveMineAsCopy:
        outcome.Error = changed;
        target = FreeName(FInterfaceDir, "CommButtons.mine");
        break;
      case TSaveChoices::TOnChange::DiscardMine: ForgetEdits(); return {TKind::Discarded, changed, {}};
    }
  }
  for (;;) {
    const std::string error = Write(*FMenu, target);
    if (error.empty()) {
      if (target == MenuFile()) {
        FOnDisk = FMenu->Fingerprint();
        outcome.Error.clear();  // written after all
      } else {
        outcome.Kind = TKind::Copied;
        outcome.Copy = target;
      }
      ForgetEdits();
      return outcome;
    }
    if (outcome.Error.empty()) outcome.Error = error;
    const TSaveChoices::TOnFailure answer = choices.SaveFailed({error, target, FEdited});
    switch (answer.Action) {
      case TSaveChoices::TAction::Retry: break;
      case TSaveChoices::TAction::SaveCopy: target = answer.Copy; break;
      case TSaveChoices::TAction::Discard:
        ForgetEdits();
        outcome.Kind = TKind::Discarded;
        return outcome;
      case TSaveChoices::TAction::Stop: outcome.Kind = TKind::Failed; return outcome;
    }
  }
}

TSaveOutcome TMenuSession::Done(TSaveChoices& choices) {
  if (!FMenu) return {};
  // Released when this function is left, however.
  const struct TRelease {
    TMenuSession& Session;
    ~TRelease() { Session.Release(); }
  } release{*this};
  return Save(choices);
}
