// The game folders opened last, newest first, kept in the user's settings
// (QSettings: $XDG_CONFIG_HOME/tavrin/tavrin.conf), so that the folder
// dialog of Ctrl+O offers them in its history.
#pragma once

#include <QStringList>
#include <filesystem>

class TRecentFolders {
 public:
  static constexpr int Kept = 5;

  static QStringList List();
  // The folder goes to the front; the oldest beyond Kept goes.
  static void Remember(const std::filesystem::path& folder);
};
