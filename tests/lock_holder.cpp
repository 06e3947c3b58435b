// A second process for the Windows tests of the lock: takes the lock of the
// file named on its command line, says "held" or "not held" on a line, and
// keeps it until its standard input ends.
#include <windows.h>

#include <cstdio>
#include <filesystem>

#include "FileLock.h"
#include "SystemCalls.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  PrepareProcess();
  const TFileLock lock{std::filesystem::path(argv[1])};
  std::printf("%s\n", lock.State() == TFileLock::TState::Held ? "held" : "not held");
  std::fflush(stdout);
  char byte;
  while (std::fread(&byte, 1, 1, stdin) == 1) {
  }
  return 0;
}
