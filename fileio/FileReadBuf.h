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
  // Seeks the file, so that a reader can learn its size ahead; a file that
  // cannot seek (a pipe) answers -1. The buffer is emptied.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(pos, std::ios_base::beg, which);
  }

 private:
  int FFd;
  char FBuffer[1 << 16];
};
