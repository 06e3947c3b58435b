// The icon sheets cut ahead of the window: the images, and the error that
// stopped them, come out at Take; the thread handed over writes the icon
// cache after that.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GameFolder.h"
#include "IconCache.h"
#include "IconPreload.h"
#include "IconSheet.h"
#include "ImageTestFiles.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

bool Same(const TPngImageList& a, const TPngImageList& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (std::memcmp(&a.Image(i), &b.Image(i), sizeof(TIconImage)) != 0) return false;
  return true;
}

class IconPreload : public ::testing::Test {
 protected:
  IconPreload() {
    for (TSheet sheet : Sheets)
      test::WriteFile(Game().IconSheet(sheet), test::EncodeSheet(287, 82, static_cast<int>(sheet)));
  }

  TGameFolder Game() const { return TGameFolder(dir_ / "game"); }
  fs::path Folder() const { return dir_ / "cache"; }
  fs::path CacheFile(TSheet sheet) const { return TIconCache(Folder()).FileOf(SheetName(Game().IconSheet(sheet))); }

  test::TempDir dir_;
};

}  // namespace

TEST_F(IconPreload, TakeGivesTheIconsAndTheThreadThenWritesTheCache) {
  TPngImageList amer, arab, rus;
  LoadIconSheets(Game().Root(), amer, arab, rus);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "decoded" : "from the cache");
    TIconPreload preload(Game().Root(), Folder());
    std::future<void> thread = preload.Thread();
    TPngImageList a, b, c;
    preload.Take(a, b, c);
    EXPECT_TRUE(Same(a, amer) && Same(b, arab) && Same(c, rus));
    thread.wait();
    for (TSheet sheet : Sheets) EXPECT_TRUE(fs::is_regular_file(CacheFile(sheet)));
  }
}

// The sheets cut before the error come with it, and the thread keeps their
// icons in the cache.
TEST_F(IconPreload, ErrorComesAtTakeWithTheSheetsBeforeIt) {
  fs::remove(Game().IconSheet(TSheet::Arabian));
  TIconPreload preload(Game().Root(), Folder());
  std::future<void> thread = preload.Thread();
  TPngImageList a, b, c;
  EXPECT_EQ(test::ErrorText([&] { preload.Take(a, b, c); }),
            "Cannot open file " + SheetName(Game().IconSheet(TSheet::Arabian)));
  EXPECT_EQ(a.Count(), 4);
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(c.Count(), 0);
  thread.wait();
  EXPECT_TRUE(fs::is_regular_file(CacheFile(TSheet::American)));
  EXPECT_FALSE(fs::exists(CacheFile(TSheet::Russian)));
}
