// The folder of installed programs, which on Windows only an administrator
// may change ("C:\Program Files"): a game installed there cannot have its
// menu saved by a user, who must run the editor on a copy of the game.
#pragma once

#include <filesystem>

// The folder of installed programs that holds the file, as the environment
// names it on Windows (%ProgramFiles%, %ProgramFiles(x86)%,
// %ProgramW6432%); empty where none holds it, and always on Linux, where a
// folder's owner and modes tell what a user may change.
std::filesystem::path ProgramsFolderHolding(const std::filesystem::path& file);
