// Where the running program's own file lies: every path the program uses
// starts at its folder.
#pragma once

#include <filesystem>
#include <string_view>

// The full path of the running program's file, as the system's link
// selfLink ("/proc/self/exe") gives it. Where that link cannot be read (no
// /proc in a container or a chroot, a path beyond the system's limit), the
// path the program was started as: argv0 from the current folder when it
// holds a "/", else the first executable regular file of that name in the
// folders of searchPath (PATH: separated by ":", an empty entry standing for
// the current folder), as the shell found it. Symbolic links are followed
// there, as the system's link does. Empty when neither gives an existing
// file.
std::filesystem::path ExecutablePath(const std::filesystem::path& selfLink, std::string_view argv0,
                                     std::string_view searchPath);
// The path the program was started as, its links not followed: argv0
// (from the current folder) when it holds a "/", else the first executable
// regular file of that name in the folders of searchPath, as above. Empty
// when it names no regular file.
std::filesystem::path StartedPath(std::string_view argv0, std::string_view searchPath);
// The same for this process: "/proc/self/exe" and the PATH of its
// environment, "/bin:/usr/bin" without one. argv0 may be null.
std::filesystem::path ExecutablePath(const char* argv0);
std::filesystem::path StartedPath(const char* argv0);

// The folder of the running executable, which was started as argv0: the
// folder that the path it was started as (StartedPath) lies in, when that
// path leads to the running program's file and that folder holds a game (an
// "interface" folder), so that a symbolic link to the program in a game
// folder opens that folder, and one in a folder of PATH does not; otherwise
// the folder of the program's file (ExecutablePath: /proc/self/exe, else
// argv0). Never the current directory, unless the program was started from
// there. Empty when it cannot be found, which the start-up reports.
std::filesystem::path ExecutableDir(const char* argv0);
