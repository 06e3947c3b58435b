// Writes a demo game folder: make_demo_game <folder>.
#include <cstdio>
#include <exception>

#include "DemoGame.h"

// Exit status 2 means a wrong argument count, 1 a demo that could not be written, its reason on
// standard error.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <game folder>\n", argv[0]);
    return 2;
  }
  try {
    WriteDemoGame(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
