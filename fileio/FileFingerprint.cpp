/*
 * Folds bytes into a running size and CRC-32, piece by piece, so the pieces must arrive in file
 * order.
 */
#include "FileFingerprint.h"

#include <zlib.h>

#include <memory>

#include "SystemCalls.h"

void TFileFingerprint::Add(const void* data, std::size_t size) {
  Exists = true;
  if (size == 0) return;  // zlib takes a null buffer for a reset
  Size += size;
  Crc = static_cast<std::uint32_t>(::crc32_z(Crc, static_cast<const Bytef*>(data), size));
}

std::optional<TFileFingerprint> FingerprintOf(int fd) {
  constexpr std::size_t ChunkSize = 1 << 16;
  const auto chunk = std::make_unique<char[]>(ChunkSize);
  TFileFingerprint fingerprint;
  // An empty file yields no chunk, so this call alone marks it as existing, with size and CRC left
  // at 0.
  fingerprint.Add(nullptr, 0);
  for (std::uint64_t at = 0;;) {
    const std::int64_t n = ReadAt(fd, chunk.get(), ChunkSize, at);
    if (n < 0) return std::nullopt;
    if (n == 0) return fingerprint;
    fingerprint.Add(chunk.get(), static_cast<std::size_t>(n));
    at += static_cast<std::uint64_t>(n);
  }
}
