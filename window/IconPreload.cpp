/*
 * Cuts the icon sheets on an asynchronous task and hands images and error together through a
 * promise, which is met before the cache is stored, so that Take can return while the cache files
 * are still being written.
 */
#include "IconPreload.h"

#include <utility>

#include "IconCache.h"
#include "IconSheet.h"

TIconPreload::TIconPreload(std::filesystem::path appDir, std::filesystem::path cacheDir) : FAppDir(std::move(appDir)) {
  std::promise<TImages> images;
  FImages = images.get_future();
  FThread = std::async(std::launch::async, [appDir = FAppDir, cache = TIconCache(std::move(cacheDir)),
                                            images = std::move(images)]() mutable {
    TImages cut;
    try {
      LoadIconSheets(appDir, cut.Amer, cut.Arab, cut.Rus, &cache);
    } catch (...) {
      // Kept as a value: if it escaped here, set_value would be skipped and Take would not get the
      // sheets already cut.
      cut.Error = std::current_exception();
    }
    images.set_value(std::move(cut));
    cache.Store();  // nothing of the start-up waits for it
  });
}

void TIconPreload::Take(TPngImageList& amer, TPngImageList& arab, TPngImageList& rus) {
  TImages cut = FImages.get();
  amer = std::move(cut.Amer);
  arab = std::move(cut.Arab);
  rus = std::move(cut.Rus);
  if (cut.Error) std::rethrow_exception(cut.Error);
}
