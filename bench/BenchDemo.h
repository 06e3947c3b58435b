// The demo game folder the benchmarks run on: written by the demo tool's own
// code into a fresh temporary folder once per run, removed at the end, so
// that nothing is written into the build's demo folder.
#pragma once

#include <filesystem>

#include "DemoGame.h"
#include "TestSupport.h"

class TBenchDemo {
 public:
  TBenchDemo() { WriteDemoGame(Dir()); }

  const std::filesystem::path& Dir() const { return FFolder.Path(); }
  std::filesystem::path Interface() const { return Dir() / "interface"; }
  std::filesystem::path Sheet(const char* faction) const { return Interface() / "SGUI" / faction / "buttons.png"; }

 private:
  test::TempDir FFolder;
};

// The one demo folder of this run.
inline const TBenchDemo& Demo() {
  static const TBenchDemo demo;
  return demo;
}
