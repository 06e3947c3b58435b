// Opening a file on Windows as the program needs it everywhere: by its wide
// name, shared for reading, writing and removal (so that, as on Linux, a
// save may replace and a run may remove a file that another holds open),
// handed over as a C runtime descriptor in binary mode.
#pragma once

#include <windows.h>

#include <filesystem>

#include "FileHandle.h"

// On failure the handle is empty and errno tells why.
TFileHandle OpenWindowsFile(const std::filesystem::path& path, DWORD access, DWORD disposition, int crtFlags = 0);
// The system handle of a descriptor.
HANDLE HandleOf(int fd);
// The errno that stands for a Windows error code.
int ErrnoOf(DWORD error);
