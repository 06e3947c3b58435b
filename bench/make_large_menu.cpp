// Writes a large menu into a game folder (LargeMenu.h), for bench/startup.
//
//   make_large_menu GAME_FOLDER PAGES BUTTONS
#include <cstdio>
#include <exception>
#include <string>

#include "LargeMenu.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_large_menu GAME_FOLDER PAGES BUTTONS\n");
    return 2;
  }
  try {
    WriteLargeMenu(argv[1], std::stoi(argv[2]), std::stoi(argv[3]));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_large_menu: %s\n", error.what());
    return 1;
  }
  return 0;
}
