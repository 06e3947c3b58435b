// Where a file lies: its folder held open and its name in that folder, with
// the symbolic links that name it followed to the file they lead to. Every
// later step works relative to the folder, so a path near the system's limit
// stays usable however long the names made beside the file, and a link's
// target is replaced in its own folder while the link stays.
#pragma once

#include <filesystem>
#include <string>

#include "FileHandle.h"

class TFileLocation {
 public:
  // Follows the links at the path's last component, as the system would (40
  // at most). When a folder on the way cannot be opened the location is
  // empty, errno telling why; the file itself need not exist.
  explicit TFileLocation(const std::filesystem::path& path);

#ifdef _WIN32
  // Windows works relative to no open folder: the folder's path.
  explicit operator bool() const { return !FFolder.empty(); }
  const std::filesystem::path& Folder() const { return FFolder; }
  const std::filesystem::path& Name() const { return FName; }
  std::filesystem::path Path() const { return FFolder / FName; }

 private:
  std::filesystem::path FFolder, FName;
#else
  explicit operator bool() const { return static_cast<bool>(FFolder); }
  // The folder, opened with O_PATH: good for the *at calls, not for reading.
  int Folder() const { return FFolder.Get(); }
  const std::string& Name() const { return FName; }

 private:
  TFileHandle FFolder;
  std::string FName;
#endif
};
