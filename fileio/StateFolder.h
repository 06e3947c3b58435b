// The user's state folder for this program, where what a run must keep
// outside the game folder lies (the recovery journal, recovery files).
#pragma once

#include <filesystem>

// "$XDG_STATE_HOME/tavrin" when that is an absolute path, else
// "<home>/.local/state/tavrin" with the home of $HOME or of the user's
// account; empty when there is no home either. The folder is not made here.
std::filesystem::path UserStateDir();

// Makes the folder and those above it where missing, the folder itself only
// for the user (mode 0700). A failure shows when a file is made in it.
void MakeUserFolder(const std::filesystem::path& folder);
