// Writing a file descriptor through a buffer, for the writers that take a
// std::ostream (the menu file's body). It can take the fingerprint of what
// it writes as it goes, so that a save needs no second pass for it.
#pragma once

#include <streambuf>

#include "FileFingerprint.h"

class TFileWriteBuf : public std::streambuf {
 public:
  // Writes to fd, which the caller keeps open and closes; with a
  // fingerprint, every byte the system takes is counted into it.
  explicit TFileWriteBuf(int fd, TFileFingerprint* fingerprint = nullptr) : FFd(fd), FFingerprint(fingerprint) {
    setp(FBuffer, FBuffer + sizeof FBuffer);
  }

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

  // Writes everything, counting what is written; false on a failure.
  bool WriteAll(const char* data, std::size_t size);

  int FFd;
  TFileFingerprint* FFingerprint;
  int FError = 0;
  char FBuffer[1 << 16];
};
