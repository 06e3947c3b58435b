// Paths as Qt's strings and back, through UTF-8 (Utf8Path.h), so that a
// folder named outside the system's code page reaches the window and comes
// back from its dialogs whole, on Windows too.
#pragma once

#include <QString>
#include <filesystem>
#include <string>

#include "Utf8Path.h"

inline QString QStringOfPath(const std::filesystem::path& path) { return QString::fromStdString(Utf8Of(path)); }

// With the system's own separators: Qt's dialogs give "/" on Windows too.
inline std::filesystem::path PathOfQString(const QString& text) {
  return PathOfUtf8(text.toStdString()).make_preferred();
}
