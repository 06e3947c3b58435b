/*
 * Opens disk files for reading and closes descriptors, translating Windows errors to errno so that
 * callers can test the same values as on POSIX.
 */
#include "FileHandle.h"

#include <io.h>
#include <windows.h>

#include <cerrno>

#include "WindowsFile.h"

bool TFileHandle::Close() {
  const int fd = std::exchange(FFd, -1);
  return fd < 0 || ::_close(fd) == 0;
}

TFileHandle OpenRegularFile(const std::filesystem::path& path) {
  // Folders are sorted out by attributes before the open, so they report EISDIR.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    errno = ErrnoOf(::GetLastError());
    return {};
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    errno = EISDIR;
    return {};
  }
  TFileHandle file = OpenWindowsFile(path, GENERIC_READ, OPEN_EXISTING);
  if (file && ::GetFileType(HandleOf(file.Get())) != FILE_TYPE_DISK) {  // a device, a pipe
    file.Close();
    errno = ENXIO;
  }
  return file;
}

bool NothingAt(const std::filesystem::path& path) {
  if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = ::GetLastError();
  // Other errors, such as denied access, do not prove absence and give false.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
