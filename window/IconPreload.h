// The three icon sheets cut on a thread of their own, begun by the program
// entry before the window toolkit starts: cutting them is the longest step
// of the start-up, and so it runs beside the toolkit's own start and the
// window's creation. The window takes the images at the step where it would
// cut the sheets itself, and the errors come out there, in the same order
// as before: those of the menu first, then those of the sheets.
#pragma once

#include <filesystem>
#include <future>

#include "IconImage.h"

class TIconPreload {
 public:
  // Begins cutting the sheets under appDir (LoadIconSheets).
  explicit TIconPreload(std::filesystem::path appDir);
  TIconPreload(const TIconPreload&) = delete;
  TIconPreload& operator=(const TIconPreload&) = delete;
  // Waits for the thread, when nothing took its images.
  ~TIconPreload() = default;

  const std::filesystem::path& AppDir() const { return FAppDir; }

  // Waits for the cutting to end and moves the images into the lists: all
  // of them, or those of the sheets cut before an error, which then goes
  // on to the caller. Once only.
  void Take(TPngImageList& amer, TPngImageList& arab, TPngImageList& rus);

 private:
  std::filesystem::path FAppDir;
  TPngImageList FAmer, FArab, FRus;
  std::future<void> FDone;  // last: the thread ends before the lists go
};
