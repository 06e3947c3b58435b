// The errors of the menu store, in one catalogue: a code for each, and the
// text that what() gives and the user sees.
#pragma once

#include <filesystem>
#include <string>

#include "DetailedError.h"

enum class TMenuErrorCode {
  StreamRead,          // "Stream read error": a short read
  StreamWrite,         // "Stream write error": a short write
  RangeCheck,          // "Range check error": a bad count or cell value
  OutOfMemory,         // "Out of memory": records that cannot be allocated
  CannotOpenFile,      // "Cannot open file <file>"
  CannotCreateFile,    // "Cannot create file <file>"
  NoProgramFolder,     // "Cannot find the program's folder"
  CannotWriteJournal,  // "Cannot write the recovery journal <file>"
  ChangedOnDisk,       // "The menu file <file> was changed by another program"
};

// The text of an error; file is named by the errors of a file only.
std::string MenuErrorText(TMenuErrorCode code, const std::filesystem::path& file = {});

class EMenuError : public EDetailedError {
 public:
  explicit EMenuError(TMenuErrorCode code, const std::filesystem::path& file = {}, std::string detail = {});
  TMenuErrorCode Code;
};
