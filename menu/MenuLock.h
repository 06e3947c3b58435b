// One editor at a time on a menu file, through two locks (TFileLock): the
// lock file beside the menu file, which keeps out every editor that can
// reach that folder, and one in the user's state folder, named after the
// menu file's journal, which keeps out the same user's other editors also
// where the game folder takes no lock file (a folder the user may not
// write, something other than a file at the lock file's name, a lock file
// of another user's). A run that holds either lock may write; a run that
// finds either held by another editor may not.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>

class TFileLock;

class TMenuLock {
 public:
  enum class TState {
    Held,           // this run holds at least one of the locks, and nobody the other
    HeldElsewhere,  // another editor holds one
    Unavailable,    // neither can be had: nothing keeps a second editor out
  };

  // Tries once, without waiting, for both locks of the menu file at path.
  explicit TMenuLock(const std::filesystem::path& menuFile);
  ~TMenuLock();

  TState State() const { return FState; }
  // The other editor's process id, when HeldElsewhere and its lock file
  // names a running process; else 0.
  pid_t Holder() const;
  // Whether every lock this run took is still the file at its name: false
  // once one was removed or replaced while held, when another editor may
  // have taken a new one and written the menu file.
  bool Intact() const;

 private:
  std::unique_ptr<TFileLock> FBeside, FInStateFolder;
  TState FState = TState::Unavailable;
};
