// The user's folders for this program outside the game folder: the state
// folder, where what a run must keep lies (the recovery journal, recovery
// files), and the cache folder, where what can be made again lies (the icons
// cut from the icon sheets).
#pragma once

#include <filesystem>

// "$XDG_STATE_HOME/tavrin" when that is an absolute path, else
// "<home>/.local/state/tavrin" with the home of $HOME or of the user's
// account (on Windows "%LOCALAPPDATA%\tavrin\state"); empty when there is
// no home either. The folder is not made here.
std::filesystem::path UserStateDir();

// The same for the cache folder: "$XDG_CACHE_HOME/tavrin", else
// "<home>/.cache/tavrin" (on Windows "%LOCALAPPDATA%\tavrin\cache").
std::filesystem::path UserCacheDir();

// Makes the folder and those above it where missing, the folder itself only
// for the user (mode 0700). A failure shows when a file is made in it.
void MakeUserFolder(const std::filesystem::path& folder);
