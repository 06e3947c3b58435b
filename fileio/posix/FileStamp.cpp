/*
 * Turns stat results into stamps and fingerprints for regular files. A fingerprint is sought
 * through the resolved location, and its result keeps "no file there" (an empty fingerprint) apart
 * from "could not be examined" (nullopt).
 */
#include "FileStamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileHandle.h"
#include "FileLocation.h"

TFileStamp StampOf(const struct stat& info) {
  constexpr std::int64_t Ns = 1'000'000'000;
  // Times become one count of nanoseconds: 5 s and 7 ns give 5000000007.
  return {info.st_dev, info.st_ino, static_cast<std::uint64_t>(info.st_size),
          std::int64_t{info.st_mtim.tv_sec} * Ns + info.st_mtim.tv_nsec,
          std::int64_t{info.st_ctim.tv_sec} * Ns + info.st_ctim.tv_nsec};
}

std::optional<TFileStamp> StampOf(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return StampOf(info);
}

std::optional<TFileStamp> StampOfFile(const std::filesystem::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return StampOf(info);
}

std::optional<TFileFingerprint> FingerprintOfFile(const std::filesystem::path& path) {
  const TFileLocation location(path);
  if (!location) return errno == ENOENT || errno == ENOTDIR ? std::optional(TFileFingerprint{}) : std::nullopt;
  const TFileHandle file(
      ::openat(location.Folder(), location.Name().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  // The folder is already open here, so ENOENT can only concern the name itself.
  if (!file) return errno == ENOENT ? std::optional(TFileFingerprint{}) : std::nullopt;
  struct stat info;
  if (::fstat(file.Get(), &info) != 0) return std::nullopt;
  if (!S_ISREG(info.st_mode)) return TFileFingerprint{};  // a folder or a pipe holds no file
  std::optional<TFileFingerprint> fingerprint = FingerprintOf(file.Get());
  // This stamp was taken before the content was read, so a write during the read can still show as
  // a newer stamp on the file.
  if (fingerprint) fingerprint->Stamp = StampOf(info);
  return fingerprint;
}
