// Reading a file descriptor through a buffer, for the readers that take a
// std::streambuf (the layout list, the icon sheets, the menu file). A large
// read goes straight into the reader's memory, past the buffer. It can take
// the fingerprint of the file's bytes as they are read, so that a reader of
// a whole file needs no second pass for it.
#pragma once

#include <sys/types.h>

#include <streambuf>

#include "FileFingerprint.h"

class TFileReadBuf : public std::streambuf {
 public:
  // Reads fd, which the caller keeps open and closes, from where its offset
  // stands. With a fingerprint, every byte of the file from that offset on
  // is counted into it once, in the file's order, however the reader seeks
  // back and reads again.
  explicit TFileReadBuf(int fd, TFileFingerprint* fingerprint = nullptr);

  // Reads the rest of the file, counting it into the fingerprint: for a
  // reader that stops before the file's end. False when a read fails, errno
  // telling why.
  bool CountRest();

 protected:
  // A read that the system fails throws std::ios_base::failure carrying the
  // system's code; once the program is asked to end (Interruption.h), the
  // next read throws EInterrupted instead of reading.
  int_type underflow() override;
  std::streamsize xsgetn(char_type* data, std::streamsize count) override;
  // Seeks the file, so that a reader can learn its size ahead; a file that
  // cannot seek (a pipe) answers -1. The buffer is emptied.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(pos, std::ios_base::beg, which);
  }

 private:
  // One read of at most size bytes into data: the count, 0 at the end.
  std::size_t Read(char* data, std::size_t size);

  int FFd;
  TFileFingerprint* FFingerprint;
  off_t FOffset;   // of the fd: where the next read starts; -1 where it cannot seek
  off_t FCounted;  // the bytes from the start counted into the fingerprint
  char FBuffer[1 << 16];
};
