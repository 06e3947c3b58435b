// The save's policy: who decides when a save cannot simply go ahead (the
// menu file changed on disk, the save failed), and what became of the run's
// menu at a save.
#pragma once

#include <filesystem>
#include <string>

// These answers are those of a run where nobody can be asked (ended by a
// signal, or by the loss of its display): both menus are kept and the run's
// goes to a copy.
class TSaveChoices {
 public:
  enum class TOnChange { Overwrite, SaveMineAsCopy, DiscardMine };
  struct TFailure {
    std::string Error;             // why the save failed, in one line
    std::string Detail;            // the system's reason and the like, under it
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
  // save's error, or "The menu file <file> was changed by another program",
  // and the detail under it.
  std::string Error, Detail;
  std::filesystem::path Copy;
};

// A new file's path in the folder: "<stem>-<date>-<time><tail>.dat", the
// first such name that is free, "-2", "-3"... added when the first is taken.
std::filesystem::path FreeName(const std::filesystem::path& folder, const std::string& stem,
                               const std::string& tail = {});
