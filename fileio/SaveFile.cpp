/*
 * Recognises the names of new files that saves leave, and finishes a save through ReplaceTarget
 * or, in place, on the open target itself.
 */
#include "SaveFile.h"

#include <cerrno>
#include <charconv>

#include "FileFingerprint.h"
#include "SystemCalls.h"

pid_t NewFileProcess(std::string_view name, std::string_view target) {
  if (!name.starts_with(target) || !name.ends_with(".new")) return 0;
  // With target "menu.dat", "menu.dat.123.0.new" leaves ".123.0", which gives 123.
  name = name.substr(target.size(), name.size() - target.size() - 4);  // ".<pid>.<n>"
  pid_t pid = 0;
  if (name.size() < 4 || name[0] != '.') return 0;
  const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), pid);
  if (error != std::errc() || pid <= 0 || *end != '.' || end + 1 == name.data() + name.size()) return 0;
  for (const char* c = end + 1; c != name.data() + name.size(); ++c)
    if (*c < '0' || *c > '9') return 0;
  return pid;
}

TSaveFile::TCommit TSaveFile::Commit(const std::function<void()>& beforeReplace) {
  FStream.flush();
  if (!FStream) {
    errno = FBuffer.Error();  // the write may lie long behind, other calls since
    return TCommit::WriteFailed;
  }
  if (!FInPlace) return ReplaceTarget(beforeReplace);
  // The offset is where the content ends, and what the target held beyond it is cut: at offset
  // 100, an old 150-byte file becomes 100.
  const std::int64_t size = FileOffset(FFile.Get());
  if (size < 0 || !TruncateFile(FFile.Get(), static_cast<std::uint64_t>(size)) || !SyncFile(FFile.Get()))
    return TCommit::WriteFailed;
  // Taken after the cut and the sync, which may change the file's times, and before Close, as it
  // needs the descriptor.
  FWritten.Stamp = StampOf(FFile.Get());
  if (!FFile.Close()) return TCommit::WriteFailed;
  FCommitted = true;
  if (beforeReplace) beforeReplace();
  return TCommit::Done;
}
