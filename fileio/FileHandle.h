// An open file descriptor, closed when its owner goes, and the one way the
// program opens a file for reading: a regular file only, without waiting.
#pragma once

#include <filesystem>
#include <utility>

class TFileHandle {
 public:
  TFileHandle() = default;
  explicit TFileHandle(int fd) : FFd(fd) {}
  TFileHandle(TFileHandle&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
  TFileHandle& operator=(TFileHandle&& other) noexcept {
    if (this != &other) {
      Close();
      FFd = std::exchange(other.FFd, -1);
    }
    return *this;
  }
  ~TFileHandle() { Close(); }

  explicit operator bool() const { return FFd >= 0; }
  int Get() const { return FFd; }
  // Closes the file; false, errno telling why, when the system reports an
  // error (a write that had not reached the disk, for one). Closing an
  // empty handle does nothing and succeeds.
  bool Close();

 private:
  int FFd = -1;
};

// Opens the file at path for reading when it is a regular file. Anything
// else is refused, as it could block or never end: a folder with errno
// EISDIR, any other kind of file (a FIFO, a device, a socket) with ENXIO.
// The open itself never waits, not even on a FIFO without a writer. On
// failure the handle is empty and errno keeps the system's reason for the
// caller's own messages.
TFileHandle OpenRegularFile(const std::filesystem::path& path);
// Whether nothing at all is at the path, not even a link: the system says
// that no such entry exists. A path that cannot be examined is not nothing.
bool NothingAt(const std::filesystem::path& path);
