#include "FileLock.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <optional>
#include <string>

#include "FileFingerprint.h"
#include "SystemCalls.h"
#include "Utf8Path.h"
#include "WindowsFile.h"

namespace {

// Another process may remove the lock file between our open and our lock;
// the open is then tried again, a few times at most.
constexpr int LockTries = 10;

// Whether the file at path is still the one that fd holds open.
bool StillNamed(const std::filesystem::path& path, int fd) {
  const std::optional<TFileStamp> named = StampOfFile(path), held = StampOf(fd);
  return named && held && named->Device == held->Device && named->Inode == held->Inode;
}

// Writes this process's id over the lock file's content, for the others to
// name; false when it cannot, and they then name no process.
bool WriteOwnId(int fd) {
  const std::string pid = std::to_string(ProcessId()) + "\n";
  return TruncateFile(fd, 0) && ::_lseeki64(fd, 0, SEEK_SET) == 0 &&
         ::_write(fd, pid.data(), static_cast<unsigned>(pid.size())) == static_cast<int>(pid.size());
}

}  // namespace

TFileLock::TFileLock(const std::filesystem::path& path) : FLocation(path), FName(Utf8Of(FLocation.Name()) + ".lock") {
  if (!FLocation) return;
  const std::filesystem::path lockFile = FLocation.Folder() / PathOfUtf8(FName);
  for (int tries = 0; tries < LockTries; ++tries) {
    bool writable = true;
    FFile = OpenWindowsFile(lockFile, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    // A lock file the user may not write may be locked through reading.
    if (!FFile) {
      writable = false;
      FFile = OpenWindowsFile(lockFile, GENERIC_READ, OPEN_EXISTING);
    }
    if (!FFile || !StampOf(FFile.Get())) break;
    if (!TryLockFile(FFile.Get(), true)) {
      if (errno != EWOULDBLOCK) break;
      char bytes[32];
      const std::int64_t n = ReadAt(FFile.Get(), bytes, sizeof bytes, 0);
      FHolder = n > 0 ? LockHolderIn(std::string_view(bytes, static_cast<std::size_t>(n))) : 0;
      FState = TState::HeldElsewhere;
      FFile.Close();
      return;
    }
    if (!StillNamed(lockFile, FFile.Get())) continue;  // removed by its last holder meanwhile
    if (writable) WriteOwnId(FFile.Get());
    FState = TState::Held;
    return;
  }
  FFile.Close();
}

bool TFileLock::StillHeld() const {
  return FState == TState::Held && StillNamed(FLocation.Folder() / PathOfUtf8(FName), FFile.Get());
}

TFileLock::~TFileLock() {
  if (FState != TState::Held) return;
  // Removed while still held, so that nobody locks a file on its way out:
  // the name goes now, the file when its last holder closes it.
  const std::filesystem::path lockFile = FLocation.Folder() / PathOfUtf8(FName);
  if (StillNamed(lockFile, FFile.Get())) ::DeleteFileW(lockFile.c_str());
}
