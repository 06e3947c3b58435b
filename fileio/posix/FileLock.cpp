#include "FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// Another process may remove the lock file between our open and our lock;
// the open is then tried again, a few times at most.
constexpr int LockTries = 10;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the folder's entry name is still the file that fd holds open.
bool StillNamed(int folder, const std::string& name, int fd) {
  struct stat named, held;
  return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &held) == 0 &&
         SameFile(named, held);
}

// Writes this process's id over the lock file's content, for the others to
// name; false when it cannot, and they then name no process.
bool WriteOwnId(int fd) {
  const std::string pid = std::to_string(::getpid()) + "\n";
  return ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
}

}  // namespace

TFileLock::TFileLock(const std::filesystem::path& path) : FLocation(path), FName(FLocation.Name() + ".lock") {
  if (!FLocation) return;
  const int folder = FLocation.Folder();
  for (int tries = 0; tries < LockTries; ++tries) {
    constexpr int Flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    bool writable = true;
    FFile = TFileHandle(::openat(folder, FName.c_str(), O_RDWR | O_CREAT | Flags, 0666));
    // A lock file made by another user may be locked through reading.
    if (!FFile) {
      writable = false;
      FFile = TFileHandle(::openat(folder, FName.c_str(), O_RDONLY | Flags));
    }
    struct stat info;
    if (!FFile || ::fstat(FFile.Get(), &info) != 0 || !S_ISREG(info.st_mode)) break;
    if (::flock(FFile.Get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) break;
      char bytes[32];
      const ssize_t n = ::pread(FFile.Get(), bytes, sizeof bytes, 0);
      FHolder = n > 0 ? LockHolderIn(std::string_view(bytes, static_cast<std::size_t>(n))) : 0;
      FState = TState::HeldElsewhere;
      FFile.Close();
      return;
    }
    if (!StillNamed(folder, FName, FFile.Get())) continue;  // removed by its last holder meanwhile
    if (writable) WriteOwnId(FFile.Get());
    FState = TState::Held;
    return;
  }
  FFile.Close();
}

bool TFileLock::StillHeld() const {
  return FState == TState::Held && StillNamed(FLocation.Folder(), FName, FFile.Get());
}

TFileLock::~TFileLock() {
  if (FState != TState::Held) return;
  // Removed while still held, so that nobody locks a file on its way out.
  if (StillNamed(FLocation.Folder(), FName, FFile.Get())) ::unlinkat(FLocation.Folder(), FName.c_str(), 0);
}
