/*
 * Maps an error code to the text the user sees and builds the exception from it; the path enters
 * the text only for codes that concern a file.
 */
#include "MenuError.h"

#include <utility>

#include "Utf8Path.h"

std::string MenuErrorText(TMenuErrorCode code, const std::filesystem::path& file) {
  switch (code) {
    case TMenuErrorCode::StreamRead: return "Stream read error";
    case TMenuErrorCode::StreamWrite: return "Stream write error";
    case TMenuErrorCode::RangeCheck: return "Range check error";
    case TMenuErrorCode::OutOfMemory: return "Out of memory";
    case TMenuErrorCode::CannotOpenFile: return "Cannot open file " + Utf8Of(file);
    case TMenuErrorCode::CannotCreateFile: return "Cannot create file " + Utf8Of(file);
    case TMenuErrorCode::NoProgramFolder: return "Cannot find the program's folder";
    case TMenuErrorCode::CannotWriteJournal: return "Cannot write the recovery journal " + Utf8Of(file);
    case TMenuErrorCode::ChangedOnDisk: return "The menu file " + Utf8Of(file) + " was changed by another program";
  }
  // Reached only by a number cast to the type that is none of the codes above: 12 gives "Menu
  // error 12".
  return "Menu error " + std::to_string(static_cast<int>(code));
}

EMenuError::EMenuError(TMenuErrorCode code, const std::filesystem::path& file, std::string detail)
    : EDetailedError(MenuErrorText(code, file), std::move(detail)), Code(code) {}
