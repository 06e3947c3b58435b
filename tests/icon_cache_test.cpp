// The icon cache: a sheet decoded once is read from its cache file at the
// next start, and only while the file is sound and the sheet is as it was;
// any doubt decodes the sheet, with the same icons and the same errors. The
// folder's faults never fail a load.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "IconCache.h"
#include "IconSheet.h"
#include "ImageTestFiles.h"
#include "LinuxTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Where the list, from its image first on, differs from the icons; "" when
// it holds exactly them.
std::string Difference(const TPngImageList& list, int first, const std::vector<TIconImage>& icons) {
  if (list.Count() != first + static_cast<int>(icons.size()))
    return "count " + std::to_string(list.Count()) + ", want " + std::to_string(first + icons.size());
  for (std::size_t i = 0; i < icons.size(); ++i)
    if (std::memcmp(&list.Image(first + static_cast<int>(i)), &icons[i], sizeof(TIconImage)) != 0)
      return "image " + std::to_string(first + static_cast<int>(i)) + " differs";
  return "";
}

// Icons that no test sheet gives: a load that shows them read the cache.
std::vector<TIconImage> Marked(std::size_t count) {
  std::vector<TIconImage> icons(count);
  for (std::size_t i = 0; i < count; ++i) std::memset(&icons[i], static_cast<int>(0xA0 + i), sizeof(TIconImage));
  return icons;
}

std::string CacheBytes(const TSheetKey& key, const std::vector<TIconImage>& icons) {
  std::ostringstream out;
  WriteCachedIcons(out, key, icons);
  return out.str();
}

// Whether the file holds exactly the bytes (a mismatch is not printed: the
// files are large).
bool Holds(const fs::path& file, const std::string& bytes) { return fs::exists(file) && test::ReadFile(file) == bytes; }

ino_t Inode(const fs::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class IconCache : public ::testing::Test {
 protected:
  void SetUp() override { test::WriteFile(Sheet(), test::EncodeSheet(287, 82, 1)); }

  fs::path Sheet() const { return dir_ / "game" / "buttons.png"; }
  fs::path Folder() const { return dir_ / "cache"; }
  fs::path CacheFile() const { return TIconCache(Folder()).FileOf(SheetName(Sheet())); }
  // The key of the sheet as it is now.
  TSheetKey Key() const {
    const TFileHandle sheet = OpenIconSheet(Sheet());
    return ReadSheetKey(sheet.Get(), SheetName(Sheet())).value();
  }
  // The icons that decoding the sheet as it is now gives.
  std::vector<TIconImage> Decoded() const { return CutIcons(ReadIconSheet(Sheet())); }
  // A sound cache file holding the icons for the key.
  void Plant(const TSheetKey& key, const std::vector<TIconImage>& icons) const {
    test::WriteFile(CacheFile(), CacheBytes(key, icons));
  }
  // What a run's load appends to an empty list.
  TPngImageList Load(TIconCache& cache) const {
    TPngImageList list;
    cache.Load(Sheet(), list);
    return list;
  }
  TPngImageList Load() const {
    TIconCache cache(Folder());
    return Load(cache);
  }

  test::TempDir dir_;
};

}  // namespace

TEST_F(IconCache, DecodedOnceThenReadFromTheCache) {
  TIconCache first(Folder());
  EXPECT_EQ(Difference(Load(first), 0, Decoded()), "");
  EXPECT_FALSE(fs::exists(CacheFile()));  // written only when asked
  first.Store();
  EXPECT_TRUE(Holds(CacheFile(), CacheBytes(Key(), Decoded())));

  // The next run takes the file's icons, after those already in the list,
  // and writes nothing.
  Plant(Key(), Marked(4));
  const ino_t planted = Inode(CacheFile());
  TIconCache second(Folder());
  TPngImageList list;
  list.Append(Marked(1));
  second.Load(Sheet(), list);
  EXPECT_EQ(Difference(list, 1, Marked(4)), "");
  second.Store();
  EXPECT_EQ(Inode(CacheFile()), planted);
  EXPECT_TRUE(Holds(CacheFile(), CacheBytes(Key(), Marked(4))));
}

// A cache file that is damaged, cut short, of another format or another
// sheet, or that is no file, is passed over: the sheet is decoded, and the
// store puts a sound file in its place.
TEST_F(IconCache, DoubtfulCacheFilesAreDecodedAndRebuilt) {
  const TSheetKey key = Key();
  const std::string sound = CacheBytes(key, Marked(4));
  auto flipped = [&](std::size_t at) {
    std::string bytes = sound;
    bytes[at] ^= 0x10;
    return bytes;
  };
  auto with = [&](const std::function<void(TSheetKey&)>& change) {
    TSheetKey other = key;
    change(other);
    return CacheBytes(other, Marked(4));
  };
  // The icon count, 3, in the file's fifth byte: its checksum fits.
  std::string odd = CacheBytes(key, Marked(3));
  const struct {
    const char* what;
    std::optional<std::string> bytes;  // none: no file
    bool folder;
  } cases[] = {
      {"no file", std::nullopt, false},
      {"an empty file", "", false},
      {"a byte short", sound.substr(0, sound.size() - 1), false},
      {"cut in its icons", sound.substr(0, sound.size() / 2), false},
      {"a byte more", sound + "x", false},
      {"a bit flipped in an icon", flipped(sound.size() / 2), false},
      {"a bit flipped in its checksum", flipped(sound.size() - 1), false},
      {"another format", flipped(7), false},
      {"an odd number of icons", odd, false},
      {"another sheet's", with([](TSheetKey& k) { k.Path += "x"; }), false},
      {"a sheet of another size", with([](TSheetKey& k) { ++k.Size; }), false},
      {"a sheet of another time", with([](TSheetKey& k) { ++k.Modified; }), false},
      {"a sheet of other bytes", with([](TSheetKey& k) { ++k.Checksum; }), false},
      {"a folder", std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Folder());
    if (c.bytes) test::WriteFile(CacheFile(), *c.bytes);
    if (c.folder) fs::create_directories(CacheFile());
    TIconCache cache(Folder());
    EXPECT_EQ(Difference(Load(cache), 0, Decoded()), "");
    cache.Store();
    if (c.folder)
      EXPECT_TRUE(fs::is_directory(CacheFile()));
    else
      EXPECT_TRUE(Holds(CacheFile(), CacheBytes(key, Decoded())));
  }
}

// A pipe at the cache file's place (which could keep the start-up waiting
// for a writer forever) is refused at once.
TEST_F(IconCache, PipeAtTheCacheFileIsNotWaitedOn) {
  fs::create_directories(Folder());
  ASSERT_EQ(::mkfifo(CacheFile().c_str(), 0644), 0);
  const std::string result = test::InChild([&] {
    ::alarm(5 * 60);  // a child that waits on the pipe ends here: a bound on that hang only
    return Difference(Load(), 0, Decoded());
  });
  EXPECT_EQ(result, "");
}

// The cache holds the icons of a sheet as it was: changed in any way, its
// time, its size or only its bytes, the sheet is decoded again.
TEST_F(IconCache, ChangedSheetIsDecodedAgain) {
  // A text chunk whose last letter changes the sheet's bytes, not its size
  // nor its icons.
  auto withText = [](char letter) {
    const std::string sheet = test::EncodeSheet(287, 82, 1);
    const std::size_t afterHeader = 8 + 25;
    return sheet.substr(0, afterHeader) + test::PngChunk("tEXt", std::string("Comment\0", 8) + letter) +
           sheet.substr(afterHeader);
  };
  const struct {
    const char* what;
    std::string before, after;
    bool sameTime;  // its time put back after the change
  } cases[] = {
      {"other pixels", test::EncodeSheet(287, 82, 1), test::EncodeSheet(287, 123, 2), false},
      {"other bytes of the same size at the same time", withText('A'), withText('B'), true},
      {"the same bytes at another time", withText('A'), withText('A'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Folder());
    test::WriteFile(Sheet(), c.before);
    const fs::file_time_type time = fs::last_write_time(Sheet());
    Plant(Key(), Marked(4));
    test::WriteFile(Sheet(), c.after);
    fs::last_write_time(Sheet(), c.sameTime ? time : time + std::chrono::seconds(1));
    TIconCache cache(Folder());
    EXPECT_EQ(Difference(Load(cache), 0, Decoded()), "");
    cache.Store();
    EXPECT_TRUE(Holds(CacheFile(), CacheBytes(Key(), Decoded())));
  }
}

// Through the cache a bad sheet fails as it does without, appends nothing
// and leaves no cache file.
TEST_F(IconCache, BadSheetsGiveTheirOwnErrors) {
  std::string corrupt = test::EncodeSheet(287, 82, 1);
  corrupt[8 + 25 + 10] ^= 0x40;  // in the first image data chunk
  const struct {
    const char* what;
    std::optional<std::string> sheet;  // none: no file
  } cases[] = {
      {"missing", std::nullopt},
      {"not a PNG", "A text file with enough bytes for a signature and a header chunk."},
      {"corrupt", corrupt},
      {"too narrow", test::EncodeSheet(286, 82)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Folder());
    fs::remove(Sheet());
    if (c.sheet) test::WriteFile(Sheet(), *c.sheet);
    TPngImageList plain, cached;
    plain.Append(Marked(1));
    cached.Append(Marked(1));
    const std::string expected = test::ErrorText([&] { LoadIconSheet(Sheet(), plain); });
    ASSERT_NE(expected, "");
    TIconCache cache(Folder());
    EXPECT_EQ(test::ErrorText([&] { cache.Load(Sheet(), cached); }), expected);
    EXPECT_EQ(Difference(cached, 0, Marked(1)), "");
    cache.Store();
    EXPECT_FALSE(fs::exists(CacheFile()));
  }
}

// Without a cache folder, or one that cannot be made, every sheet is
// decoded and nothing is written.
TEST_F(IconCache, NoCacheFolderDecodesEveryTime) {
  test::WriteFile(dir_ / "file", "a file");
  for (const fs::path& folder : {fs::path(), dir_ / "file" / "cache"}) {
    SCOPED_TRACE(folder);
    TIconCache cache(folder);
    EXPECT_EQ(Difference(Load(cache), 0, Decoded()), "");
    cache.Store();
    EXPECT_EQ(test::ReadFile(dir_ / "file"), "a file");
  }
  EXPECT_EQ(test::Listing(dir_.Path()), "file;game;");
}

// A folder the user may not write, or a full disk: the load decodes, the
// store leaves the folder as it was, an old file (of another sheet's
// bytes) untouched, even where it could be written in place.
TEST_F(IconCache, FolderThatTakesNoFileIsLeftAsItWas) {
  if (!test::CanDropPrivileges()) GTEST_SKIP() << "no unprivileged user";
  const struct {
    const char* what;
    bool readOnly;
    rlim_t fileSizeLimit;
  } cases[] = {
      {"a read-only folder", true, RLIM_INFINITY},
      {"a full disk", false, 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Folder());
    TSheetKey old = Key();
    ++old.Checksum;
    Plant(old, Marked(4));
    const std::string oldBytes = test::ReadFile(CacheFile());
    fs::permissions(Folder(), c.readOnly ? fs::perms(0555) : fs::perms::all);
    fs::permissions(CacheFile(), fs::perms(0666));
    const std::string result = test::InChild([&] {
      if (!test::DropPrivileges()) return std::string("cannot drop privileges");
      test::LimitFileSize(c.fileSizeLimit, true);
      TIconCache cache(Folder());
      const std::string loaded = Difference(Load(cache), 0, Decoded());
      cache.Store();
      return loaded;
    });
    EXPECT_EQ(result, "");
    EXPECT_EQ(test::Listing(Folder()), CacheFile().filename().string() + ";");
    EXPECT_TRUE(Holds(CacheFile(), oldBytes));
  }
}

// The folder keeps the files written last, up to MaxCacheFiles; names that
// are not the cache's own stay.
TEST_F(IconCache, KeepsTheFilesWrittenLast) {
  const auto now = fs::file_time_type::clock::now();
  std::vector<std::string> kept = {"icons-notes", CacheFile().filename().string()};
  for (int i = 0; i <= MaxCacheFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "icons-%016x", i);
    test::WriteFile(Folder() / name, "old");
    fs::last_write_time(Folder() / name, now - std::chrono::hours(i + 1));
    if (i < MaxCacheFiles - 1) kept.push_back(name);
  }
  test::WriteFile(Folder() / "icons-notes", "mine");
  TIconCache cache(Folder());
  Load(cache);
  cache.Store();
  std::sort(kept.begin(), kept.end());
  std::string listing;
  for (const std::string& name : kept) listing += name + ";";
  EXPECT_EQ(test::Listing(Folder()), listing);
}
