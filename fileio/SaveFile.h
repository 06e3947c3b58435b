// A file written in full or not at all, after the SaveFile of the Tiled
// editor: the content goes to a new file beside the target, and only Commit
// puts it in the target's place, once it is on the disk. A save that fails or
// is given up leaves the target exactly as it was and removes the new file.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "FileHandle.h"
#include "FileWriteBuf.h"

class TSaveFile {
 public:
  enum class TCommit { Done, WriteFailed, ReplaceFailed };

  // Creates the new file "<target>.<pid>.<n>.new" in the target's folder,
  // with the first n from 0 that is free. IsOpen() tells whether that
  // worked; when not, errno tells why: the folder cannot be reached or
  // refuses the new file, or a folder stands at the target (EISDIR), which a
  // save would never replace.
  explicit TSaveFile(const std::filesystem::path& target);
  TSaveFile(const TSaveFile&) = delete;
  TSaveFile& operator=(const TSaveFile&) = delete;
  // Closes and removes the new file unless Commit put it in place.
  ~TSaveFile();

  bool IsOpen() const { return static_cast<bool>(FFile); }
  // Where the content goes. A write that the system takes only in part
  // makes the stream fail.
  std::ostream& Stream() { return FStream; }

  // Once, after the content is written: flushes the stream, writes the new
  // file to the disk and closes it (WriteFailed when any of that fails),
  // renames it over the target (ReplaceFailed), then flushes the folder's
  // entries, which some file systems cannot: the rename stands either way.
  TCommit Commit();

 private:
  TFileHandle CreateNewFile();

  // The folder is held open (O_PATH: no right to read it is needed) and
  // every name is taken relative to it.
  TFileHandle FFolder;
  std::string FName;     // the target's name in the folder
  std::string FNewName;  // the new file's, once this save has created it
  TFileHandle FFile;
  TFileWriteBuf FBuffer;
  std::ostream FStream;
  bool FCommitted = false;
};
