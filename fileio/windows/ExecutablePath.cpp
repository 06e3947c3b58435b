#include "ExecutablePath.h"

#include <windows.h>

#include <string>

namespace fs = std::filesystem;

// Windows names the running program's file itself, whatever it was started
// as; a shortcut is no link the program is started through.
fs::path ExecutablePath(const char*) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

fs::path ExecutableDir(const char* argv0) { return ExecutablePath(argv0).parent_path(); }
