// What a file held at one moment, to tell later whether anybody changed it:
// whether it was there, its size and the CRC-32 of its bytes (zlib's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

struct TFileFingerprint {
  bool Exists = false;
  std::uint64_t Size = 0;
  std::uint32_t Crc = 0;

  // Counts bytes that follow those already counted; the file then exists.
  void Add(const void* data, std::size_t size);
  bool operator==(const TFileFingerprint&) const = default;
};

// The fingerprint of what fd holds, read from its start (the file's offset
// is moved); nothing when it cannot be read.
std::optional<TFileFingerprint> FingerprintOf(int fd);
// The same for the file at path, links followed: where no file is (nothing,
// or a folder or a pipe) Exists is false; nothing when the path cannot be
// examined or the file cannot be read.
std::optional<TFileFingerprint> FingerprintOfFile(const std::filesystem::path& path);
