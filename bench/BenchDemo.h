// The demo game folder the benchmarks run on: written by the demo tool's own
// code into a fresh temporary folder once per run, removed at the end, so
// that nothing is written into the build's demo folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "DemoGame.h"

class TBenchDemo {
 public:
  TBenchDemo() {
    std::string name = (std::filesystem::temp_directory_path() / "tavrin-bench-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    Dir = name;
    WriteDemoGame(Dir);
  }
  ~TBenchDemo() { std::filesystem::remove_all(Dir); }
  TBenchDemo(const TBenchDemo&) = delete;
  TBenchDemo& operator=(const TBenchDemo&) = delete;

  std::filesystem::path Interface() const { return Dir / "interface"; }
  std::filesystem::path Sheet(const char* faction) const { return Interface() / "SGUI" / faction / "buttons.png"; }

  std::filesystem::path Dir;
};

// The one demo folder of this run.
inline const TBenchDemo& Demo() {
  static const TBenchDemo demo;
  return demo;
}
