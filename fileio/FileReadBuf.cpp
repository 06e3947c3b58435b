#include "FileReadBuf.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ios>
#include <system_error>

#include "Interruption.h"

namespace {

// A large read goes into the reader's memory in pieces of this size, each
// counted into the fingerprint while it is still in the processor's cache.
constexpr std::size_t DirectReadBytes = std::size_t{256} << 10;

}  // namespace

TFileReadBuf::TFileReadBuf(int fd, TFileFingerprint* fingerprint)
    : FFd(fd), FFingerprint(fingerprint), FOffset(::lseek(fd, 0, SEEK_CUR)), FCounted(FOffset) {}

std::size_t TFileReadBuf::Read(char* data, std::size_t size) {
  ThrowIfInterrupted();
  ssize_t n;
  do n = ::read(FFd, data, size);
  while (n < 0 && errno == EINTR);
  if (n < 0) throw std::ios_base::failure("read failed", std::error_code(errno, std::system_category()));
  if (FOffset >= 0) {
    // The part not counted yet: a reader that seeks back reads bytes again.
    const off_t end = FOffset + n;
    if (FFingerprint && end > FCounted && FOffset <= FCounted) {
      FFingerprint->Add(data + (FCounted - FOffset), static_cast<std::size_t>(end - FCounted));
      FCounted = end;
    }
    FOffset = end;
  } else if (FFingerprint) {
    FFingerprint->Add(data, static_cast<std::size_t>(n));
  }
  return static_cast<std::size_t>(n);
}

TFileReadBuf::int_type TFileReadBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const std::size_t n = Read(FBuffer, sizeof FBuffer);
  if (n == 0) return traits_type::eof();
  setg(FBuffer, FBuffer, FBuffer + n);
  return traits_type::to_int_type(*gptr());
}

std::streamsize TFileReadBuf::xsgetn(char_type* data, std::streamsize count) {
  auto wanted = static_cast<std::size_t>(count);
  const std::size_t held = std::min<std::size_t>(wanted, static_cast<std::size_t>(egptr() - gptr()));
  if (held > 0) {
    std::memcpy(data, gptr(), held);
    gbump(static_cast<int>(held));
  }
  std::size_t done = held;
  // What is left: a small part through the buffer, a large one straight
  // into the reader's memory.
  while (done < wanted) {
    if (wanted - done < sizeof FBuffer) {
      const std::streamsize rest = std::streambuf::xsgetn(data + done, static_cast<std::streamsize>(wanted - done));
      return static_cast<std::streamsize>(done) + rest;
    }
    const std::size_t n = Read(data + done, std::min(wanted - done, DirectReadBytes));
    if (n == 0) break;
    done += n;
  }
  return static_cast<std::streamsize>(done);
}

bool TFileReadBuf::CountRest() {
  setg(FBuffer, FBuffer, FBuffer);
  try {
    while (Read(FBuffer, sizeof FBuffer) > 0) {
    }
  } catch (const std::ios_base::failure& failure) {
    errno = failure.code().value();
    return false;
  }
  return true;
}

TFileReadBuf::pos_type TFileReadBuf::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) {
  if (FOffset < 0) return pos_type(off_type(-1));
  off_t base = 0;
  if (dir == std::ios_base::cur) {
    // The reader stands behind the file's offset by what the buffer holds.
    base = FOffset - (egptr() - gptr());
  } else if (dir == std::ios_base::end) {
    base = ::lseek(FFd, 0, SEEK_END);
  }
  const off_t at = base < 0 ? -1 : ::lseek(FFd, base + off, SEEK_SET);
  if (at < 0) return pos_type(off_type(-1));
  FOffset = at;
  setg(FBuffer, FBuffer, FBuffer);
  return pos_type(at);
}
