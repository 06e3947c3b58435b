// One editor at a time on a file. The lock is an advisory flock on a lock
// file beside the file, "<name>.lock", made for the purpose: the file itself
// is replaced by every save and would not carry a lock over. The holder
// writes its process id into the lock file, so that another editor can name
// it. The system drops the lock with the process however it ends, SIGKILL
// included, so a crash never leaves a stale lock; an orderly release also
// removes the lock file, which a later holder otherwise reuses.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "FileHandle.h"
#include "FileLocation.h"

class TFileLock {
 public:
  enum class TState {
    Held,           // this process holds the lock
    HeldElsewhere,  // another process does
    Unavailable,    // no lock can be had: the folder takes no lock file, or
                    // the file system has no locks; nobody is kept out
  };

  // Tries once, without waiting, for the lock of the file at path (links
  // followed: the lock lies beside the file they lead to).
  explicit TFileLock(const std::filesystem::path& path);
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;
  // Releases a held lock and removes its lock file.
  ~TFileLock();

  TState State() const { return FState; }
  // Whether a held lock's file is still the one at the lock file's name:
  // false once somebody removed or replaced it, when another editor may
  // have made a new one and taken that.
  bool StillHeld() const;
  // The holder's process id as its lock file gives it, when HeldElsewhere;
  // 0 when the file names no running process.
  pid_t Holder() const { return FHolder; }

 private:
  TFileLocation FLocation;
  std::string FName;  // the lock file's, in the folder
  TFileHandle FFile;
  TState FState = TState::Unavailable;
  pid_t FHolder = 0;
};

// The process id that the bytes of a lock file name: decimal digits and an
// optional line end, of a process that is running; 0 for anything else.
pid_t LockHolderIn(std::string_view bytes);
