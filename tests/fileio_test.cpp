// The file services under every library: the regular-file open and the
// reasons it keeps, the save that replaces its target only when complete,
// and finding the program's own file without /proc.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "ExecutablePath.h"
#include "FileHandle.h"
#include "SaveFile.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

TEST(OpenRegularFile, OpensOnlyRegularFilesAndKeepsTheReason) {
  test::TempDir dir;
  test::WriteFile(dir / "plain", "x");
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  const struct {
    fs::path path;
    int error;  // 0: opens
  } cases[] = {
      {dir / "plain", 0},       {dir / "missing", ENOENT}, {dir / "plain" / "below", ENOTDIR},
      {dir / "folder", EISDIR}, {dir / "pipe", ENXIO},     {"/dev/null", ENXIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    errno = 0;
    const TFileHandle file = OpenRegularFile(c.path);
    EXPECT_EQ(static_cast<bool>(file), c.error == 0);
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error) << std::strerror(errno);
    }
  }
}

TEST(SaveFile, ReplacesTheTargetOnlyOnCommit) {
  test::TempDir dir;
  const fs::path target = dir / "menu.dat";
  test::WriteFile(target, "old");
  {
    TSaveFile file(target);
    ASSERT_TRUE(file.IsOpen());
    file.Stream() << "given up";
  }
  EXPECT_EQ(test::ReadFile(target), "old");
  EXPECT_EQ(test::Listing(dir.Path()), "menu.dat;");

  TSaveFile file(target);
  ASSERT_TRUE(file.IsOpen());
  file.Stream() << "new";
  EXPECT_EQ(test::ReadFile(target), "old");
  EXPECT_EQ(file.Commit(), TSaveFile::TCommit::Done);
  EXPECT_EQ(test::ReadFile(target), "new");
  EXPECT_EQ(test::Listing(dir.Path()), "menu.dat;");
}

TEST(SaveFile, PassesOverNewFilesItDidNotMake) {
  test::TempDir dir;
  const fs::path target = dir / "menu.dat";
  const std::string taken = "menu.dat." + std::to_string(::getpid()) + ".0.new";
  test::WriteFile(dir / taken, "another save's");
  {
    TSaveFile file(target);
    ASSERT_TRUE(file.IsOpen());
  }
  EXPECT_EQ(test::ReadFile(dir / taken), "another save's");
  EXPECT_EQ(test::Listing(dir.Path()), taken + ";");
}

TEST(SaveFile, RefusesAFolderAtTheTargetAndAMissingFolder) {
  test::TempDir dir;
  fs::create_directory(dir / "menu.dat");
  errno = 0;
  const TSaveFile onFolder(dir / "menu.dat");
  EXPECT_FALSE(onFolder.IsOpen());
  EXPECT_EQ(errno, EISDIR);
  errno = 0;
  const TSaveFile inMissing(dir / "missing" / "menu.dat");
  EXPECT_FALSE(inMissing.IsOpen());
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(test::Listing(dir.Path()), "menu.dat;");
  EXPECT_EQ(test::Listing(dir / "menu.dat"), "");
}

// Where /proc/self/exe cannot be read, the path the program was started as
// stands in: from the current folder, or searched on PATH.
TEST(ExecutablePath, FallsBackOnThePathTheProgramWasStartedAs) {
  test::TempDir dir;
  const fs::path game = fs::canonical(dir.Path()) / "game";
  test::WriteFile(game / "tavrin", "program");
  fs::permissions(game / "tavrin", fs::perms(0755));
  test::WriteFile(dir / "plain" / "tavrin", "not executable");
  fs::permissions(dir / "plain" / "tavrin", fs::perms(0644));
  fs::create_directories(dir / "folder" / "tavrin");
  fs::create_directory(dir / "links");
  fs::create_symlink(game / "tavrin", dir / "links" / "tavrin");
  fs::create_symlink(game / "tavrin", dir / "self");
  const fs::path noLink = dir / "no-proc" / "self" / "exe";
  const std::string plain = (dir / "plain").string(), folder = (dir / "folder").string();
  const std::string links = (dir / "links").string(), gameDir = game.string();

  const struct {
    const char* what;
    fs::path link;
    std::string argv0, searchPath;
    fs::path expected;  // empty: not found
  } cases[] = {
      {"the system's link wins", dir / "self", "nothing", "", game / "tavrin"},
      {"absolute", noLink, (game / "tavrin").string(), "", game / "tavrin"},
      {"relative to the current folder", noLink, "game/tavrin", "", game / "tavrin"},
      {"dot slash", noLink, "./game/../game/tavrin", "", game / "tavrin"},
      {"bare name on PATH", noLink, "tavrin", plain + ":" + folder + "::" + gameDir, game / "tavrin"},
      {"bare name through a link on PATH", noLink, "tavrin", links, game / "tavrin"},
      {"bare name nowhere on PATH", noLink, "tavrin", plain + ":" + folder, ""},
      {"a path to nothing", noLink, "game/missing", "", ""},
      {"a path to a folder", noLink, "folder/tavrin", "", ""},
      {"no name at all", noLink, "", gameDir, ""},
  };
  const fs::path here = fs::current_path();
  fs::current_path(dir.Path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ExecutablePath(c.link, c.argv0, c.searchPath), c.expected);
  }
  // An empty entry of PATH stands for the current folder.
  fs::current_path(game);
  EXPECT_EQ(ExecutablePath(noLink, "tavrin", plain + "::"), game / "tavrin");
  fs::current_path(here);
}
