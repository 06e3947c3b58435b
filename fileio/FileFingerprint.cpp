#include "FileFingerprint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <memory>

#include "FileHandle.h"
#include "FileLocation.h"

namespace {

// The fingerprint of what fd holds, read from its start; nothing when it
// cannot be read.
std::optional<TFileFingerprint> FingerprintOf(int fd) {
  constexpr std::size_t ChunkSize = 1 << 16;
  const auto chunk = std::make_unique<char[]>(ChunkSize);
  TFileFingerprint fingerprint;
  fingerprint.Add(nullptr, 0);
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, chunk.get(), ChunkSize, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return fingerprint;
    fingerprint.Add(chunk.get(), static_cast<std::size_t>(n));
    at += n;
  }
}

}  // namespace

void TFileFingerprint::Add(const void* data, std::size_t size) {
  Exists = true;
  if (size == 0) return;  // zlib takes a null buffer for a reset
  Size += size;
  Crc = static_cast<std::uint32_t>(::crc32_z(Crc, static_cast<const Bytef*>(data), size));
}

TFileStamp StampOf(const struct stat& info) {
  constexpr std::int64_t Ns = 1'000'000'000;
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
  if (!file) return errno == ENOENT ? std::optional(TFileFingerprint{}) : std::nullopt;
  struct stat info;
  if (::fstat(file.Get(), &info) != 0) return std::nullopt;
  if (!S_ISREG(info.st_mode)) return TFileFingerprint{};  // a folder or a pipe holds no file
  std::optional<TFileFingerprint> fingerprint = FingerprintOf(file.Get());
  if (fingerprint) fingerprint->Stamp = StampOf(info);
  return fingerprint;
}
