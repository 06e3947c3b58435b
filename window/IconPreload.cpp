#include "IconPreload.h"

#include <utility>

#include "IconSheet.h"

TIconPreload::TIconPreload(std::filesystem::path appDir)
    : FAppDir(std::move(appDir)),
      FDone(std::async(std::launch::async, [this] { LoadIconSheets(FAppDir, FAmer, FArab, FRus); })) {}

void TIconPreload::Take(TPngImageList& amer, TPngImageList& arab, TPngImageList& rus) {
  FDone.wait();
  amer = std::move(FAmer);
  arab = std::move(FArab);
  rus = std::move(FRus);
  FDone.get();
}
