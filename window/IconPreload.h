// The three icon sheets cut on a thread of their own, begun by the program
// entry before the window toolkit starts: cutting them is the longest step
// of the start-up, and so it runs beside the toolkit's own start and the
// window's creation. The window takes the images at the step where it would
// cut the sheets itself, and the errors come out there, in the same order
// as before: those of the menu first, then those of the sheets. The sheets
// go through the icon cache (IconCache.h); the thread writes the cache files
// of the sheets it decoded once the images are taken, so that nothing of
// the start-up waits for them.
#pragma once

#include <exception>
#include <filesystem>
#include <future>

#include "IconImage.h"

class TIconPreload {
 public:
  // Begins cutting the sheets under appDir (LoadIconSheets) through the
  // cache in cacheDir; an empty cacheDir decodes every sheet.
  TIconPreload(std::filesystem::path appDir, std::filesystem::path cacheDir);
  TIconPreload(const TIconPreload&) = delete;
  TIconPreload& operator=(const TIconPreload&) = delete;
  // Waits for the thread, unless Thread handed it over.
  ~TIconPreload() = default;

  const std::filesystem::path& AppDir() const { return FAppDir; }

  // Waits for the cutting to end and moves the images into the lists: all
  // of them, or those of the sheets cut before an error, which then goes
  // on to the caller. Once only.
  void Take(TPngImageList& amer, TPngImageList& arab, TPngImageList& rus);

  // Hands the thread over: the caller's future waits for its end, the cache
  // written, and the preload may go as soon as the images are taken. Once
  // only.
  std::future<void> Thread() { return std::move(FThread); }

 private:
  struct TImages {
    TPngImageList Amer, Arab, Rus;
    std::exception_ptr Error;
  };

  std::filesystem::path FAppDir;
  std::future<TImages> FImages;
  std::future<void> FThread;
};
