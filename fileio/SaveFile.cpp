#include "SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// New files of other saves of this process may still lie about (a save
// whose removal failed); a few tries pass over them.
constexpr int NewFileTries = 100;

TFileHandle OpenFolder(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  return TFileHandle(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

TSaveFile::TSaveFile(const std::filesystem::path& target)
    : FFolder(OpenFolder(target)),
      FName(target.filename().string()),
      FFile(CreateNewFile()),
      FBuffer(FFile.Get()),
      FStream(&FBuffer) {}

TFileHandle TSaveFile::CreateNewFile() {
  if (!FFolder) return {};
  struct stat info;
  if (::fstatat(FFolder.Get(), FName.c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return {};
  }
  const std::string prefix = FName + "." + std::to_string(::getpid()) + ".";
  for (int n = 0; n < NewFileTries; ++n) {
    std::string name = prefix + std::to_string(n) + ".new";
    TFileHandle file(::openat(FFolder.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (file) FNewName = std::move(name);
    if (file || errno != EEXIST) return file;
  }
  return {};
}

TSaveFile::~TSaveFile() {
  if (!FCommitted && !FNewName.empty()) ::unlinkat(FFolder.Get(), FNewName.c_str(), 0);
}

TSaveFile::TCommit TSaveFile::Commit() {
  FStream.flush();
  if (!FStream || ::fsync(FFile.Get()) != 0 || !FFile.Close()) return TCommit::WriteFailed;
  if (::renameat(FFolder.Get(), FNewName.c_str(), FFolder.Get(), FName.c_str()) != 0) return TCommit::ReplaceFailed;
  FCommitted = true;
  const TFileHandle folder(::openat(FFolder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) ::fsync(folder.Get());
  return TCommit::Done;
}
