// What Windows does its own way, run under Wine: the lock that another
// process holds, a read-only menu file, names outside the code page, the
// journal removed after a save while Windows refuses to remove an open file,
// tavrin-menu's round trip through text, the user's folders and the
// program's own, and offsets past 2 GiB.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <string>
#include <vector>

#include "CommPanelButtons.h"
#include "ExecutablePath.h"
#include "FileFingerprint.h"
#include "FileHandle.h"
#include "FileLock.h"
#include "MenuBytes.h"
#include "MenuError.h"
#include "MenuJournal.h"
#include "MenuSession.h"
#include "RecordEdit.h"
#include "SaveChoices.h"
#include "SaveFile.h"
#include "StateFolder.h"
#include "SystemCalls.h"
#include "Utf8Path.h"
#include "Win32TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The file's whole content as a save writes it.
TSaveFile::TCommit SaveBytes(const fs::path& path, const std::string& bytes) {
  // A file that could not be opened is reported as a failed write, so callers compare one result
  // and need no separate check for opening.
  TSaveFile file(path);
  if (!file.IsOpen()) return TSaveFile::TCommit::WriteFailed;
  file.Stream() << bytes;
  return file.Commit();
}

}  // namespace

// The holder prints "held" once it has the lock, so reading that line first fixes the order: this
// process tries the lock only afterwards.
TEST(WindowsFiles, ALockHeldByAnotherProcessIsNamedAndGoesWithIt) {
  const test::TempDir dir;
  const fs::path menu = dir / "CommButtons.dat";
  {
    test::ChildProcess holder(LOCK_HOLDER_EXE, {menu.wstring()});
    ASSERT_EQ(holder.ReadLine(), "held");
    // Being refused the lock is a state of the object, not an exception. As the object is declared
    // after the holder, it is destroyed before it at the end of the block.
    const TFileLock second(menu);
    EXPECT_EQ(second.State(), TFileLock::TState::HeldElsewhere);
    EXPECT_EQ(second.Holder(), holder.Pid()) << "the holder's id stays readable beside its lock";
    // The lock file holds the holder's process id in decimal and a newline. This read goes by the
    // file's content, where Holder() above goes by the class.
    EXPECT_EQ(test::ReadFile(dir / "CommButtons.dat.lock"), std::to_string(holder.Pid()) + "\n");
    // The wait has to end before the next block: only when the holder is gone can the same lock be
    // taken here.
    EXPECT_EQ(holder.Wait(), 0);
  }
  {
    // This object keeps the lock to the end of the block, while the temporary made below is
    // refused and destroyed within its own statement.
    const TFileLock again(menu);
    EXPECT_EQ(again.State(), TFileLock::TState::Held) << "the system let go of the ended holder's lock";
    EXPECT_TRUE(again.StillHeld());
    EXPECT_EQ(TFileLock(menu).State(), TFileLock::TState::HeldElsewhere) << "a second open of this process";
  }
  // The menu file itself was never created, as a lock needs only its path. With the lock file gone
  // too, the listing is empty.
  EXPECT_EQ(test::Listing(dir.Path()), "") << "the lock file goes with an orderly release";
}

// Both cases take the same steps, with a reader open throughout; only the attribute differs. The
// writable file ends as "new", the read-only one keeps "old".
TEST(WindowsFiles, ASaveReplacesAFileButNotAReadOnlyOne) {
  struct Case {
    const char* name;
    bool readOnly;
    TSaveFile::TCommit commit;
    const char* content;  // afterwards
  };
  const Case cases[] = {
      {"writable", false, TSaveFile::TCommit::Done, "new"},
      {"read-only", true, TSaveFile::TCommit::WriteFailed, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::TempDir dir;
    const fs::path menu = dir / "CommButtons.dat";
    test::WriteFile(menu, "old");
    if (c.readOnly) {
      ASSERT_TRUE(::SetFileAttributesW(menu.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    {
      // Another reader holds the file open meanwhile, as the game might.
      const TFileHandle reader = OpenRegularFile(menu);
      // The handle has to be valid for the case to mean something: without an open reader the save
      // would replace a file that nobody uses.
      ASSERT_TRUE(reader);
      TSaveFile file(menu);
      EXPECT_EQ(file.IsOpen(), !c.readOnly);
      if (c.readOnly) {
        // The code is read soon after the constructor that set it, before the write below, since
        // later calls may change errno.
        EXPECT_EQ(errno, EACCES) << "the read-only attribute refuses the save";
      }
      file.Stream() << "new";
      // Commit is called only on a file that opened. For the read-only case WriteFailed is put in
      // its place, so that one comparison serves both.
      EXPECT_EQ(file.IsOpen() ? file.Commit() : TSaveFile::TCommit::WriteFailed, c.commit);
      if (c.commit == TSaveFile::TCommit::Done) {
        // The stamp that the save recorded has to be that of the file now at the path, read
        // afresh, and not that of the file it replaced.
        EXPECT_EQ(file.Written().Stamp, StampOfFile(menu));
      }
    }
    EXPECT_EQ(test::ReadFile(menu), c.content);
    // The listing ends each name with ";", so a leftover temporary or lock file would show as a
    // further name.
    EXPECT_EQ(test::Listing(dir.Path()), "CommButtons.dat;") << "no new file is left beside it";
    ::SetFileAttributesW(menu.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// A save that the system refuses in the folder of installed programs (here
// through the read-only attribute, as Wine lets anyone write there) tells
// the user to run the editor on a copy of the game; elsewhere it does not.
TEST(WindowsFiles, ASaveRefusedUnderProgramFilesSaysWhatToDo) {
  const test::TempDir dir;
  const fs::path programs = dir / "Program Files";
  const wchar_t* set = ::_wgetenv(L"ProgramFiles");
  // The text is copied because the pointer from _wgetenv may not outlast the change of the
  // variable below. An unset variable becomes an empty string, and setting that at the end removes
  // the variable again.
  const std::wstring before = set ? set : L"";
  test::SetEnvironment(L"ProgramFiles", programs);
  struct Case {
    const char* name;
    fs::path game;
    bool told;
  };
  // The first path matches only if case is ignored. The second begins with the same characters as
  // the programs folder, so a plain comparison of prefixes would wrongly take it to be inside;
  // whole path components have to be compared.
  const Case cases[] = {
      {"under it, named in other case", dir / "PROGRAM FILES" / "Game", true},
      {"beside it", dir / "Program Files (mine)" / "Game", false},
  };
  const TCommButtonMenu menu = test::ZeroMenu(1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = c.game / "interface" / "CommButtons.dat";
    fs::create_directories(file.parent_path());
    test::WriteFile(file, "old");
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    try {
      menu.SaveToFile(file);
      ADD_FAILURE() << "saved over a read-only file";
    } catch (const EMenuError& error) {
      // The message gives the folder as the variable spells it, "Program Files", even in the case
      // where the game's path says "PROGRAM FILES".
      const std::string told = "Only an administrator may change the files under " + Utf8Of(programs) +
                               ": copy the game folder to a folder of your own, such as Documents, and run Tavrin "
                               "there.";
      // The advice is looked for as a part of the detail, so other text around it does not matter.
      // On a mismatch the whole detail is printed.
      EXPECT_EQ(error.Detail.find(told) != std::string::npos, c.told) << error.Detail;
    }
    EXPECT_EQ(test::ReadFile(file), "old");
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  ::_wputenv_s(L"ProgramFiles", before.c_str());
}

// The Cyrillic names have no form in Windows-1252, so a step that passed them through that code
// page would lose letters. Each kind of file access is tried on them: saving, reading,
// fingerprinting, locking and testing for absence.
TEST(WindowsFiles, NamesOutsideTheCodePageWork) {
  const test::TempDir dir;
  const fs::path folder = dir / fs::path(L"\u043f\u0430\u043f\u043a\u0430");  // папка
  fs::create_directory(folder);
  const fs::path menu = folder / fs::path(L"\u043c\u0435\u043d\u044e.dat");  // меню.dat
  const std::string name = "\xd0\xbc\xd0\xb5\xd0\xbd\xd1\x8e.dat";           // in UTF-8
  EXPECT_EQ(Utf8Of(menu.filename()), name);
  EXPECT_EQ(PathOfUtf8(name), menu.filename());
  EXPECT_EQ(EMenuError(TMenuErrorCode::CannotOpenFile, menu).what(), "Cannot open file " + Utf8Of(menu));

  ASSERT_EQ(SaveBytes(menu, "menu bytes"), TSaveFile::TCommit::Done);
  EXPECT_EQ(test::ReadFile(menu), "menu bytes");
  const TFileHandle file = OpenRegularFile(menu);
  ASSERT_TRUE(file);
  const std::optional<TFileFingerprint> fingerprint = FingerprintOfFile(menu);
  ASSERT_TRUE(fingerprint);
  // "menu bytes" is 10 characters, and the size shows that nothing was added or translated on the
  // way to the disk.
  EXPECT_EQ(fingerprint->Size, 10u);
  // One stamp was taken through the path and the other through the handle opened earlier; equal
  // stamps show that both reached the same file.
  EXPECT_EQ(fingerprint->Stamp, StampOf(file.Get()));
  {
    const TFileLock lock(menu);
    EXPECT_EQ(lock.State(), TFileLock::TState::Held);
    EXPECT_TRUE(fs::exists(folder / fs::path(menu.filename().wstring() + L".lock")));
  }
  // Only the length is compared: four letters of two bytes and ".dat" make 12 bytes, and the
  // closing ";" makes 13. The lock file, released at the end of the block above, would make it
  // longer.
  EXPECT_EQ(test::Listing(folder).size(), name.size() + 1);
  EXPECT_TRUE(NothingAt(folder / fs::path(L"\u043d\u0435\u0442.dat")));  // нет.dat
  EXPECT_FALSE(NothingAt(menu));
}

// Gives each test a game folder with an empty "interface" folder and a state folder of its own.
// The state variable is set before a session starts, so that the user's real state folder is not
// used.
class WindowsSession : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(game_ / "interface");
    test::SetEnvironment(L"XDG_STATE_HOME", state_.Path());
  }
  void TearDown() override { test::ResetLayout(); }

  fs::path MenuFile() const { return game_ / "interface" / "CommButtons.dat"; }
  // The journal's place is worked out from the menu file's path in UTF-8, so a wide path has to be
  // converted first. The file need not exist for this.
  fs::path Journal() const { return TMenuJournal::PathFor(Utf8Of(MenuFile())); }

  test::TempDir game_, state_;
};

// Follows the journal through two rounds of edit and save: an edit creates it, and a save, by Save
// or by Done, removes it.
TEST_F(WindowsSession, TheJournalIsRemovedAfterASave) {
  test::WriteFile(MenuFile(), test::Save(test::ZeroMenu(3, 5)));
  TMenuSession session;
  session.Start(game_.Path());
  // The fields are page, variant, cell, slot and value: this puts 4 in slot 1 of cell 2 in variant
  // 1 of page 0, as the checks at the end read it back.
  session.EditCell({0, 1, 2, 1, 4});
  ASSERT_TRUE(fs::exists(Journal()));
  TSaveChoices nobody;
  EXPECT_EQ(session.Save(nobody).Kind, TSaveOutcome::TKind::Saved);
  EXPECT_FALSE(fs::exists(Journal())) << "closed before it is removed";
  session.EditCell({0, 1, 2, 0, 3});
  EXPECT_TRUE(fs::exists(Journal())) << "the next edit starts it anew";
  EXPECT_EQ(session.Done(nobody).Kind, TSaveOutcome::TKind::Saved);
  EXPECT_FALSE(fs::exists(Journal()));

  // The next start finds nothing to offer: the edits are in the file.
  TMenuSession next;
  // The first session is still in scope, so this one starts on what Done left behind, not on what
  // a destructor cleaned up.
  next.Start(game_.Path());
  EXPECT_FALSE(next.FindRecoveredEdits());
  // The unary plus hands the macro a plain number instead of a reference to the array element.
  EXPECT_EQ(+next.Menu()->Pages(0).Cells[1][2][1], 4);
  EXPECT_EQ(+next.Menu()->Pages(0).Cells[1][2][0], 3);
  next.Release();
}

// Takes a menu through dump and apply in separate processes and compares the result with the
// original bytes, so a field lost or altered in the text form would show.
TEST(WindowsMenuTool, DumpThenApplyGivesTheFileBackByteForByte) {
  const test::TempDir dir;
  TCommButtonMenu menu = test::ZeroMenu(2, 2);
  // The escape ends before "l", which is no hexadecimal digit. The single byte C9 is the letter
  // that the text form has to give as the two UTF-8 bytes C3 89.
  TCommPage page = menu.NewPage("Stop \xC9lite");  // a name beyond ASCII, in Windows-1252
  page.Cells[3][8][1] = 2;
  TRecordEdit::Append(menu, page).ApplyTo(menu);
  const std::string bytes = test::Save(menu);
  test::WriteFile(dir / "menu.dat", bytes);

  const test::TRun dump =
      test::RunProgram(TAVRIN_MENU_EXE, {L"dump", (dir / "menu.dat").wstring(), (dir / "menu.txt").wstring()});
  ASSERT_EQ(dump.Status, 0) << dump.Err;
  EXPECT_NE(test::ReadFile(dir / "menu.txt").find("Stop \xC3\x89lite"), std::string::npos) << "as UTF-8 text";
  const test::TRun apply =
      test::RunProgram(TAVRIN_MENU_EXE, {L"apply", (dir / "menu.txt").wstring(), (dir / "again.dat").wstring()});
  ASSERT_EQ(apply.Status, 0) << apply.Err;
  EXPECT_EQ(test::ReadFile(dir / "again.dat"), bytes);
  const test::TRun toStandardOutput = test::RunProgram(TAVRIN_MENU_EXE, {L"dump", (dir / "menu.dat").wstring()});
  // A translation of line ends on standard output would turn "\n" into "\r\n" and make this
  // comparison fail.
  EXPECT_EQ(toStandardOutput.Out, test::ReadFile(dir / "menu.txt")) << "standard output carries the same bytes";
}

TEST(WindowsFiles, TheUsersFoldersAndTheProgramsOwn) {
  const test::TempDir dir;
  // The local folder is set for both cases, so the second shows that the XDG variables win over
  // it. Under the local folder state and cache share one "tavrin" folder and need subfolders;
  // under XDG their roots already differ.
  const fs::path local = dir / "Local", state = dir / "state", cache = dir / "cache";
  test::SetEnvironment(L"LOCALAPPDATA", local);
  struct Case {
    const char* name;
    fs::path stateHome, cacheHome;  // empty: unset
    fs::path stateDir, cacheDir;
  };
  const Case cases[] = {
      {"Windows' own", {}, {}, local / "tavrin" / "state", local / "tavrin" / "cache"},
      {"XDG honoured", state, cache, state / "tavrin", cache / "tavrin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::_wputenv_s(L"XDG_STATE_HOME", c.stateHome.c_str());  // an empty value removes it
    ::_wputenv_s(L"XDG_CACHE_HOME", c.cacheHome.c_str());
    EXPECT_EQ(UserStateDir(), c.stateDir);
    EXPECT_EQ(UserCacheDir(), c.cacheDir);
  }

  wchar_t self[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  // The path comes from the system, so a null argument does here, and in the next check a
  // misleading one changes nothing.
  EXPECT_EQ(ExecutablePath(nullptr), fs::path(self));
  EXPECT_EQ(ExecutableDir("anything"), fs::path(self).parent_path()) << "whatever it was started as";
}

// mingw's off_t is 32 bits unless the build asks for 64: a menu file over
// 2 GiB is read and fingerprinted to its end.
TEST(WindowsFiles, OffsetsPastTwoGibibytes) {
  // With a 32-bit off_t the build stops here instead of giving a test that fails at run time.
  static_assert(sizeof(off_t) == 8);
  const test::TempDir dir;
  const fs::path big = dir / "big.dat";
  // That is 2147483658, just above 2147483647, the largest offset that a signed 32-bit number
  // holds.
  const std::uint64_t size = (std::uint64_t{1} << 31) + 10;
  {
    const TFileHandle file(::_wopen(big.c_str(), _O_CREAT | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE));
    ASSERT_TRUE(file);
    ASSERT_TRUE(TruncateFile(file.Get(), size));  // a sparse file where the system has them
  }
  const TFileHandle file = OpenRegularFile(big);
  ASSERT_TRUE(file);
  const std::optional<TFileStamp> stamp = StampOf(file.Get());
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->Size, size);
  char bytes[16];
  // Sixteen bytes are asked for but four remain, so the read stops at the end of the file. Its
  // starting offset, 2147483654, is itself past the 32-bit limit.
  EXPECT_EQ(ReadAt(file.Get(), bytes, sizeof bytes, size - 4), 4);
}
