#include "FileLocation.h"

#include <cerrno>

namespace fs = std::filesystem;

namespace {

constexpr int MaxLinks = 40;  // as on Linux; Windows itself allows 63

}  // namespace

TFileLocation::TFileLocation(const fs::path& path) : FName(path.filename()) {
  fs::path folder = fs::absolute(path).parent_path();
  for (int links = 0;; ++links) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
      errno = fs::exists(folder, error) ? ENOTDIR : ENOENT;
      return;
    }
    const fs::path at = folder / FName;
    if (!fs::is_symlink(fs::symlink_status(at, error))) break;  // not a link, or nothing there: this is the file
    if (links == MaxLinks) {
      errno = ELOOP;
      return;
    }
    const fs::path next = fs::read_symlink(at, error);
    if (error) break;
    FName = next.filename();
    if (next.has_parent_path()) folder = next.is_absolute() ? next.parent_path() : folder / next.parent_path();
  }
  FFolder = folder;
}
