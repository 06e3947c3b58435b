#include "SaveFile.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <utility>

#include "SystemCalls.h"
#include "Utf8Path.h"
#include "WindowsFile.h"

namespace fs = std::filesystem;

namespace {

// New files of other saves of this process may still lie about (a save
// whose removal failed); a few tries pass over them.
constexpr int NewFileTries = 100;

}  // namespace

TSaveFile::TSaveFile(const fs::path& target)
    : FTarget(target), FFile(OpenFile()), FBuffer(FFile.Get(), &FWritten), FStream(&FBuffer) {
  FWritten.Add(nullptr, 0);  // a file, even when nothing is written to it
}

TFileHandle TSaveFile::OpenFile() {
  if (!FTarget) return {};
  const fs::path target = FTarget.Path();
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  const bool regular = attributes != INVALID_FILE_ATTRIBUTES;
  if (regular && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = EISDIR;
    return {};
  }
  // The read-only attribute is Windows' own "may not be written".
  if (regular && (attributes & FILE_ATTRIBUTE_READONLY)) {
    errno = EACCES;
    return {};
  }
  RemoveLeftNewFiles();
  TFileHandle file = CreateNewFile(regular);
  if (file) {
    if (regular) {
      struct stat old;
      if (::_wstat64(target.c_str(), &old) == 0) FOld = old;
    }
    return file;
  }
  if (!regular) return file;
  // The folder takes no new file: the target itself, written in place.
  const int error = errno;
  file = OpenWindowsFile(target, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  FInPlace = static_cast<bool>(file);
  if (!file) errno = error;
  return file;
}

TFileHandle TSaveFile::CreateNewFile(bool) {
  const std::string prefix = Utf8Of(FTarget.Name()) + "." + std::to_string(ProcessId()) + ".";
  for (int n = 0; n < NewFileTries; ++n) {
    std::string name = prefix + std::to_string(n) + ".new";
    TFileHandle file = OpenWindowsFile(FTarget.Folder() / PathOfUtf8(name), GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    if (file) FNewName = std::move(name);
    if (file || errno != EEXIST) return file;
  }
  return {};
}

void TSaveFile::RemoveLeftNewFiles() const {
  const std::string target = Utf8Of(FTarget.Name());
  std::error_code error;
  for (auto entry = fs::directory_iterator(FTarget.Folder(), error); !error && entry != fs::directory_iterator();
       entry.increment(error)) {
    const pid_t pid = NewFileProcess(Utf8Of(entry->path().filename()), target);
    if (pid != 0 && pid != ProcessId() && !ProcessRuns(pid)) ::DeleteFileW(entry->path().c_str());
  }
}

TSaveFile::~TSaveFile() {
  // Removed while open the file goes when it is closed, just after.
  if (!FCommitted && !FNewName.empty()) ::DeleteFileW((FTarget.Folder() / PathOfUtf8(FNewName)).c_str());
}

TSaveFile::TCommit TSaveFile::ReplaceTarget(const std::function<void()>& beforeReplace) {
  if (!SyncFile(FFile.Get())) return TCommit::WriteFailed;
  const std::optional<TFileStamp> written = StampOf(FFile.Get());
  if (!FFile.Close()) return TCommit::WriteFailed;
  if (beforeReplace) beforeReplace();
  const fs::path target = FTarget.Path(), newFile = FTarget.Folder() / PathOfUtf8(FNewName);
  // ReplaceFileW gives the new file the old one's attributes and security;
  // where there is no old file, a plain move.
  const bool replaced =
      FOld ? ::ReplaceFileW(target.c_str(), newFile.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
           : ::MoveFileExW(newFile.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!replaced) {
    errno = ErrnoOf(::GetLastError());
    return TCommit::ReplaceFailed;
  }
  FCommitted = true;
  const std::optional<TFileStamp> stamp = StampOfFile(target);
  if (written && stamp && stamp->Device == written->Device && stamp->Inode == written->Inode) FWritten.Stamp = stamp;
  return TCommit::Done;
}
