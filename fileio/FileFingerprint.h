// What a file held at one moment, to tell later whether anybody changed it:
// whether it was there, its size and the CRC-32 of its bytes (zlib's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

// What the system says of a file without reading it: which file it is, its
// size, and when its content and its entry last changed. A file whose stamp
// is the same holds the same bytes: only the system sets the time of a
// change, whatever a program does to the time of the content.
struct TFileStamp {
  std::uint64_t Device = 0, Inode = 0;  // the volume, and the file on it
  std::uint64_t Size = 0;
  std::int64_t ModifiedNs = 0, ChangedNs = 0;
  bool operator==(const TFileStamp&) const = default;
};

struct TFileFingerprint {
  bool Exists = false;
  std::uint64_t Size = 0;
  std::uint32_t Crc = 0;
  // The file's stamp when it was fingerprinted, when known: a file with the
  // same stamp need not be read again to be compared.
  std::optional<TFileStamp> Stamp;

  // Counts bytes that follow those already counted; the file then exists.
  void Add(const void* data, std::size_t size);
  // Equal when they say the same of the bytes; the stamps do not count.
  bool operator==(const TFileFingerprint& other) const {
    return Exists == other.Exists && Size == other.Size && Crc == other.Crc;
  }
};

// The fingerprint of what fd holds, read from its start; nothing when it
// cannot be read.
std::optional<TFileFingerprint> FingerprintOf(int fd);
// The stamp of the file fd holds open; nothing when it cannot be had.
std::optional<TFileStamp> StampOf(int fd);
// The stamp of the file at path, links followed; nothing where no file is or
// it cannot be examined.
std::optional<TFileStamp> StampOfFile(const std::filesystem::path& path);

// The fingerprint of the file at path, links followed, with its stamp: where no
// file is (nothing, or a folder or a pipe) Exists is false; nothing when the
// path cannot be examined or the file cannot be read.
std::optional<TFileFingerprint> FingerprintOfFile(const std::filesystem::path& path);
