/*
 * Follows a path's links by hand to the folder and name of the final file, and keeps that folder
 * open for later calls relative to it.
 */
#include "FileLocation.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int MaxLinks = 40;  // the system's own limit on a path's links

TFileHandle OpenFolder(int base, const std::filesystem::path& folder) {
  const std::filesystem::path name = folder.empty() ? "." : folder;
  return TFileHandle(::openat(base, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

TFileLocation::TFileLocation(const std::filesystem::path& path)
    : FFolder(OpenFolder(AT_FDCWD, path.parent_path())), FName(path.filename().string()) {
  for (int links = 0; FFolder; ++links) {
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(FFolder.Get(), FName.c_str(), target, sizeof target);
    if (n < 0) return;  // not a link, or nothing there: this is the file
    // Forty links are followed and the next one fails; a full buffer may hold a cut-off target, so
    // it fails too.
    if (links == MaxLinks || n == static_cast<ssize_t>(sizeof target)) {
      FFolder.Close();
      errno = ELOOP;
      return;
    }
    const std::filesystem::path next(std::string(target, static_cast<std::size_t>(n)));
    FName = next.filename().string();
    // A target "b" stays in the same folder, "../x/b" starts from the link's own folder, and an
    // absolute target ignores that base.
    if (next.has_parent_path()) FFolder = OpenFolder(FFolder.Get(), next.parent_path());
  }
}
