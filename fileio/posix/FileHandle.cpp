/*
 * Opens regular files for reading and closes descriptors, with the reason for a refusal left in
 * errno.
 */
#include "FileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool TFileHandle::Close() {
  // The member is emptied first, so a second Close finds -1 and succeeds without closing a reused
  // number.
  const int fd = std::exchange(FFd, -1);
  return fd < 0 || ::close(fd) == 0;
}

TFileHandle OpenRegularFile(const std::filesystem::path& path) {
  // O_NONBLOCK keeps a pipe without a writer from stalling the open before fstat can turn it away.
  TFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file) return file;
  struct stat info;
  if (::fstat(file.Get(), &info) != 0) {
    const int error = errno;
    file.Close();
    errno = error;
  } else if (!S_ISREG(info.st_mode)) {
    file.Close();
    errno = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
  }
  return file;
}

bool NothingAt(const std::filesystem::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}
