// A file written in full or not at all, after the SaveFile of the Tiled
// editor: the content goes to a new file beside the target, and only Commit
// puts it in the target's place, once it is on the disk. A save that fails or
// is given up leaves the target exactly as it was and removes the new file.
//
// The save keeps the target as the user set it up: a symbolic link is saved
// through (its target replaced in its own folder), and the new file gets the
// old one's permission bits, its extended attributes (POSIX ACLs among them)
// where the file system keeps them and the user may set them, and its owner
// and group where the user may set them. A file the user may not write is
// not replaced. Only where the folder takes no new file but the target may
// be written is the target written in place, flushed to the disk: a failure
// then can leave it torn; the file keeps all it had but its content.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "FileHandle.h"
#include "FileLocation.h"
#include "FileWriteBuf.h"

// The process id in the name of a new file "<target>.<pid>.<n>.new" that a
// save left in the target's folder, 0 when the name is not one.
pid_t NewFileProcess(std::string_view name, std::string_view target);

class TSaveFile {
 public:
  enum class TCommit { Done, WriteFailed, ReplaceFailed };

  // Creates the new file "<target>.<pid>.<n>.new" in the target's folder,
  // with the first n from 0 that is free, after removing the new files that
  // saves of processes now gone left there. IsOpen() tells whether that (or
  // the open in place) worked; when not, errno tells why: the folder cannot
  // be reached or refuses the new file, the target may not be written
  // (EACCES), or a folder stands at the target (EISDIR), which a save would
  // never replace.
  explicit TSaveFile(const std::filesystem::path& target);
  TSaveFile(const TSaveFile&) = delete;
  TSaveFile& operator=(const TSaveFile&) = delete;
  // Closes and removes the new file unless Commit put it in place.
  ~TSaveFile();

  bool IsOpen() const { return static_cast<bool>(FFile); }
  // Whether the target is written in place (the folder takes no new file):
  // a failure can then leave it torn.
  bool InPlace() const { return FInPlace; }
  // Where the content goes. A write that the system takes only in part
  // makes the stream fail.
  std::ostream& Stream() { return FStream; }

  // Once, after the content is written: flushes the stream, gives the new
  // file the old one's setup as far as the system lets it, writes the file
  // to the disk and closes it (WriteFailed when any of that but the setup
  // fails), calls beforeReplace, renames the new file over the target
  // (ReplaceFailed), then flushes the folder's entries, which some file
  // systems cannot: the rename stands either way. Written in place, the
  // target is cut to the content and flushed, and beforeReplace is called
  // then. After WriteFailed or ReplaceFailed, errno tells why: for a write
  // of the stream that failed, the reason of the first such write.
  TCommit Commit(const std::function<void()>& beforeReplace = {});
  // The fingerprint of what was written, complete once the content is on
  // the disk (for beforeReplace), with the stamp of the file in the
  // target's place once Commit is Done (none when another file took its
  // place meanwhile).
  const TFileFingerprint& Written() const { return FWritten; }

 private:
  TFileHandle OpenFile();
  TFileHandle CreateNewFile(bool targetExists);
  void RemoveLeftNewFiles() const;
  // Commit's part for a new file: it written to the disk, closed, and put
  // in the target's place, each system in its own way.
  TCommit ReplaceTarget(const std::function<void()>& beforeReplace);
  // The old file's owner, extended attributes and mode on the new file,
  // once its content is written: a write clears the set-id bits and a file
  // capability.
  void CopySetup();

  TFileLocation FTarget;
  std::string FNewName;             // the new file's, once this save has created it
  std::optional<struct stat> FOld;  // the target's, when it is a regular file to replace
  bool FInPlace = false;
  TFileHandle FFile;
  TFileFingerprint FWritten;
  TFileWriteBuf FBuffer;
  std::ostream FStream;
  bool FCommitted = false;
};
