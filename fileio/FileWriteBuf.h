// Writing a file descriptor through a buffer, for the writers that take a
// std::ostream (the menu file's body).
#pragma once

#include <streambuf>

class TFileWriteBuf : public std::streambuf {
 public:
  // Writes to fd, which the caller keeps open and closes.
  explicit TFileWriteBuf(int fd) : FFd(fd) { setp(FBuffer, FBuffer + sizeof FBuffer); }

  // Why the first write that failed failed (its errno), 0 while none has:
  // the stream only knows that it failed.
  int Error() const { return FError; }

 protected:
  // A write that the system takes only in part makes the stream fail.
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;

 private:
  bool Drain();

  int FFd;
  int FError = 0;
  char FBuffer[1 << 16];
};
