// Reading a file descriptor through a buffer, for the readers that take a
// std::streambuf (the layout list, the icon sheets).
#pragma once

#include <streambuf>

class TFileReadBuf : public std::streambuf {
 public:
  // Reads fd, which the caller keeps open and closes.
  explicit TFileReadBuf(int fd) : FFd(fd) {}

 protected:
  // A read that the system fails throws std::ios_base::failure carrying the
  // system's code; once the program is asked to end (Interruption.h), the
  // next read throws EInterrupted instead of reading.
  int_type underflow() override;

 private:
  int FFd;
  char FBuffer[1 << 16];
};
