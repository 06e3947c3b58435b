#include "FileReadBuf.h"

#include <unistd.h>

#include <cerrno>
#include <ios>
#include <system_error>

#include "Interruption.h"

TFileReadBuf::int_type TFileReadBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  ThrowIfInterrupted();
  ssize_t n;
  do n = ::read(FFd, FBuffer, sizeof FBuffer);
  while (n < 0 && errno == EINTR);
  if (n < 0) throw std::ios_base::failure("read failed", std::error_code(errno, std::system_category()));
  if (n == 0) return traits_type::eof();
  setg(FBuffer, FBuffer, FBuffer + n);
  return traits_type::to_int_type(*gptr());
}

TFileReadBuf::pos_type TFileReadBuf::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) {
  off_t base = 0;
  if (dir == std::ios_base::cur) {
    // The reader stands behind the file's offset by what the buffer holds.
    base = ::lseek(FFd, 0, SEEK_CUR);
    if (base >= 0) base -= egptr() - gptr();
  } else if (dir == std::ios_base::end) {
    base = ::lseek(FFd, 0, SEEK_END);
  }
  const off_t at = base < 0 ? -1 : ::lseek(FFd, base + off, SEEK_SET);
  if (at < 0) return pos_type(off_type(-1));
  setg(FBuffer, FBuffer, FBuffer);
  return pos_type(at);
}
