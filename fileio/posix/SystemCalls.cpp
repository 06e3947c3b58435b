/*
 * Thin POSIX versions of the calls for reading, syncing, locking and process queries that other
 * code uses without naming the system.
 */
#include "SystemCalls.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

std::int64_t ReadAt(int fd, void* data, std::size_t size, std::uint64_t offset) {
  ssize_t n;
  // A signal that arrives before any byte is read ends pread with EINTR; the read is then simply
  // repeated.
  do n = ::pread(fd, data, size, static_cast<off_t>(offset));
  while (n < 0 && errno == EINTR);
  return n;
}

std::int64_t FileOffset(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

bool TruncateFile(int fd, std::uint64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)) == 0; }

bool SyncFile(int fd) { return ::fsync(fd) == 0; }

bool SyncFileData(int fd) { return ::fdatasync(fd) == 0; }

bool SyncFolder(const std::filesystem::path& folder) {
  const TFileHandle handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return handle && ::fsync(handle.Get()) == 0;
}

// LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting.
bool TryLockFile(int fd, bool exclusive) { return ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0; }

void UnlockFile(int fd) { ::flock(fd, LOCK_UN); }

TFileHandle OpenForAppend(const std::filesystem::path& path, bool create) {
  // O_NOFOLLOW refuses a link as the last name, and a file created here is at most readable and
  // writable by its owner.
  return TFileHandle(
      ::open(path.c_str(),
             O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0), 0600));
}

long ProcessId() { return ::getpid(); }

// Signal 0 sends nothing and only checks; EPERM means the process exists but belongs to another
// user.
bool ProcessRuns(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  ::localtime_r(&t, &local);
  return local;
}

void AdviseHugePages(void* memory, std::size_t bytes) { ::madvise(memory, bytes, MADV_HUGEPAGE); }

// With the signal ignored, a write past the file size limit fails with EFBIG instead of ending the
// process.
void PrepareProcess() { ::signal(SIGXFSZ, SIG_IGN); }

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv, argv + argc}; }
