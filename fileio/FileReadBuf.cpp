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
