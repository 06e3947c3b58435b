#include "SaveFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "FileStamp.h"

namespace {

// New files of other saves of this process may still lie about (a save
// whose removal failed); a few tries pass over them.
constexpr int NewFileTries = 100;

// The old file's owner and group where the user may set them, else its
// group alone; else the new file stays the user's own.
void CopyOwner(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  }
}

// The names of the file's extended attributes; none where the file system
// keeps none.
std::vector<std::string> AttributeNames(int fd) {
  std::string list(XATTR_LIST_MAX, '\0');
  const ssize_t size = ::flistxattr(fd, list.data(), list.size());
  list.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
  std::vector<std::string> names;
  // Each name ends in a NUL.
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = std::min(list.find('\0', at), list.size());
    if (end > at) names.emplace_back(list, at, end - at);
    at = end + 1;
  }
  return names;
}

// The old file's extended attributes, POSIX ACLs among them, on the new
// file, which drops those it got from elsewhere (a folder's default ACL).
// An attribute that cannot be read or set is passed over.
void CopyAttributes(int oldFd, int newFd) {
  const std::vector<std::string> names = AttributeNames(oldFd);
  for (const std::string& name : AttributeNames(newFd))
    if (std::find(names.begin(), names.end(), name) == names.end()) ::fremovexattr(newFd, name.c_str());
  std::string value(XATTR_SIZE_MAX, '\0');
  for (const std::string& name : names) {
    const ssize_t size = ::fgetxattr(oldFd, name.c_str(), value.data(), value.size());
    if (size >= 0) ::fsetxattr(newFd, name.c_str(), value.data(), static_cast<std::size_t>(size), 0);
  }
}

bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

TSaveFile::TSaveFile(const std::filesystem::path& target)
    : FTarget(target), FFile(OpenFile()), FBuffer(FFile.Get(), &FWritten), FStream(&FBuffer) {
  FWritten.Add(nullptr, 0);  // a file, even when nothing is written to it
}

TFileHandle TSaveFile::OpenFile() {
  if (!FTarget) return {};
  struct stat old;
  const bool exists = ::fstatat(FTarget.Folder(), FTarget.Name().c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    return {};
  }
  const bool regular = exists && S_ISREG(old.st_mode);
  if (regular && ::faccessat(FTarget.Folder(), FTarget.Name().c_str(), W_OK, AT_EACCESS) != 0) return {};
  RemoveLeftNewFiles();
  TFileHandle file = CreateNewFile(regular);
  if (file) {
    if (regular) FOld = old;
    return file;
  }
  if (!regular) return file;
  // The folder takes no new file: the target itself, written in place.
  const int error = errno;
  file = TFileHandle(::openat(FTarget.Folder(), FTarget.Name().c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
  FInPlace = static_cast<bool>(file);
  if (!file) errno = error;
  return file;
}

TFileHandle TSaveFile::CreateNewFile(bool targetExists) {
  const std::string prefix = FTarget.Name() + "." + std::to_string(::getpid()) + ".";
  // Private until it has the old file's bits.
  const mode_t mode = targetExists ? 0600 : 0666;
  for (int n = 0; n < NewFileTries; ++n) {
    std::string name = prefix + std::to_string(n) + ".new";
    TFileHandle file(
        ::openat(FTarget.Folder(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
    if (file) FNewName = std::move(name);
    if (file || errno != EEXIST) return file;
  }
  return {};
}

void TSaveFile::RemoveLeftNewFiles() const {
  const int fd = ::openat(FTarget.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* folder = ::fdopendir(fd);
  if (!folder) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(folder)) {
    const pid_t pid = NewFileProcess(entry->d_name, FTarget.Name());
    if (pid != 0 && pid != ::getpid() && ProcessIsGone(pid)) ::unlinkat(FTarget.Folder(), entry->d_name, 0);
  }
  ::closedir(folder);
}

TSaveFile::~TSaveFile() {
  if (!FCommitted && !FNewName.empty()) ::unlinkat(FTarget.Folder(), FNewName.c_str(), 0);
}

TSaveFile::TCommit TSaveFile::ReplaceTarget(const std::function<void()>& beforeReplace) {
  if (FOld) CopySetup();
  if (::fsync(FFile.Get()) != 0) return TCommit::WriteFailed;
  const std::optional<TFileStamp> written = StampOf(FFile.Get());
  if (!FFile.Close()) return TCommit::WriteFailed;
  if (beforeReplace) beforeReplace();
  if (::renameat(FTarget.Folder(), FNewName.c_str(), FTarget.Folder(), FTarget.Name().c_str()) != 0)
    return TCommit::ReplaceFailed;
  FCommitted = true;
  // The rename is a change of the file's entry: its stamp is the one after
  // it, when the name still holds the file this save wrote.
  struct stat info;
  if (written && ::fstatat(FTarget.Folder(), FTarget.Name().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      info.st_dev == written->Device && info.st_ino == written->Inode)
    FWritten.Stamp = StampOf(info);
  const TFileHandle folder(::openat(FTarget.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) ::fsync(folder.Get());
  return TCommit::Done;
}

void TSaveFile::CopySetup() {
  // The owner first, as a change of owner clears the set-id bits and a file
  // capability; the mode last, over what the ACL's mask made of the group
  // bits, so that both end as the old file's.
  CopyOwner(FFile.Get(), *FOld);
  const TFileHandle old(
      ::openat(FTarget.Folder(), FTarget.Name().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
  if (old) CopyAttributes(old.Get(), FFile.Get());
  ::fchmod(FFile.Get(), FOld->st_mode & 07777);
}
