/*
 * Gives the default answers for a save that cannot go ahead, and builds the names of copies from
 * local time, adding a counter while a name is taken.
 */
#include "SaveChoices.h"

#include <chrono>
#include <ctime>
#include <utility>

#include "FileHandle.h"
#include "StateFolder.h"
#include "SystemCalls.h"

namespace fs = std::filesystem;

fs::path FreeName(const fs::path& folder, const std::string& stem, const std::string& tail) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  const std::tm local = LocalTime(now);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
  const std::string base = stem + stamp + tail;
  fs::path path = folder / (base + ".dat");
  // Counting starts at 2 because the name without a number is the first.
  for (int n = 2; !NothingAt(path); ++n) path = folder / (base + "-" + std::to_string(n) + ".dat");
  return path;
}

TSaveChoices::TOnChange TSaveChoices::MenuChangedOnDisk(const fs::path&) { return TOnChange::SaveMineAsCopy; }

TSaveChoices::TOnFailure TSaveChoices::SaveFailed(const TFailure& failure) {
  // The exchange runs only for a run with edits, so a failure without them does not use up the
  // single recovery attempt.
  if (!failure.Edited || std::exchange(FRecoveryTried, true)) return {TAction::Stop, {}};
  // The user's state folder (made, mode 0700, when missing).
  const fs::path state = UserStateDir();
  if (state.empty()) return {TAction::Stop, {}};
  MakeUserFolder(state);
  return {TAction::SaveCopy, FreeName(state, "CommButtons", "-" + std::to_string(ProcessId()))};
}
