// The store's lifetime with real files in temporary game folders:
// the first run that leaves the default menu behind, the byte-for-byte
// rewrite, the atomic save that never loses the previous file, and the save
// that is skipped after a failed load or build.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <sstream>
#include <string>

#include "CommPanelButtons.h"
#include "ExecutablePath.h"
#include "FileLock.h"
#include "MenuBytes.h"
#include "TestSupport.h"

using test::TempDir;
namespace fs = std::filesystem;

using test::Header;
using test::Le32;
using test::Noise;
using test::Save;

namespace {

constexpr char Layout[] =
    "5 0 12 Move\r\n3 2 7 Stop\r\n3 1 8 Attack\r\n1 0 0 IconGroupCancel\r\n"
    "9 0 100 Transport\r\n8 2 101 Build\r\n";

class MenuLifetime : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(Interface());
    setenv("XDG_STATE_HOME", state_.Path().c_str(), 1);
  }
  void TearDown() override { test::ResetLayout(); }

  // A new run of the program: nothing read yet, no store.
  void NewRun() { session_.Release(); }
  void Start() { session_.Start(game_.Path()); }
  TSaveOutcome Done() {
    TSaveChoices nobody;
    return session_.Done(nobody);
  }
  TCommButtonMenu* Menu() const { return session_.Menu(); }

  fs::path Interface() const { return game_ / "interface"; }
  fs::path MenuFile() const { return Interface() / "CommButtons.dat"; }
  void WriteLayout() const { test::WriteFile(Interface() / "Buttons.txt", Layout); }

  // The default menu's bytes for Layout, built apart from the global store.
  std::string DefaultBytes() const {
    TempDir other;
    test::WriteFile(other / "Buttons.txt", Layout);
    const bool loaded = LayoutLoaded;
    LayoutLoaded = false;
    ClearButtonLayout();
    TCommButtonMenu menu;
    menu.BuildDefault(other / "Buttons.txt");
    LayoutLoaded = loaded;
    return Save(menu);
  }

  fs::path Journal() const { return TMenuJournal::PathFor(MenuFile().string()); }

  TempDir game_, state_;
  TMenuSession session_;
};

}  // namespace

TEST_F(MenuLifetime, FirstRunLeavesTheDefaultMenuBehind) {
  WriteLayout();
  const std::string expected = DefaultBytes();
  ASSERT_EQ(expected.size(), 41503u);
  test::ResetLayout();

  Start();
  EXPECT_EQ(session_.InterfaceDir(), Interface());
  ASSERT_NE(Menu(), nullptr);
  EXPECT_EQ(Menu()->PageCount(), 68);
  EXPECT_EQ(Menu()->ButtonCount(), 239);
  EXPECT_TRUE(LayoutLoaded);
  EXPECT_FALSE(fs::exists(MenuFile())) << "nothing is written before the exit";

  Done();
  EXPECT_EQ(Menu(), nullptr);
  EXPECT_EQ(test::ReadFile(MenuFile()), expected);
  EXPECT_EQ(test::Listing(Interface()), "Buttons.txt;CommButtons.dat;");

  // The next run reads the file and does not need the layout list.
  NewRun();
  fs::remove(Interface() / "Buttons.txt");
  Start();
  EXPECT_FALSE(LayoutLoaded);
  EXPECT_EQ(Menu()->PageCount(), 68);
  EXPECT_EQ(Menu()->ButtonCount(), 239);
  Done();
  EXPECT_EQ(test::ReadFile(MenuFile()), expected);
}

TEST_F(MenuLifetime, UneditedFileIsRewrittenByteForByteAndEditsReachIt) {
  const std::string file = Header(3, 5) + Noise(3 * 199 + 5 * 117, 1);
  test::WriteFile(MenuFile(), file);
  Start();
  Done();
  EXPECT_EQ(test::ReadFile(MenuFile()), file);

  NewRun();
  Start();
  Menu()->Pages(0).Cells[2][4][1] = 0x0203;
  Done();
  std::string edited = file;
  edited[8 + 55 + 2 * 36 + 4 * 4 + 2] = 0x03;
  edited[8 + 55 + 2 * 36 + 4 * 4 + 3] = 0x02;
  EXPECT_EQ(test::ReadFile(MenuFile()), edited);

  // Bytes after the last record are not written back.
  NewRun();
  test::WriteFile(MenuFile(), file + "tail");
  Start();
  Done();
  EXPECT_EQ(test::ReadFile(MenuFile()), file);
  EXPECT_EQ(test::Listing(Interface()), "CommButtons.dat;");
}

TEST_F(MenuLifetime, EightZeroBytesStayAnEmptyMenu) {
  test::WriteFile(MenuFile(), std::string(8, '\0'));
  WriteLayout();
  Start();
  EXPECT_EQ(Menu()->PageCount(), 0);
  EXPECT_FALSE(LayoutLoaded);
  Done();
  EXPECT_EQ(test::ReadFile(MenuFile()), std::string(8, '\0'));
}

TEST_F(MenuLifetime, FolderNamedLikeTheMenuFileCountsAsNoFileAndIsLeftAlone) {
  WriteLayout();
  fs::create_directory(MenuFile());
  test::WriteFile(MenuFile() / "inside", "kept");
  Start();
  EXPECT_EQ(Menu()->PageCount(), 68);
  const TSaveOutcome outcome = Done();
  EXPECT_EQ(outcome.Kind, TSaveOutcome::TKind::Failed);
  EXPECT_EQ(outcome.Error, "Cannot create file " + MenuFile().string());
  EXPECT_EQ(Menu(), nullptr) << "the store is released after a failed save too";
  EXPECT_TRUE(fs::is_directory(MenuFile()));
  EXPECT_EQ(test::ReadFile(MenuFile() / "inside"), "kept");
  EXPECT_EQ(test::Listing(Interface()), "Buttons.txt;CommButtons.dat;");
}

TEST_F(MenuLifetime, PipeNamedLikeTheMenuFileCountsAsNoFile) {
  WriteLayout();
  ASSERT_EQ(::mkfifo(MenuFile().c_str(), 0644), 0);
  Start();
  EXPECT_EQ(Menu()->PageCount(), 68);
  Done();
  EXPECT_EQ(fs::file_size(MenuFile()), 41503u);
}

TEST_F(MenuLifetime, InterfaceFolderRemovedWhileRunningIsCreatedAgainWithItsParents) {
  const fs::path app = game_ / "Game" / "App";
  fs::create_directories(app / "interface");
  test::WriteFile(app / "interface" / "Buttons.txt", Layout);
  session_.Start(app);
  fs::remove_all(game_ / "Game");
  Done();
  EXPECT_EQ(test::ReadFile(app / "interface" / "CommButtons.dat"), DefaultBytes());
  EXPECT_EQ(test::Listing(app / "interface"), "CommButtons.dat;");
}

TEST_F(MenuLifetime, FailedBuildSkipsTheSaveSoThatALaterRunBuildsTheDefault) {
  struct Case {
    const char* what;
    const char* layout;  // nullptr: no layout list
    bool removeInterface;
    std::string error;
  } cases[] = {
      {"no layout list", nullptr, false, "File not found"},
      {"no interface folder", nullptr, true, "Invalid filename"},
      {"a line that does not read", "5 0 12 Move\n5 0 12x Stop\n", false, "Invalid numeric input"},
      {"a byte-order mark",
       "\xEF\xBB\xBF"
       "5 0 12 Move\n",
       false, "Invalid numeric input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    fs::remove_all(Interface());
    if (!c.removeInterface) fs::create_directory(Interface());
    if (c.layout) test::WriteFile(Interface() / "Buttons.txt", c.layout);

    EXPECT_EQ(test::ErrorText([&] { Start(); }), c.error);
    ASSERT_NE(Menu(), nullptr) << "the store exists from step 2 on";
    EXPECT_EQ(Menu()->PageCount(), 0);
    EXPECT_EQ(Menu()->ButtonCount(), 0);
    EXPECT_NO_THROW(Done());
    EXPECT_EQ(Menu(), nullptr);
    EXPECT_FALSE(fs::exists(MenuFile())) << "no empty menu is left behind";
    EXPECT_EQ(fs::exists(Interface()), !c.removeInterface);

    // The next run, with a good layout list, builds and saves the default.
    NewRun();
    fs::create_directories(Interface());
    WriteLayout();
    Start();
    Done();
    EXPECT_EQ(fs::file_size(MenuFile()), 41503u);
    fs::remove(MenuFile());
  }
}

TEST_F(MenuLifetime, FailedLoadSkipsTheSaveAndLeavesTheFileAsItWas) {
  const std::string records = Noise(3 * 199 + 5 * 117, 2);
  struct Case {
    const char* what;
    std::string file;
    std::string error;
    int pages, buttons;
  } cases[] = {
      {"empty file", "", "Stream read error", 0, 0},
      {"page count only", Le32(3), "Stream read error", 0, 0},
      {"records cut short", Header(3, 5) + records.substr(0, 3 * 199 + 2 * 117 + 50), "Stream read error", 3, 2},
      {"negative count", Header(-1, 5) + records, "Range check error", 0, 0},
      {"count beyond the byte size", Header(3, INT32_MAX / 117 + 1) + records, "Range check error", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    WriteLayout();
    test::WriteFile(MenuFile(), c.file);
    EXPECT_EQ(test::ErrorText([&] { Start(); }), c.error);
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(Menu()->PageCount(), c.pages);
    EXPECT_EQ(Menu()->ButtonCount(), c.buttons);
    EXPECT_FALSE(LayoutLoaded) << "a damaged file is not replaced by the default";
    EXPECT_NO_THROW(Done());
    EXPECT_EQ(test::ReadFile(MenuFile()), c.file);
    EXPECT_EQ(test::Listing(Interface()), "Buttons.txt;CommButtons.dat;");
  }
}

TEST_F(MenuLifetime, FileThatCannotBeOpenedIsReportedAndKept) {
  const std::string file = Header(1, 1) + Noise(199 + 117, 3);
  test::WriteFile(MenuFile(), file);
  fs::permissions(MenuFile(), fs::perms::none);
  fs::permissions(Interface(), fs::perms::all);  // a save would succeed
  if (!test::AccessCanBeRefused(MenuFile())) GTEST_SKIP() << "no unprivileged user to refuse access to";
  const std::string result = test::InChild([&] {
    if (!test::DropPrivileges()) return std::string("cannot drop privileges");
    std::string seen = test::ErrorText([&] { Start(); });
    if (!Menu()) return seen + "; no store";
    seen += "; " + std::to_string(Menu()->PageCount()) + " " + std::to_string(Menu()->ButtonCount());
    seen += "; " + Done().Error;
    return seen;
  });
  EXPECT_EQ(result, "Cannot open file " + MenuFile().string() + "; 0 0; ");
  fs::permissions(MenuFile(), fs::perms::owner_read);
  EXPECT_EQ(test::ReadFile(MenuFile()), file);
  EXPECT_EQ(test::Listing(Interface()), "CommButtons.dat;");
}

TEST_F(MenuLifetime, FolderThatRefusesTheNewFileFailsWithCannotCreate) {
  const std::string file = Header(1, 1) + Noise(199 + 117, 4);
  test::WriteFile(MenuFile(), file);
  if (!test::CanDropPrivileges()) GTEST_SKIP() << "no unprivileged user";
  fs::permissions(Interface(), fs::perms(0555));
  const std::string result = test::InChild([&] {
    if (!test::DropPrivileges()) return std::string("cannot drop privileges");
    Start();
    const std::string error = Done().Error;
    return error + (Menu() ? "; store kept" : "");
  });
  fs::permissions(Interface(), fs::perms(0755));
  EXPECT_EQ(result, "Cannot create file " + MenuFile().string());
  EXPECT_EQ(test::ReadFile(MenuFile()), file);
  EXPECT_EQ(test::Listing(Interface()), "CommButtons.dat;");
}

// The previous file ends in bytes that the save drops, so that every save
// changes it.
TEST_F(MenuLifetime, FullDiskLeavesThePreviousFileExactlyAsItWas) {
  const std::string saved = Header(200, 0) + Noise(200 * 199, 5);
  const std::string previous = saved + "tail";
  for (rlim_t room : {rlim_t{0}, rlim_t{5}, rlim_t{8 + 199 * 10}, rlim_t{saved.size() - 1}}) {
    SCOPED_TRACE(room);
    test::WriteFile(MenuFile(), previous);
    const std::string result = test::InChild([&] {
      Start();
      test::LimitFileSize(room, true);
      const std::string error = Done().Error;
      return error + (Menu() ? "; store kept" : "");
    });
    EXPECT_EQ(result, "Stream write error");
    EXPECT_EQ(test::ReadFile(MenuFile()), previous);
    EXPECT_EQ(test::Listing(Interface()), "CommButtons.dat;") << "the new file is removed";
  }
}

TEST_F(MenuLifetime, ProcessKilledDuringTheSaveLeavesThePreviousFile) {
  const std::string previous = Header(200, 0) + Noise(200 * 199, 6) + "tail";
  test::WriteFile(MenuFile(), previous);
  const std::string result = test::InChild([&] {
    Start();
    test::LimitFileSize(20000, false);  // SIGXFSZ ends the process in the middle of the write
    Done();
    return std::string("not killed");
  });
  EXPECT_EQ(result, "signal " + std::to_string(SIGXFSZ));
  EXPECT_EQ(test::ReadFile(MenuFile()), previous);
}

TEST_F(MenuLifetime, SaveToFileReplacesOnlyWhenComplete) {
  TCommButtonMenu menu;
  std::istringstream in(Header(2, 1) + Noise(2 * 199 + 117, 7));
  menu.LoadFromStream(in);
  // Into a folder that does not exist: nothing to create it in.
  const fs::path lost = game_ / "missing" / "CommButtons.dat";
  EXPECT_EQ(test::ErrorText([&] { menu.SaveToFile(lost); }), "Cannot create file " + lost.string());
  EXPECT_FALSE(fs::exists(game_ / "missing"));
  // Over an existing file.
  test::WriteFile(MenuFile(), "old");
  menu.SaveToFile(MenuFile());
  EXPECT_EQ(test::ReadFile(MenuFile()), Save(menu));
  EXPECT_EQ(test::Listing(Interface()), "CommButtons.dat;");
  // A symbolic link at the path is saved through: its target is replaced in
  // its own folder, the link stays.
  fs::create_directory(game_ / "elsewhere");
  test::WriteFile(game_ / "elsewhere" / "target", "target");
  fs::remove(MenuFile());
  fs::create_symlink("../elsewhere/target", MenuFile());
  menu.SaveToFile(MenuFile());
  EXPECT_EQ(fs::read_symlink(MenuFile()), "../elsewhere/target");
  EXPECT_EQ(test::ReadFile(game_ / "elsewhere" / "target"), Save(menu));
  EXPECT_EQ(test::Listing(game_ / "elsewhere"), "target;");
}

// Edits go to the journal as they are made, and the save that writes them
// removes it; a read-only run journals nothing.
TEST_F(MenuLifetime, EditsAreJournalledUntilTheSave) {
  const std::string file = Header(3, 5) + Noise(3 * 199 + 5 * 117, 8);
  test::WriteFile(MenuFile(), file);
  Start();
  EXPECT_FALSE(session_.Edited());
  EXPECT_EQ(test::ErrorText([&] { session_.EditCell({3, 0, 0, 0, 1}); }), "Range check error");
  const std::vector<TCellEdit> edits = {{0, 1, 2, 1, 5}, {2, 3, 8, 0, 0}};
  for (const TCellEdit& edit : edits) session_.EditCell(edit);
  EXPECT_TRUE(session_.Edited());
  const auto journal = ReadMenuJournal(test::ReadFile(Journal()));
  ASSERT_TRUE(journal);
  EXPECT_EQ(journal->Edits, edits);
  EXPECT_EQ(journal->Header.MenuFile, MenuFile().string());
  EXPECT_EQ(journal->Header.Start, FingerprintOfFile(MenuFile()));
  const std::string saved = Save(*Menu());
  EXPECT_EQ(Done().Kind, TSaveOutcome::TKind::Saved);
  EXPECT_EQ(test::ReadFile(MenuFile()), saved);
  EXPECT_FALSE(fs::exists(Journal()));

  NewRun();
  const TFileLock other(MenuFile());
  Start();
  EXPECT_TRUE(session_.ReadOnly());
  EXPECT_EQ(session_.LockHolder(), ::getpid());
  session_.EditCell(edits[0]);
  EXPECT_FALSE(session_.Edited());
  EXPECT_FALSE(fs::exists(Journal()));
  EXPECT_EQ(Done().Kind, TSaveOutcome::TKind::NotSaved);
}

// Every edit undone: nothing is unsaved, the journal goes, and a menu file
// changed on disk is left alone as after a run without edits. The next edit
// starts a journal anew; a number that names no button, as an undone edit of
// a damaged cell puts back, is journalled as it is. A redo leaves the clean
// point again.
TEST_F(MenuLifetime, EditsUndoneLeaveNothingUnsaved) {
  const std::string file = Header(3, 5) + Noise(3 * 199 + 5 * 117, 4);
  test::WriteFile(MenuFile(), file);
  Start();
  const TCommPage before = Menu()->Pages(1);
  session_.Assign({1, 2, 3, 0, 4});
  EXPECT_EQ(+Menu()->Pages(1).Cells[2][3][0], 4);
  ASSERT_TRUE(fs::exists(Journal()));
  session_.Undo();
  EXPECT_EQ(std::memcmp(&Menu()->Pages(1), &before, sizeof before), 0);
  EXPECT_FALSE(session_.Edited());
  EXPECT_FALSE(fs::exists(Journal()));
  session_.Redo();
  EXPECT_TRUE(session_.Edited());
  EXPECT_EQ(+Menu()->Pages(1).Cells[2][3][0], 4);
  session_.Undo();

  const TCellEdit damaged{0, 0, 0, 1, -2};
  session_.Assign(damaged);
  EXPECT_TRUE(session_.Edited());
  const auto journal = ReadMenuJournal(test::ReadFile(Journal()));
  ASSERT_TRUE(journal);
  EXPECT_EQ(journal->Edits, std::vector<TCellEdit>{damaged});
  EXPECT_EQ(journal->Header.Start, FingerprintOfFile(MenuFile()));

  session_.Undo();
  EXPECT_FALSE(session_.Edited());
  const std::string theirs = Header(0, 0);
  test::WriteFile(MenuFile(), theirs);
  TSaveChoices nobody;
  EXPECT_EQ(session_.Save(nobody).Kind, TSaveOutcome::TKind::LeftAlone);
  EXPECT_EQ(test::ReadFile(MenuFile()), theirs);
}

// The journal that an earlier run left: offered when it is this menu
// file's and holds edits that fit the store; replayed only when the file is
// still the one it began from.
TEST_F(MenuLifetime, RecoveredEditsComeOnlyFromThisFilesJournal) {
  const std::string file = Header(3, 5) + Noise(3 * 199 + 5 * 117, 9);
  test::WriteFile(MenuFile(), file);
  const TJournalHeader ours{MenuFile().string(), *FingerprintOfFile(MenuFile()), 3, 5};
  TJournalHeader otherFile = ours, changed = ours;
  otherFile.MenuFile += "x";
  changed.Start.Crc ^= 1;
  const TCellEdit fits{2, 1, 4, 1, 5}, pastTheStore{3, 0, 0, 0, 1};
  const struct {
    const char* what;
    TJournalHeader header;
    std::vector<TCellEdit> edits;
    bool offered, sameFile, kept;
  } cases[] = {
      {"this file's", ours, {fits, pastTheStore}, true, true, true},
      {"another file's", otherFile, {fits}, false, false, true},
      {"only edits past the store", ours, {pastTheStore}, false, false, false},
      {"a file changed since", changed, {fits}, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    std::string bytes = JournalHeaderBytes(c.header);
    for (const TCellEdit& edit : c.edits) bytes += JournalRecordBytes(edit);
    test::WriteFile(Journal(), bytes);
    Start();
    const std::optional<TRecoveredEdits> found = session_.FindRecoveredEdits();
    ASSERT_EQ(found.has_value(), c.offered);
    EXPECT_EQ(fs::exists(Journal()), c.kept);
    if (!found) continue;
    EXPECT_EQ(found->Edits, std::vector<TCellEdit>{fits});
    EXPECT_EQ(found->SameFile, c.sameFile);
    if (c.sameFile) {
      session_.RestoreEdits(*found);
      EXPECT_EQ(+Menu()->Pages(2).Cells[1][4][1], 5);
      Done();
      std::string edited = file;
      edited.replace(8 + 2 * 199 + 55 + 36 * 1 + 4 * 4 + 2 * 1, 2, std::string("\x05\0", 2));
      EXPECT_EQ(test::ReadFile(MenuFile()), edited);
      test::WriteFile(MenuFile(), file);
    }
    fs::remove(Journal());
  }
}

// Anything at the menu file's path other than nothing that cannot be
// examined is no missing file: "Cannot open file", a read-only run, no save.
TEST_F(MenuLifetime, MenuFileThatCannotBeExaminedIsAnError) {
  WriteLayout();
  fs::create_symlink(game_ / "unmounted" / "CommButtons.dat", MenuFile());
  EXPECT_EQ(test::ErrorText([&] { Start(); }), "Cannot open file " + MenuFile().string());
  EXPECT_TRUE(session_.ReadOnly());
  EXPECT_EQ(Done().Kind, TSaveOutcome::TKind::NotSaved);
  EXPECT_TRUE(fs::is_symlink(MenuFile()));
  EXPECT_EQ(test::Listing(Interface()), "Buttons.txt;CommButtons.dat;");

  // A folder the user cannot enter.
  if (!test::CanDropPrivileges()) GTEST_SKIP() << "no unprivileged user";
  fs::remove(MenuFile());
  fs::permissions(Interface(), fs::perms(0744));
  const std::string result = test::InChild([&] {
    if (!test::DropPrivileges()) return std::string("cannot drop privileges");
    return test::ErrorText([&] { Start(); });
  });
  fs::permissions(Interface(), fs::perms(0755));
  EXPECT_EQ(result, "Cannot open file " + MenuFile().string());
}

TEST_F(MenuLifetime, DoneWithoutAStoreDoesNothing) {
  EXPECT_NO_THROW(Done());
  EXPECT_EQ(test::Listing(Interface()), "");
}

TEST_F(MenuLifetime, UnknownProgramFolderIsAnErrorAndNoStore) {
  EXPECT_EQ(test::ErrorText([&] { session_.Start({}); }), "Cannot find the program's folder");
  EXPECT_EQ(Menu(), nullptr);
  EXPECT_FALSE(LayoutLoaded);
  EXPECT_NO_THROW(Done());
  EXPECT_EQ(test::Listing(Interface()), "");
}

TEST_F(MenuLifetime, ExecutableDirIsTheFolderOfTheRunningProgram) {
  const fs::path here = fs::current_path();
  fs::current_path(game_.Path());
  const fs::path dir = ExecutableDir("no-such-program");  // the system's link wins
  fs::current_path(here);
  EXPECT_TRUE(dir.is_absolute());
  EXPECT_TRUE(fs::is_regular_file(dir / "core_tests")) << dir;
  EXPECT_EQ(dir, fs::read_symlink("/proc/self/exe").parent_path());

  // Started through a link in another folder: that folder. A link to some
  // other program (argv0 can be anything) is passed over.
  const fs::path self = fs::read_symlink("/proc/self/exe");
  fs::create_directory(game_ / "linked");
  fs::create_symlink(self, game_ / "linked" / "tavrin");
  fs::create_symlink("/bin/sh", game_ / "linked" / "other");
  EXPECT_EQ(ExecutableDir((game_ / "linked" / "tavrin").c_str()), fs::canonical(game_ / "linked"));
  EXPECT_EQ(ExecutableDir((game_ / "linked" / "other").c_str()), self.parent_path());
  EXPECT_EQ(ExecutableDir(self.c_str()), self.parent_path());
}
