#include "MenuLock.h"

#include "FileLock.h"
#include "MenuJournal.h"
#include "StateFolder.h"
#include "Utf8Path.h"

TMenuLock::TMenuLock(const std::filesystem::path& menuFile) : FBeside(std::make_unique<TFileLock>(menuFile)) {
  // The state folder's lock lies beside the journal: "journal-<key>.lock",
  // the key made from the file's full path with its links followed, so that
  // every way of naming the file (a relative path, a linked folder) finds
  // the same lock.
  std::error_code error;
  const std::filesystem::path file = std::filesystem::weakly_canonical(std::filesystem::absolute(menuFile), error);
  const std::filesystem::path journal = TMenuJournal::PathFor(Utf8Of(error ? menuFile : file));
  if (!journal.empty()) {
    MakeUserFolder(journal.parent_path());
    FInStateFolder = std::make_unique<TFileLock>(journal);
  }
  using TLock = TFileLock::TState;
  const auto is = [](const std::unique_ptr<TFileLock>& lock, TLock state) { return lock && lock->State() == state; };
  if (is(FBeside, TLock::HeldElsewhere) || is(FInStateFolder, TLock::HeldElsewhere)) {
    FState = TState::HeldElsewhere;
    // Nothing held for a run that may not write.
    if (is(FBeside, TLock::Held)) FBeside.reset();
    if (is(FInStateFolder, TLock::Held)) FInStateFolder.reset();
  } else if (is(FBeside, TLock::Held) || is(FInStateFolder, TLock::Held)) {
    FState = TState::Held;
  }
}

TMenuLock::~TMenuLock() = default;

pid_t TMenuLock::Holder() const {
  for (const auto* lock : {FBeside.get(), FInStateFolder.get()})
    if (lock && lock->State() == TFileLock::TState::HeldElsewhere && lock->Holder() > 0) return lock->Holder();
  return 0;
}

bool TMenuLock::Intact() const {
  for (const auto* lock : {FBeside.get(), FInStateFolder.get()})
    if (lock && lock->State() == TFileLock::TState::Held && !lock->StillHeld()) return false;
  return true;
}
