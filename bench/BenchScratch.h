// A folder for the files of a benchmark run, on a memory file system when
// there is one (/dev/shm) so that the disk's writeback does not blur the
// figures; made on first use and removed at the end of the run.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

class TBenchScratch {
 public:
  TBenchScratch() {
    namespace fs = std::filesystem;
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string name = (base / "tavrin-bench-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    Dir = name;
  }
  ~TBenchScratch() { std::filesystem::remove_all(Dir); }
  TBenchScratch(const TBenchScratch&) = delete;
  TBenchScratch& operator=(const TBenchScratch&) = delete;

  std::filesystem::path Dir;
};

inline const TBenchScratch& Scratch() {
  static const TBenchScratch scratch;
  return scratch;
}
