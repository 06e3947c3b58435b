#include "SystemCalls.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "Utf8Path.h"
#include "WindowsFile.h"

namespace {

// Windows locks byte ranges, and a locked byte cannot be read by others: the
// lock lies on a byte far past any content, so that a lock file's process
// id stays readable.
constexpr std::uint64_t LockOffset = std::uint64_t{1} << 62;

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

std::int64_t ReadAt(int fd, void* data, std::size_t size, std::uint64_t offset) {
  OVERLAPPED at = At(offset);
  DWORD n = 0;
  if (::ReadFile(HandleOf(fd), data, static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30)), &n, &at)) return n;
  const DWORD error = ::GetLastError();
  if (error == ERROR_HANDLE_EOF) return 0;
  errno = ErrnoOf(error);
  return -1;
}

std::int64_t FileOffset(int fd) { return ::_lseeki64(fd, 0, SEEK_CUR); }

bool TruncateFile(int fd, std::uint64_t size) {
  const errno_t error = ::_chsize_s(fd, static_cast<long long>(size));
  if (error != 0) errno = error;
  return error == 0;
}

bool SyncFile(int fd) {
  if (::FlushFileBuffers(HandleOf(fd))) return true;
  errno = ErrnoOf(::GetLastError());
  return false;
}

bool SyncFileData(int fd) { return SyncFile(fd); }

// The file system keeps its entries itself (NTFS journals them); a folder
// cannot be flushed by a program.
bool SyncFolder(const std::filesystem::path&) { return true; }

bool TryLockFile(int fd, bool exclusive) {
  OVERLAPPED at = At(LockOffset);
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (::LockFileEx(HandleOf(fd), flags, 0, 1, 0, &at)) return true;
  errno = ErrnoOf(::GetLastError());
  return false;
}

void UnlockFile(int fd) {
  OVERLAPPED at = At(LockOffset);
  ::UnlockFileEx(HandleOf(fd), 0, 1, 0, &at);
}

TFileHandle OpenForAppend(const std::filesystem::path& path, bool create) {
  TFileHandle file = OpenWindowsFile(path, GENERIC_WRITE, create ? OPEN_ALWAYS : OPEN_EXISTING, _O_APPEND);
  if (file && ::GetFileType(HandleOf(file.Get())) != FILE_TYPE_DISK) {
    file.Close();
    errno = ENXIO;
  }
  return file;
}

long ProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

bool ProcessRuns(long pid) {
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;  // somebody else's
  DWORD status = 0;
  const bool runs = ::GetExitCodeProcess(process, &status) && status == STILL_ACTIVE;
  ::CloseHandle(process);
  return runs;
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  ::localtime_s(&local, &t);
  return local;
}

// Windows' large pages need a privilege that users lack.
void AdviseHugePages(void*, std::size_t) {}

void PrepareProcess() {
  // A program without a console of its own (tavrin.exe) started from one
  // writes its help, version and errors there, unless its output goes
  // elsewhere already.
  if (::GetStdHandle(STD_ERROR_HANDLE) == nullptr && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
  }
  for (int fd : {0, 1, 2}) ::_setmode(fd, _O_BINARY);
}

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8Of(wide[i]));
  ::LocalFree(wide);
  return arguments;
}
