// The store's lifetime: where the menu file lives, loading it or building
// the default at start, the lock that keeps a second editor to reading, the
// recovery journal of the run's edits, and the save that replaces the file
// atomically, never over a file that changed on disk meanwhile.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <istream>
#include <iterator>
#include <memory>
#include <utility>

#include "CommPanelButtons.h"
#include "FileLock.h"
#include "FileReadBuf.h"
#include "SaveFile.h"
#include "StateFolder.h"

TCommButtonMenu* CommButtonMenu = nullptr;
std::filesystem::path InterfaceDir;

namespace {

namespace fs = std::filesystem;

// True once InitCommButtons has loaded or built the store without error.
// After a failed load or build the run is read-only and the save at exit is
// skipped, so that a damaged file is never replaced by an empty or partial
// store.
bool Loaded = false;
std::unique_ptr<TFileLock> Lock;
// The menu file as this run last read or wrote it.
TFileFingerprint OnDisk;
// Edits that no save has written yet, and their journal: opened at the
// first edit after the start or a save, not tried again after a failure
// until the next save.
bool Edited = false;
std::unique_ptr<TMenuJournal> Journal;
bool JournalFailed = false;

fs::path MenuFile() { return InterfaceDir / MenuFileName; }

// Nothing at all at the path: not even a link.
bool NothingAt(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// "<stem>-<date>-<time><tail>.dat" in the folder, the first such name that is
// free: "-2", "-3"... added when the second is taken.
fs::path FreeName(const fs::path& folder, const std::string& stem, const std::string& tail = {}) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
  const std::string base = stem + stamp + tail;
  fs::path path = folder / (base + ".dat");
  for (int n = 2; !NothingAt(path); ++n) path = folder / (base + "-" + std::to_string(n) + ".dat");
  return path;
}

// Where the run's menu goes when the menu file changed on disk: beside it.
fs::path CopyBesideMenuFile() { return FreeName(InterfaceDir, "CommButtons.mine"); }

// Where it goes when the save fails and nobody can be asked: the user's
// state folder (made, mode 0700, when missing). Empty without one.
fs::path RecoveryFile() {
  const fs::path state = UserStateDir();
  if (state.empty()) return {};
  MakeUserFolder(state);
  return FreeName(state, "CommButtons", "-" + std::to_string(::getpid()));
}

void RemoveJournal(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// The run's edits are written or given up: no journal keeps them any
// longer, also not the one that restored edits came from. A journal that
// the run never took up (its offer went unanswered) stays.
void ForgetEdits() {
  if (Edited || Journal) RemoveJournal(TMenuJournal::PathFor(MenuFile().string()));
  Journal.reset();
  JournalFailed = false;
  Edited = false;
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

// The store and all that goes with it let go, without a save. A journal
// still open keeps unsaved edits on disk.
void ReleaseStore() {
  Journal.reset();
  JournalFailed = false;
  Lock.reset();
  delete std::exchange(CommButtonMenu, nullptr);
  Loaded = false;
  Edited = false;
}

void Apply(TCommButtonMenu& menu, const std::vector<TCellEdit>& edits) {
  for (const TCellEdit& edit : edits)
    TCommButtonMenu::SetCell(menu.Pages(edit.Page), edit.Variant, edit.Cell, edit.Slot, edit.Button);
}

}  // namespace

void InitCommButtons(const std::filesystem::path& appDir) {
  ReleaseStore();
  // Never a folder relative to wherever the program happens to run.
  if (appDir.empty()) throw EMenuError(TMenuErrorCode::NoProgramFolder);
  InterfaceDir = appDir / "interface";
  CommButtonMenu = new TCommButtonMenu;
  Lock = std::make_unique<TFileLock>(MenuFile());
  OnDisk = CommButtonMenu->LoadFromFile(MenuFile());
  Loaded = true;
}

bool MenuReadOnly() { return !Loaded || (Lock && Lock->State() == TFileLock::TState::HeldElsewhere); }

long MenuLockHolder() { return Lock && Lock->State() == TFileLock::TState::HeldElsewhere ? Lock->Holder() : 0; }

void EditCell(const TCellEdit& edit) {
  if (!CommButtonMenu || MenuReadOnly()) return;
  if (!edit.FitsIn(*CommButtonMenu)) throw EMenuError(TMenuErrorCode::RangeCheck);
  TCommButtonMenu::SetCell(CommButtonMenu->Pages(edit.Page), edit.Variant, edit.Cell, edit.Slot, edit.Button);
  Edited = true;
  if (JournalFailed) return;
  try {
    if (!Journal)
      Journal = std::make_unique<TMenuJournal>(
          TMenuJournal::PathFor(MenuFile().string()),
          TJournalHeader{MenuFile().string(), OnDisk, CommButtonMenu->PageCount(), CommButtonMenu->ButtonCount()});
    Journal->Append(edit);
  } catch (const EMenuError&) {
    Journal.reset();
    JournalFailed = true;
    throw;
  }
}

bool MenuEdited() { return Edited; }

void MenuEditsUndone() { ForgetEdits(); }

void SyncJournal() {
  if (Journal) Journal->Sync();
}

std::optional<TRecoveredEdits> FindRecoveredEdits() {
  if (!CommButtonMenu || MenuReadOnly()) return std::nullopt;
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
    if (edit.FitsIn(*CommButtonMenu)) found.Edits.push_back(edit);
  if (found.Edits.empty()) {
    RemoveJournal(path);  // nothing in it to restore
    return std::nullopt;
  }
  found.SameFile = journal->Header.Start == OnDisk && journal->Header.PageCount == CommButtonMenu->PageCount() &&
                   journal->Header.ButtonCount == CommButtonMenu->ButtonCount();
  return found;
}

void RestoreEdits(const TRecoveredEdits& edits) {
  Apply(*CommButtonMenu, edits.Edits);
  Edited = true;
  try {
    Journal = std::make_unique<TMenuJournal>(edits.Journal, edits.ValidBytes);
  } catch (const EMenuError&) {
    JournalFailed = true;  // a new journal would start without the restored edits
    throw;
  }
}

std::filesystem::path SaveRecoveredEditsAsCopy(const TRecoveredEdits& edits) {
  TCommButtonMenu copy = *CommButtonMenu;
  Apply(copy, edits.Edits);
  const fs::path path = FreeName(InterfaceDir, "CommButtons.recovered");
  copy.SaveToFile(path);
  RemoveJournal(edits.Journal);
  return path;
}

void DiscardRecoveredEdits(const TRecoveredEdits& edits) { RemoveJournal(edits.Journal); }

TSaveChoices::TOnChange TSaveChoices::MenuChangedOnDisk(const std::filesystem::path&) {
  return TOnChange::SaveMineAsCopy;
}

TSaveChoices::TOnFailure TSaveChoices::SaveFailed(const TFailure& failure) {
  if (!failure.Edited || std::exchange(FRecoveryTried, true)) return {TAction::Stop, {}};
  fs::path recovery = RecoveryFile();
  if (recovery.empty()) return {TAction::Stop, {}};
  return {TAction::SaveCopy, std::move(recovery)};
}

TSaveOutcome SaveCommButtons(TSaveChoices& choices) {
  using TKind = TSaveOutcome::TKind;
  if (!CommButtonMenu || MenuReadOnly()) return {TKind::NotSaved, {}, {}};
  TSaveOutcome outcome{TKind::Saved, {}, {}};
  fs::path target = MenuFile();
  if (FingerprintOfFile(target) != std::optional(OnDisk)) {
    if (!Edited) return {TKind::LeftAlone, {}, {}};
    const std::string changed = EMenuError(TMenuErrorCode::ChangedOnDisk, target).what();
    switch (choices.MenuChangedOnDisk(target)) {
      case TSaveChoices::TOnChange::Overwrite: break;
      case TSaveChoices::TOnChange::SaveMineAsCopy:
        outcome.Error = changed;
        target = CopyBesideMenuFile();
        break;
      case TSaveChoices::TOnChange::DiscardMine: ForgetEdits(); return {TKind::Discarded, changed, {}};
    }
  }
  for (;;) {
    const std::string error = Write(*CommButtonMenu, target);
    if (error.empty()) {
      if (target == MenuFile()) {
        OnDisk = CommButtonMenu->Fingerprint();
        outcome.Error.clear();  // written after all
      } else {
        outcome.Kind = TKind::Copied;
        outcome.Copy = target;
      }
      ForgetEdits();
      return outcome;
    }
    if (outcome.Error.empty()) outcome.Error = error;
    const TSaveChoices::TOnFailure answer = choices.SaveFailed({error, target, Edited});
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

TSaveOutcome DoneCommButtons(TSaveChoices& choices) {
  if (!CommButtonMenu) return {};
  // Released when this function is left, however.
  const struct TRelease {
    ~TRelease() { ReleaseStore(); }
  } release;
  return SaveCommButtons(choices);
}

TSaveOutcome DoneCommButtons() {
  TSaveChoices nobody;
  return DoneCommButtons(nobody);
}

void DiscardCommButtons() { ReleaseStore(); }
