/*
 * Builds stamps from an open handle's file information, and fingerprints from a resolved path. A
 * path stamp opens the file and goes through the descriptor version, so both apply the same
 * checks.
 */
#include <windows.h>

#include <cerrno>

#include "FileFingerprint.h"
#include "FileHandle.h"
#include "FileLocation.h"
#include "WindowsFile.h"

namespace {

// A file time (100 ns since 1601) in nanoseconds.
std::int64_t Nanoseconds(LARGE_INTEGER time) { return time.QuadPart * 100; }

}  // namespace

std::optional<TFileStamp> StampOf(int fd) {
  const HANDLE handle = HandleOf(fd);
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO times;
  // Pipes, devices and folders get no stamp, and neither does a file when one of the queries
  // fails.
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !::GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
    return std::nullopt;
  // Windows hands out the index and size as 32-bit halves: high 1 and low 5 make 4294967301.
  return TFileStamp{info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow,
                    std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow, Nanoseconds(times.LastWriteTime),
                    Nanoseconds(times.ChangeTime)};
}

std::optional<TFileStamp> StampOfFile(const std::filesystem::path& path) {
  // Only the right to read attributes is requested, as the content is not needed.
  const TFileHandle file = OpenWindowsFile(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  return file ? StampOf(file.Get()) : std::nullopt;
}

std::optional<TFileFingerprint> FingerprintOfFile(const std::filesystem::path& path) {
  const TFileLocation location(path);
  if (!location) return errno == ENOENT || errno == ENOTDIR ? std::optional(TFileFingerprint{}) : std::nullopt;
  if (NothingAt(location.Path())) return TFileFingerprint{};
  const TFileHandle file = OpenRegularFile(location.Path());
  // The file may vanish after the check above, so ENOENT is tested again; a folder or device
  // counts as no file, while other errors give nullopt.
  if (!file)
    return errno == ENOENT || errno == EISDIR || errno == ENXIO ? std::optional(TFileFingerprint{}) : std::nullopt;
  std::optional<TFileFingerprint> fingerprint = FingerprintOf(file.Get());
  if (fingerprint) fingerprint->Stamp = StampOf(file.Get());
  return fingerprint;
}
