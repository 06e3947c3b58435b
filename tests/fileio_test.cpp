// The file services under every library: the regular-file open and the
// reasons it keeps, the save that replaces its target only when complete,
// finding the program's own file without /proc, and the user's folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include "ExecutablePath.h"
#include "FileFingerprint.h"
#include "FileHandle.h"
#include "FileLock.h"
#include "FileReadBuf.h"
#include "FileWriteBuf.h"
#include "LinuxTestSupport.h"
#include "MenuBytes.h"
#include "SaveFile.h"
#include "StateFolder.h"

namespace fs = std::filesystem;

namespace {

ino_t Inode(const fs::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A file's extended attributes by name, as the system lists them.
std::map<std::string, std::string> Attributes(const fs::path& path) {
  std::map<std::string, std::string> attributes;
  std::string names(XATTR_LIST_MAX, '\0');
  const ssize_t size = ::listxattr(path.c_str(), names.data(), names.size());
  names.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
  for (const auto part : std::views::split(names, '\0')) {
    const std::string name(part.begin(), part.end());
    if (name.empty()) continue;
    std::string value(XATTR_SIZE_MAX, '\0');
    const ssize_t length = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
    attributes[name] = value;
  }
  return attributes;
}

// Runs setfacl or getfacl from the acl package; its output.
std::string Facl(const std::string& program, const std::vector<std::string>& args) {
  const test::TRun run = test::RunProgram("/usr/bin/" + program, args);
  EXPECT_EQ(run.Status, 0) << program << ": " << run.Err;
  return run.Out;
}

// A security.capability value: bit 10 (binding a low port) in a version 2
// capability set, little-endian.
const std::string FileCapability("\0\0\0\2\0\4\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20);

mode_t Mode(const fs::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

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

// A save that fails leaves in errno why, however many calls came between
// the write that failed and the commit, and nothing beside the target. The
// buffer keeps the reason of its first failed write.
TEST(SaveFile, AFailedCommitLeavesTheReasonInErrno) {
  const TFileHandle full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(full);
  TFileWriteBuf buffer(full.Get());
  std::ostream out(&buffer);
  out << "x" << std::flush;
  EXPECT_FALSE(out);
  EXPECT_EQ(buffer.Error(), ENOSPC);

  test::TempDir dir;
  const fs::path target = dir / "menu.dat";
  const struct {
    const char* what;
    bool targetExists;
    std::size_t bytes;  // written under a limit of 4096, past the buffer of 64 KiB at once
    std::function<void()> beforeCommit;
    std::string result;  // the commit's result and errno
  } cases[] = {
      {"a file larger than the limit", true, 100000, [] {}, "write failed: " + std::string(std::strerror(EFBIG))},
      {"a folder put at the target meanwhile", false, 3, [&] { fs::create_directory(target); },
       "replace failed: " + std::string(std::strerror(EISDIR))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target);
    if (c.targetExists) test::WriteFile(target, "old");
    const std::string listing = test::Listing(dir.Path());
    const std::string result = test::InChild([&] {
      test::LimitFileSize(4096, true);
      TSaveFile file(target);
      if (!file.IsOpen()) return std::string("not open");
      file.Stream() << std::string(c.bytes, 'x');
      c.beforeCommit();
      errno = 0;  // as any call since the failed write may leave it
      const TSaveFile::TCommit commit = file.Commit();
      const int error = errno;
      return std::string(commit == TSaveFile::TCommit::WriteFailed     ? "write failed: "
                         : commit == TSaveFile::TCommit::ReplaceFailed ? "replace failed: "
                                                                       : "done: ") +
             std::strerror(error);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(test::Listing(dir.Path()), c.targetExists ? listing : "menu.dat;");
    if (c.targetExists) {
      EXPECT_EQ(test::ReadFile(target), "old");
    }
  }
}

// The save keeps the file as the user set it up: its mode and group, and
// the links to it, through which its target is replaced in its own folder.
TEST(SaveFile, KeepsTheModeTheGroupAndTheLinks) {
  test::TempDir dir;
  for (const fs::perms mode : {fs::perms(0600), fs::perms(0664), fs::perms(02640)}) {
    const fs::path target = dir / "menu.dat";
    test::WriteFile(target, "old");
    ASSERT_EQ(::chown(target.c_str(), static_cast<uid_t>(-1), 65534), 0);
    fs::permissions(target, mode);
    TSaveFile file(target);
    ASSERT_TRUE(file.IsOpen());
    file.Stream() << "new";
    ASSERT_EQ(file.Commit(), TSaveFile::TCommit::Done);
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(mode));
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(test::ReadFile(target), "new");
  }
  // Two links in a row, the second relative to its own folder.
  fs::create_directories(dir / "real");
  test::WriteFile(dir / "real" / "target", "old");
  fs::create_symlink("real/second", dir / "first");
  fs::create_symlink("target", dir / "real" / "second");
  {
    TSaveFile file(dir / "first");
    ASSERT_TRUE(file.IsOpen());
    file.Stream() << "new";
    ASSERT_EQ(file.Commit(), TSaveFile::TCommit::Done);
  }
  EXPECT_EQ(fs::read_symlink(dir / "first"), "real/second");
  EXPECT_EQ(fs::read_symlink(dir / "real" / "second"), "target");
  EXPECT_EQ(test::ReadFile(dir / "real" / "target"), "new");
  EXPECT_EQ(test::Listing(dir / "real"), "second;target;");
  // Links in a loop lead to no file.
  fs::create_symlink("loop", dir / "loop");
  errno = 0;
  EXPECT_FALSE(TSaveFile(dir / "loop").IsOpen());
  EXPECT_EQ(errno, ELOOP);
}

// The old file's extended attributes go to the new one, its ACL among them
// with the mode that goes with it, and a file capability, which a write and
// a change of owner clear. An ACL the new file would take from its folder's
// default is dropped where the old file had none.
TEST(SaveFile, KeepsTheExtendedAttributesAndTheAcl) {
  std::string large(2048, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
  const struct {
    const char* what;
    fs::perms mode;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string acl;        // for setfacl -m; none when empty
    std::string folderAcl;  // the folder's default ACL, taken off the old file
  } cases[] = {
      {"user attributes of binary content",
       fs::perms(0644),
       {{"user.tavrin.zeroed", std::string("\0a\0b", 4)}, {"user.tavrin.large", large}},
       "",
       ""},
      {"an ACL for another user", fs::perms(0640), {}, "u:65534:rw", ""},
      {"both, set-group-id",
       fs::perms(02604),
       {{"user.tavrin.zeroed", std::string(1, '\0')}},
       "u:65534:r,g:65534:rw",
       ""},
      {"a file capability", fs::perms(0755), {{"security.capability", FileCapability}}, "", ""},
      {"no ACL in a folder with a default ACL", fs::perms(0640), {}, "", "u:65534:rw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const fs::path target = dir / "menu.dat";
    if (!c.folderAcl.empty()) Facl("setfacl", {"-d", "-m", c.folderAcl, dir.Path()});
    test::WriteFile(target, "old");
    if (!c.folderAcl.empty()) Facl("setfacl", {"-b", target});
    fs::permissions(target, c.mode);
    for (const auto& [name, value] : c.attributes)
      ASSERT_EQ(::setxattr(target.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << std::strerror(errno);
    if (!c.acl.empty()) Facl("setfacl", {"-m", c.acl, target});
    const mode_t mode = Mode(target);
    const std::map<std::string, std::string> attributes = Attributes(target);
    const std::string acl = Facl("getfacl", {"-n", "--omit-header", target});
    ASSERT_EQ(attributes.contains("system.posix_acl_access"), !c.acl.empty());

    TSaveFile file(target);
    ASSERT_TRUE(file.IsOpen());
    file.Stream() << "new";
    ASSERT_EQ(file.Commit(), TSaveFile::TCommit::Done);
    EXPECT_EQ(test::ReadFile(target), "new");
    EXPECT_EQ(Mode(target), mode);
    EXPECT_EQ(Attributes(target), attributes);
    EXPECT_EQ(Facl("getfacl", {"-n", "--omit-header", target}), acl);
  }
}

// An attribute the user may not set (a file capability) or not even see (a
// trusted one) is passed over; the save goes on and keeps the others.
TEST(SaveFile, PassesOverAttributesTheUserMayNotSet) {
  test::TempDir dir;
  if (!test::CanDropPrivileges()) GTEST_SKIP() << "no unprivileged user";
  const fs::path target = dir / "menu.dat";
  test::WriteFile(target, "old");
  ASSERT_EQ(::chown(dir.Path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
  const std::map<std::string, std::string> kept = {{"user.tavrin", std::string("\0kept", 5)}};
  ASSERT_EQ(::setxattr(target.c_str(), "user.tavrin", "\0kept", 5, 0), 0);
  for (const char* name : {"security.capability", "trusted.tavrin"})
    ASSERT_EQ(::setxattr(target.c_str(), name, FileCapability.data(), FileCapability.size(), 0), 0) << name;
  const std::string result = test::InChild([&] {
    if (!test::DropPrivileges()) return std::string("cannot drop privileges");
    TSaveFile file(target);
    if (!file.IsOpen()) return std::string("not opened: ") + std::strerror(errno);
    file.Stream() << "new";
    return std::string(file.Commit() == TSaveFile::TCommit::Done ? "saved" : "not saved");
  });
  EXPECT_EQ(result, "saved");
  EXPECT_EQ(test::ReadFile(target), "new");
  EXPECT_EQ(Attributes(target), kept);
}

// For a user whom the modes bind: a file the user may not write is not
// replaced, though the folder would take the new file; where the folder
// takes no new file but the file may be written, it is written in place,
// keeping its ACL.
TEST(SaveFile, RefusesAReadOnlyFileAndWritesInPlaceWhereTheFolderRefuses) {
  test::TempDir dir;
  if (!test::CanDropPrivileges()) GTEST_SKIP() << "no unprivileged user";
  fs::create_directories(dir / "open");
  fs::create_directories(dir / "closed");
  test::WriteFile(dir / "open" / "menu.dat", "old");
  test::WriteFile(dir / "closed" / "menu.dat", "old content");
  fs::permissions(dir / "open", fs::perms::all);
  fs::permissions(dir / "open" / "menu.dat", fs::perms(0444));
  fs::permissions(dir / "closed", fs::perms(0555));
  fs::permissions(dir / "closed" / "menu.dat", fs::perms(0666));
  const ino_t inode = Inode(dir / "closed" / "menu.dat");
  Facl("setfacl", {"-m", "u:65534:rw", dir / "closed" / "menu.dat"});
  const std::map<std::string, std::string> attributes = Attributes(dir / "closed" / "menu.dat");
  const std::string result = test::InChild([&] {
    if (!test::DropPrivileges()) return std::string("cannot drop privileges");
    errno = 0;
    const bool readOnlyOpened = TSaveFile(dir / "open" / "menu.dat").IsOpen();
    const std::string seen = readOnlyOpened ? "opened" : std::strerror(errno);
    TSaveFile inPlace(dir / "closed" / "menu.dat");
    if (!inPlace.IsOpen()) return seen + "; not in place: " + std::strerror(errno);
    inPlace.Stream() << "new";
    return seen + (inPlace.Commit() == TSaveFile::TCommit::Done ? "; in place" : "; in place failed");
  });
  EXPECT_EQ(result, std::string(std::strerror(EACCES)) + "; in place");
  EXPECT_EQ(test::ReadFile(dir / "open" / "menu.dat"), "old");
  EXPECT_EQ(test::Listing(dir / "open"), "menu.dat;");
  EXPECT_EQ(test::ReadFile(dir / "closed" / "menu.dat"), "new");
  EXPECT_EQ(Inode(dir / "closed" / "menu.dat"), inode);
  EXPECT_EQ(Attributes(dir / "closed" / "menu.dat"), attributes);
}

// The new files that killed saves left are removed by the next save in the
// folder, once their process is gone; those of running processes, of other
// targets and names of other forms stay.
TEST(SaveFile, RemovesNewFilesOfSavesWhoseProcessIsGone) {
  test::TempDir dir;
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone);
  const std::vector<std::pair<std::string, bool>> names = {
      {"menu.dat." + dead + ".0.new", false},
      {"menu.dat." + dead + ".12.new", false},
      {"menu.dat.1.0.new", true},
      {"other.dat." + dead + ".0.new", true},
      {"menu.dat." + dead + ".x.new", true},
      {"menu.dat." + dead + ".new", true},
      {"menu.dat." + std::to_string(::getpid()) + ".5.new", true},
  };
  for (const auto& [name, kept] : names) test::WriteFile(dir / name, "left");
  {
    TSaveFile file(dir / "menu.dat");
    ASSERT_TRUE(file.IsOpen());
  }
  for (const auto& [name, kept] : names) EXPECT_EQ(fs::exists(dir / name), kept) << name;
}

// One holder at a time, named by its process id; the lock goes with its
// holder, however the holder ends, and an orderly release removes the file.
// The fingerprint a reader takes as it reads is that of the whole file,
// read once: reads of any size (through the buffer and straight into the
// reader's memory), a seek to the end and back, and the rest of the file
// that the reader left.
TEST(FileReadBuf, FingerprintsTheFileAsItIsRead) {
  test::TempDir dir;
  for (const std::size_t size : {std::size_t{0}, std::size_t{10}, std::size_t{70000}, std::size_t{3} << 20}) {
    SCOPED_TRACE(size);
    const std::string bytes = test::Noise(size, 17);
    test::WriteFile(dir / "file", bytes);
    const TFileHandle file = OpenRegularFile(dir / "file");
    TFileFingerprint read;
    read.Add(nullptr, 0);
    TFileReadBuf buffer(file.Get(), &read);
    std::istream in(&buffer);
    std::string got(size / 2, '\0');
    in.read(got.data(), 3);
    in.seekg(0, std::ios::end);
    in.seekg(std::min<std::size_t>(3, size));
    in.read(got.data() + 3, static_cast<std::streamsize>(got.size() > 3 ? got.size() - 3 : 0));
    EXPECT_EQ(got, bytes.substr(0, got.size()));
    ASSERT_TRUE(buffer.CountRest());
    EXPECT_EQ(read, FingerprintOfFile(dir / "file"));
    EXPECT_EQ(read.Size, size);
  }
}

// A save's fingerprint is that of the file it put in place, and its stamp
// that of the file at the name afterwards.
TEST(SaveFile, FingerprintsWhatItWrites) {
  test::TempDir dir;
  const std::string bytes = test::Noise(200000, 18);
  TSaveFile file(dir / "menu");
  file.Stream().write(bytes.data(), 5);
  file.Stream().write(bytes.data() + 5, static_cast<std::streamsize>(bytes.size() - 5));
  ASSERT_EQ(file.Commit(), TSaveFile::TCommit::Done);
  EXPECT_EQ(file.Written(), FingerprintOfFile(dir / "menu"));
  EXPECT_EQ(file.Written().Stamp, StampOfFile(dir / "menu"));
  ASSERT_TRUE(file.Written().Stamp);
}

TEST(FileLock, OneHolderAtATime) {
  test::TempDir dir;
  const fs::path menu = dir / "menu.dat";
  {
    const TFileLock first(menu);
    ASSERT_EQ(first.State(), TFileLock::TState::Held);
    EXPECT_EQ(test::ReadFile(dir / "menu.dat.lock"), std::to_string(::getpid()) + "\n");
    const TFileLock second(menu);
    EXPECT_EQ(second.State(), TFileLock::TState::HeldElsewhere);
    EXPECT_EQ(second.Holder(), ::getpid());
    EXPECT_EQ(test::InChild([&] { return std::to_string(TFileLock(menu).Holder()); }), std::to_string(::getpid()));
  }
  EXPECT_EQ(test::Listing(dir.Path()), "") << "released and removed";
  // A holder killed keeps nobody out.
  EXPECT_EQ(test::InChild([&] {
              const TFileLock held(menu);
              ::kill(::getpid(), SIGKILL);
              return std::string("not killed");
            }),
            "signal " + std::to_string(SIGKILL));
  EXPECT_EQ(TFileLock(menu).State(), TFileLock::TState::Held);
  // Something else at the lock file's name: no lock to be had.
  fs::create_directory(dir / "menu.dat.lock");
  EXPECT_EQ(TFileLock(menu).State(), TFileLock::TState::Unavailable);
  EXPECT_EQ(TFileLock(dir / "missing" / "menu.dat").State(), TFileLock::TState::Unavailable);
}

// A lock file names its holder only by decimal digits of a running process.
TEST(FileLock, LockFileOfAnyContentNamesNoStranger) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string self = std::to_string(::getpid());
  const struct {
    std::string bytes;
    pid_t holder;
  } cases[] = {
      {self, ::getpid()},
      {self + "\n", ::getpid()},
      {"", 0},
      {"\n", 0},
      {"abc", 0},
      {self + "x", 0},
      {"-" + self, 0},
      {"0", 0},
      {"-1", 0},  // which would name every process
      {"99999999999999", 0},
      {self + "\n\n", 0},
      {std::to_string(gone), 0},
      {std::string("\0\1\2", 3), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(LockHolderIn(c.bytes), c.holder) << c.bytes;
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
  // The path as started keeps its links.
  EXPECT_EQ(StartedPath("tavrin", links), dir / "links" / "tavrin");
  EXPECT_EQ(StartedPath("links/tavrin", ""), fs::path("links/tavrin"));
  EXPECT_EQ(StartedPath("folder/tavrin", ""), fs::path());
  // An empty entry of PATH stands for the current folder.
  fs::current_path(game);
  EXPECT_EQ(ExecutablePath(noLink, "tavrin", plain + "::"), game / "tavrin");
  fs::current_path(here);
}

// The user's folders follow their XDG variable when it holds an absolute
// path, else lie under the home: $HOME, or the account's own without it.
TEST(UserFolders, FollowTheirVariableOrTheHome) {
  const passwd* account = ::getpwuid(::getuid());
  ASSERT_NE(account, nullptr);
  const fs::path accountHome = account->pw_dir;
  const struct {
    const char* what;
    const char* set;   // the folder's variable; null: unset
    const char* home;  // null: unset
    fs::path stateDir, cacheDir;
  } cases[] = {
      {"an absolute variable", "/elsewhere/folder", "/home/user", "/elsewhere/folder/tavrin",
       "/elsewhere/folder/tavrin"},
      {"a relative variable counts for nothing", "folder", "/home/user", "/home/user/.local/state/tavrin",
       "/home/user/.cache/tavrin"},
      {"an empty variable", "", "/home/user", "/home/user/.local/state/tavrin", "/home/user/.cache/tavrin"},
      {"no variable", nullptr, "/home/user", "/home/user/.local/state/tavrin", "/home/user/.cache/tavrin"},
      {"no variable and no HOME", nullptr, nullptr, accountHome / ".local/state/tavrin", accountHome / ".cache/tavrin"},
  };
  const std::vector<std::string> names = {"XDG_STATE_HOME", "XDG_CACHE_HOME", "HOME"};
  std::map<std::string, std::optional<std::string>> saved;
  for (const std::string& name : names)
    saved[name] = std::getenv(name.c_str()) ? std::optional<std::string>(std::getenv(name.c_str())) : std::nullopt;
  auto put = [](const std::string& name, const char* value) {
    if (value)
      ::setenv(name.c_str(), value, 1);
    else
      ::unsetenv(name.c_str());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put("XDG_STATE_HOME", c.set);
    put("XDG_CACHE_HOME", c.set);
    put("HOME", c.home);
    EXPECT_EQ(UserStateDir(), c.stateDir);
    EXPECT_EQ(UserCacheDir(), c.cacheDir);
  }
  for (const auto& [name, value] : saved) put(name, value ? value->c_str() : nullptr);
}
