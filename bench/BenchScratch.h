// The folder for the files of a benchmark run, on a memory file system when
// there is one (/dev/shm) so that the disk's writeback does not blur the
// figures; made on first use and removed at the end of the run.
#pragma once

#include <filesystem>

#include "TestSupport.h"

inline const std::filesystem::path& Scratch() {
  namespace fs = std::filesystem;
  static const test::TempDir scratch(fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path());
  return scratch.Path();
}
