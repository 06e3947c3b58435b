#include "FileWriteBuf.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Writes everything to fd, retrying short writes; the number of bytes
// written, less than size only when the system reports an error, which then
// goes to error unless that holds one already. (A write that takes nothing
// and gives no reason counts as EIO.)
std::size_t WriteAll(int fd, const char* data, std::size_t size, int& error) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, std::min<std::size_t>(size - done, 1 << 30));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error == 0) error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

TFileWriteBuf::int_type TFileWriteBuf::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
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
  if (size < sizeof FBuffer) {
    std::memcpy(pptr(), data, size);
    pbump(static_cast<int>(size));
    return count;
  }
  return static_cast<std::streamsize>(WriteAll(FFd, data, size, FError));
}

int TFileWriteBuf::sync() { return Drain() ? 0 : -1; }

bool TFileWriteBuf::Drain() {
  const auto size = static_cast<std::size_t>(pptr() - pbase());
  if (WriteAll(FFd, pbase(), size, FError) != size) return false;
  setp(FBuffer, FBuffer + sizeof FBuffer);
  return true;
}
