/*
 * Gathers small writes in a 64 KiB buffer and sends larger ones straight to the descriptor. Both
 * ways end in WriteAll, which retries, feeds the fingerprint and keeps the first error. Bytes
 * still in the buffer reach the file only through a flush, so the stream must be flushed before
 * the descriptor is closed.
 */
#include "FileWriteBuf.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Retries short writes; a failure goes to FError unless that holds one
// already. (A write that takes nothing and gives no reason counts as EIO.)
bool TFileWriteBuf::WriteAll(const char* data, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(FFd, data + done, std::min<std::size_t>(size - done, 1 << 30));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (FError == 0) FError = n < 0 ? errno : EIO;
      return false;
    }
    if (FFingerprint) FFingerprint->Add(data + done, static_cast<std::size_t>(n));
    done += static_cast<std::size_t>(n);
  }
  return true;
}

TFileWriteBuf::int_type TFileWriteBuf::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  // An eof argument asks only for the drain; any other character fits, as the buffer is empty now.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize TFileWriteBuf::xsputn(const char* data, std::streamsize count) {
  const auto size = static_cast<std::size_t>(count);
  if (size <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), data, size);
    pbump(static_cast<int>(size));
    return count;
  }
  if (!Drain()) return 0;
  // Drain has already sent the older bytes, so a block of 65536 or more can bypass the buffer
  // without overtaking them.
  if (size < sizeof FBuffer) {
    std::memcpy(pptr(), data, size);
    pbump(static_cast<int>(size));
    return count;
  }
  return WriteAll(data, size) ? count : 0;
}

int TFileWriteBuf::sync() { return Drain() ? 0 : -1; }

bool TFileWriteBuf::Drain() {
  const auto size = static_cast<std::size_t>(pptr() - pbase());
  if (!WriteAll(pbase(), size)) return false;
  setp(FBuffer, FBuffer + sizeof FBuffer);
  return true;
}
