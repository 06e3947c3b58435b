// The store's lifetime with real files in temporary game folders:
// the first run that leaves the default menu behind, the byte-for-byte
// rewrite, the atomic save that never loses the previous file, and the save
// that is skipped after a failed load or build.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "CommPanelButtons.h"
#include "ExecutablePath.h"
#include "FileLock.h"
#include "Interruption.h"
#include "LinuxTestSupport.h"
#include "MenuBytes.h"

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

// Choices that answer as told and remember what they were asked.
struct TAnswers : TSaveChoices {
  TOnChange OnChange = TOnChange::SaveMineAsCopy;
  TOnFailure OnFailure;  // Stop unless told
  int ChangeAsked = 0;
  std::vector<TFailure> Failures;

  TOnChange MenuChangedOnDisk(const fs::path&) override {
    ++ChangeAsked;
    return OnChange;
  }
  TOnFailure SaveFailed(const TFailure& failure) override {
    Failures.push_back(failure);
    return OnFailure;
  }
};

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

// A game folder without its interface folder: the error says what is
// missing under its line.
TEST_F(MenuLifetime, FolderWithoutInterfaceSaysWhatIsMissing) {
  fs::remove_all(Interface());
  try {
    Start();
    ADD_FAILURE() << "started";
  } catch (const EInOutError& error) {
    EXPECT_STREQ(error.what(), "Invalid filename");
    EXPECT_EQ(error.Detail, "There is no folder " + Interface().string() +
                                ". A game folder holds the folder \"interface\", with the layout list Buttons.txt "
                                "and the icon sheets in it: start the editor in the game's folder, or name that "
                                "folder: tavrin GAME_FOLDER.");
  }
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

// Several slots set at once are one step: one undo takes them all back, the
// same cell set twice included, and one redo sets them again; each is
// journalled. A list with a slot outside the store sets none of them and
// makes no step.
TEST_F(MenuLifetime, SlotsSetTogetherAreOneStep) {
  test::WriteFile(MenuFile(), Header(3, 5) + Noise(3 * 199 + 5 * 117, 6));
  Start();
  const auto samePages = [this](const TCommButtonMenu& other) {
    for (int p = 0; p < 3; ++p)
      if (std::memcmp(&Menu()->Pages(p), &other.Pages(p), sizeof(TCommPage)) != 0) return false;
    return true;
  };
  session_.Assign({0, 0, 0, 0, 1});
  const TCommButtonMenu before = *Menu();
  const std::vector<TCellEdit> edits{{1, 2, 3, 0, 4}, {1, 2, 3, 1, 5}, {2, 0, 8, 1, 3}, {1, 2, 3, 0, 2}};
  session_.Assign(edits);
  EXPECT_EQ(+Menu()->Pages(1).Cells[2][3][0], 2);
  EXPECT_EQ(+Menu()->Pages(1).Cells[2][3][1], 5);
  EXPECT_EQ(+Menu()->Pages(2).Cells[0][8][1], 3);
  const auto journal = ReadMenuJournal(test::ReadFile(Journal()));
  ASSERT_TRUE(journal);
  EXPECT_EQ(std::vector<TCellEdit>(journal->Edits.begin() + 1, journal->Edits.end()), edits);

  session_.Undo();
  EXPECT_TRUE(samePages(before));
  EXPECT_EQ(+Menu()->Pages(0).Cells[0][0][0], 1);  // the step before stays done
  session_.Redo();
  EXPECT_EQ(+Menu()->Pages(1).Cells[2][3][0], 2);
  EXPECT_EQ(+Menu()->Pages(2).Cells[0][8][1], 3);
  session_.Undo();
  session_.Undo();
  EXPECT_FALSE(session_.Edited());

  const TCommButtonMenu clean = *Menu();
  EXPECT_THROW(session_.Assign(std::vector<TCellEdit>{{1, 0, 0, 0, 2}, {3, 0, 0, 0, 1}}), EMenuError);
  EXPECT_TRUE(samePages(clean));
  EXPECT_TRUE(session_.CanRedo());  // no step was made: the undone ones stay
}

// Whether a file was still open when its last name went: watched from the
// moment it is made, a close after the unlink's change of the link count
// says so.
class RemovalWatch {
 public:
  explicit RemovalWatch(const fs::path& file)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        watch_(inotify_add_watch(fd_, file.c_str(), IN_ATTRIB | IN_CLOSE | IN_DELETE_SELF)) {}
  ~RemovalWatch() { ::close(fd_); }
  bool Watching() const { return watch_ >= 0; }

  bool ClosedAfterRemoval() const {
    bool unlinked = false, closedAfter = false;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // The unlink changes the link count; a removal after the close
        // frees the file at once, with its deletion event.
        if (event->mask & (IN_ATTRIB | IN_DELETE_SELF)) unlinked = true;
        if (event->mask & IN_CLOSE && unlinked) closedAfter = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    return closedAfter;
  }

 private:
  int fd_, watch_;
};

// A journal is closed before it is removed, as some systems refuse to remove
// an open file (and would keep it, to offer edits already saved at the next
// start): after a save, after every edit undone, and at start when it holds
// nothing to restore.
TEST_F(MenuLifetime, AJournalIsClosedBeforeItIsRemoved) {
  const std::string file = Header(3, 5) + Noise(3 * 199 + 5 * 117, 2);
  const TCellEdit edit{1, 0, 0, 0, 2};
  const struct {
    const char* what;
    std::function<void()> make, remove;
  } cases[] = {
      {"a save", [&] { session_.Assign(edit); },
       [&] {
         TSaveChoices nobody;
         EXPECT_EQ(session_.Save(nobody).Kind, TSaveOutcome::TKind::Saved);
       }},
      {"every edit undone", [&] { session_.Assign(edit); }, [&] { session_.Undo(); }},
      {"a journal with nothing to restore",
       [&] {
         const TJournalHeader header{MenuFile().string(), *FingerprintOfFile(MenuFile()), 3, 5};
         test::WriteFile(Journal(), JournalHeaderBytes(header) + JournalRecordBytes({3, 0, 0, 0, 1}));
       },
       [&] { EXPECT_FALSE(session_.FindRecoveredEdits()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    test::WriteFile(MenuFile(), file);
    Start();
    c.make();
    const RemovalWatch watch(Journal());
    ASSERT_TRUE(watch.Watching());
    c.remove();
    EXPECT_FALSE(fs::exists(Journal()));
    EXPECT_FALSE(watch.ClosedAfterRemoval());
  }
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

  // Started through a link in a game folder: that folder. A link in a folder
  // that holds no game (a folder of PATH) leads to the program's own folder,
  // and so does a link to some other program (argv0 can be anything).
  const fs::path self = fs::read_symlink("/proc/self/exe");
  fs::create_directories(game_ / "linked" / "interface");
  fs::create_directory(game_ / "bin");
  for (const char* folder : {"linked", "bin"}) fs::create_symlink(self, game_ / folder / "tavrin");
  fs::create_symlink("/bin/sh", game_ / "linked" / "other");
  EXPECT_EQ(ExecutableDir((game_ / "linked" / "tavrin").c_str()), fs::canonical(game_ / "linked"));
  EXPECT_EQ(ExecutableDir((game_ / "bin" / "tavrin").c_str()), self.parent_path());
  EXPECT_EQ(ExecutableDir((game_ / "linked" / "other").c_str()), self.parent_path());
  EXPECT_EQ(ExecutableDir(self.c_str()), self.parent_path());
  // Run by its bare name from a folder of PATH, as a shell finds it.
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  setenv("PATH", (game_ / "bin").c_str(), 1);
  const fs::path byName = ExecutableDir("tavrin");
  setenv("PATH", (game_ / "linked").string().c_str(), 1);
  const fs::path byNameInAGame = ExecutableDir("tavrin");
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(byName, self.parent_path());
  EXPECT_EQ(byNameInAGame, fs::canonical(game_ / "linked"));
}

// Two editors of one user on one menu file never both write, also where the
// lock file beside the menu file cannot be taken: the lock in the user's
// state folder keeps the second one to reading, and its edits never touch
// the first one's journal.
TEST_F(MenuLifetime, SecondSessionOfTheUserIsReadOnlyWhateverTheLockFileBeside) {
  const fs::path lockFile = Interface() / "CommButtons.dat.lock";
  const struct {
    const char* what;
    bool unprivileged;
    std::function<void()> before;  // before the first session starts
    std::function<void()> during;  // after it started
  } cases[] = {
      {"a symbolic link at the lock file's name",
       false,
       [&] { fs::create_symlink(game_ / "elsewhere", lockFile); },
       {}},
      {"a pipe at its name", false, [&] { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0666), 0); }, {}},
      {"a folder at its name", false, [&] { fs::create_directory(lockFile); }, {}},
      {"the lock file removed while the first runs", false, {}, [&] { fs::remove(lockFile); }},
      {"another user's lock file of mode 0600",
       true,
       [&] {
         test::WriteFile(lockFile, "");
         fs::permissions(lockFile, fs::perms(0600));
       },
       {}},
      {"a folder that takes no new file", true, [&] { fs::permissions(Interface(), fs::perms(0555)); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.unprivileged && !test::CanDropPrivileges()) continue;
    fs::remove_all(Interface());
    fs::remove_all(state_ / "tavrin");
    fs::create_directory(Interface());
    fs::permissions(state_.Path(), fs::perms::all);
    test::WriteFile(MenuFile(), Header(2, 3) + Noise(2 * 199 + 3 * 117, 5));
    fs::permissions(MenuFile(), fs::perms(0666));
    if (c.before) c.before();
    const std::string result = test::InChild([&] {
      if (c.unprivileged && !test::DropPrivileges()) return std::string("cannot drop privileges");
      TMenuSession first, second;
      first.Start(game_.Path());
      const TCellEdit edits[] = {{0, 1, 2, 0, 3}, {1, 0, 4, 1, 2}};
      for (const TCellEdit& edit : edits) first.EditCell(edit);
      if (c.during) c.during();
      second.Start(game_.Path());
      second.EditCell({0, 0, 0, 0, 1});
      const auto journal = ReadMenuJournal(test::ReadFile(Journal()));
      return std::string(first.ReadOnly() ? "first read-only" : "first writes") + "; " +
             (second.ReadOnly() ? "second read-only" : "second writes") + "; held by " +
             (second.LockHolder() == ::getpid() ? "the first" : std::to_string(second.LockHolder())) + "; " +
             std::to_string(journal ? journal->Edits.size() : 0) + " edits journalled";
    });
    EXPECT_EQ(result, "first writes; second read-only; held by the first; 2 edits journalled");
    fs::permissions(Interface(), fs::perms(0755));
  }
}

// Where neither lock can be had, nobody is kept out, and the session says
// so; one lock suffices for it to guard.
TEST_F(MenuLifetime, SessionWithoutAnyLockSaysSoAndWrites) {
  test::WriteFile(MenuFile(), Header(1, 1) + Noise(199 + 117, 6));
  ASSERT_EQ(::mkfifo((Interface() / "CommButtons.dat.lock").c_str(), 0666), 0);
  test::WriteFile(state_ / "file", "");
  const std::string result = test::InChild([&] {
    // A state folder that cannot be made: a file stands in its way.
    setenv("XDG_STATE_HOME", (state_ / "file" / "state").c_str(), 1);
    TMenuSession session;
    session.Start(game_.Path());
    return std::string(session.Unguarded() ? "unguarded" : "guarded") + (session.ReadOnly() ? ", read-only" : "");
  });
  EXPECT_EQ(result, "unguarded");
  Start();
  EXPECT_FALSE(session_.Unguarded()) << "the state folder's lock guards alone";
}

// A lock of the session's found removed or replaced at a save: another
// editor may have taken the menu file meanwhile, so the save with edits asks
// as for a changed file, and one without edits leaves the file alone.
TEST_F(MenuLifetime, LockRemovedWhileHeldMakesTheSaveAskAsForAChangedFile) {
  const fs::path beside = Interface() / "CommButtons.dat.lock";
  const fs::path inState = Journal().string() + ".lock";
  for (const fs::path& lock : {beside, inState}) {
    for (const bool edited : {false, true}) {
      SCOPED_TRACE(lock.filename().string() + (edited ? ", edited" : ", not edited"));
      NewRun();
      const std::string file = Header(1, 1) + Noise(199 + 117, 7);
      test::WriteFile(MenuFile(), file);
      Start();
      ASSERT_TRUE(fs::exists(lock));
      if (edited) session_.EditCell({0, 2, 2, 1, 1});
      fs::remove(lock);
      const TFileLock other(lock.string().substr(0, lock.string().size() - 5));  // another editor's, at the name
      TAnswers answers;
      answers.OnChange = TSaveChoices::TOnChange::Overwrite;
      const TSaveOutcome outcome = session_.Save(answers);
      EXPECT_EQ(answers.ChangeAsked, edited ? 1 : 0);
      EXPECT_EQ(outcome.Kind, edited ? TSaveOutcome::TKind::Saved : TSaveOutcome::TKind::LeftAlone);
      EXPECT_EQ(test::ReadFile(MenuFile()) == file, !edited);
    }
  }
}

// A menu file removed while the session runs, with its folder or alone,
// has nothing to keep: the save writes it again without asking.
TEST_F(MenuLifetime, MenuFileRemovedWhileRunningIsWrittenAgain) {
  for (const bool folderToo : {false, true}) {
    for (const bool edited : {false, true}) {
      SCOPED_TRACE(std::string(folderToo ? "folder" : "file") + (edited ? ", edited" : ""));
      NewRun();
      fs::create_directories(Interface());
      test::WriteFile(MenuFile(), Header(1, 1) + Noise(199 + 117, 8));
      Start();
      if (edited) session_.EditCell({0, 0, 4, 0, 1});
      const std::string expected = Save(*Menu());
      fs::remove_all(folderToo ? Interface() : MenuFile());
      TAnswers answers;
      EXPECT_EQ(session_.Save(answers).Kind, TSaveOutcome::TKind::Saved);
      EXPECT_EQ(answers.ChangeAsked, 0);
      EXPECT_TRUE(answers.Failures.empty());
      EXPECT_EQ(test::ReadFile(MenuFile()), expected);
      EXPECT_FALSE(fs::exists(Journal()));
    }
  }
}

// A menu file that cannot be examined at the save (here: no file handle
// left) is a failed save with the system's reason, never taken for a file
// that another program changed.
TEST_F(MenuLifetime, MenuFileThatCannotBeExaminedAtTheSaveIsAFailureWithItsReason) {
  test::WriteFile(MenuFile(), Header(1, 1) + Noise(199 + 117, 9));
  const std::string result = test::InChild([&] {
    TMenuSession session;
    session.Start(game_.Path());
    // A first save while file handles are left: what the sanitizers check
    // on the save's calls the first time (a handle for each check of a
    // virtual call's object) is done before there are none.
    TAnswers answers;
    session.EditCell({0, 0, 4, 0, 1});
    if (session.Save(answers).Kind != TSaveOutcome::TKind::Saved) return std::string("first save failed");
    session.EditCell({0, 0, 4, 0, 2});
    // Touched: its stamp no longer says that it holds what was read, and
    // it must be read again to be compared.
    fs::last_write_time(MenuFile(), fs::last_write_time(MenuFile()) + std::chrono::seconds(1));
    const std::string saved = test::ReadFile(MenuFile());
    // No descriptor above those open now, for the save.
    const int next = ::dup(0);
    ::close(next);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t before = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(next);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    const TSaveOutcome outcome = session.Save(answers);
    limit.rlim_cur = before;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    std::string seen = "asked about a change " + std::to_string(answers.ChangeAsked) + " times";
    for (const auto& failure : answers.Failures) seen += "; " + failure.Error + " / " + failure.Detail;
    seen += outcome.Kind == TSaveOutcome::TKind::Failed ? "; failed" : "; not failed";
    return seen + (test::ReadFile(MenuFile()) == saved ? "; file kept" : "; file changed");
  });
  EXPECT_EQ(result, "asked about a change 0 times; Cannot open file " + MenuFile().string() +
                        " / Too many open files.; failed; file kept");
}

// A save that put the run's menu in a copy stays the outcome at the end,
// when the end's save has nothing to write: the menu file does not hold the
// run's menu.
TEST_F(MenuLifetime, CopyMadeByAnEarlierSaveIsTheOutcomeAtTheEnd) {
  test::WriteFile(MenuFile(), Header(1, 1) + Noise(199 + 117, 10));
  Start();
  session_.EditCell({0, 0, 4, 0, 1});
  const std::string theirs = Header(0, 0);
  test::WriteFile(MenuFile(), theirs);
  TAnswers answers;
  const TSaveOutcome copied = session_.Save(answers);
  ASSERT_EQ(copied.Kind, TSaveOutcome::TKind::Copied);
  const TSaveOutcome end = session_.Done(answers);
  EXPECT_EQ(end.Kind, TSaveOutcome::TKind::Copied);
  EXPECT_EQ(end.Copy, copied.Copy);
  EXPECT_EQ(end.Error, "The menu file " + MenuFile().string() + " was changed by another program");
  EXPECT_EQ(test::ReadFile(MenuFile()), theirs);
}

// The errors of a menu file that does not load, and of a save, say under
// their line which file, why, and what becomes of it.
TEST_F(MenuLifetime, ErrorsSayTheFileTheReasonAndWhatBecomesOfIt) {
  test::WriteFile(MenuFile(), Header(3, 0));
  try {
    Start();
    ADD_FAILURE() << "loaded";
  } catch (const EMenuError& error) {
    EXPECT_STREQ(error.what(), "Stream read error");
    EXPECT_EQ(error.Detail, "The menu file " + MenuFile().string() +
                                " is damaged. It is left as it is, and nothing is saved in this run. To start again "
                                "from the default menu, delete the file or move it away.");
  }
  NewRun();
  const std::string result = test::InChild([&] {
    TMenuSession session;
    test::WriteFile(MenuFile(), Header(200, 0) + Noise(200 * 199, 11));
    session.Start(game_.Path());
    session.EditCell({0, 0, 4, 0, 1});
    test::LimitFileSize(5000, true);
    TAnswers answers;
    session.Save(answers);
    return answers.Failures.empty() ? std::string("no failure") : answers.Failures[0].Detail;
  });
  EXPECT_EQ(result,
            MenuFile().string() + " cannot be written in full: File too large. The file is as it was before the save.");
}

// A request to end the program that comes while the menu file is read stops
// the load as such, not as a damaged file.
TEST_F(MenuLifetime, RequestToEndDuringTheLoadIsNoReadError) {
  // A stream that asks to end the program after its first bytes, as the
  // signal handler would, then stops as the file reader does.
  struct TSignalledBuf : std::streambuf {
    std::string Bytes = Header(10, 0) + Noise(10 * 199, 12);
    std::size_t Served = 0;
    int_type underflow() override {
      if (Served > 0) {
        RequestInterruption();
        ThrowIfInterrupted();
      }
      Served = Bytes.size() / 2;
      setg(Bytes.data(), Bytes.data(), Bytes.data() + Served);
      return traits_type::to_int_type(Bytes[0]);
    }
  };
  const std::string result = test::InChild([] {
    TSignalledBuf buffer;
    std::istream in(&buffer);
    TCommButtonMenu menu;
    try {
      menu.LoadFromStream(in);
    } catch (const EInterrupted&) {
      return std::string("interrupted");
    }
    return std::string("loaded");
  });
  EXPECT_EQ(result, "interrupted");
}

// A save marks the journal just before its new file takes the menu file's
// place: a journal that outlived the save (a run killed between the rename
// and the journal's removal; here, a state folder that refuses the removal)
// is known to be in the file and goes without a word. Without the mark's
// file on disk (the rename never came), its edits are offered as ever.
TEST_F(MenuLifetime, JournalOfASaveThatReachedTheFileIsRemovedSilently) {
  const std::string file = Header(2, 3) + Noise(2 * 199 + 3 * 117, 13);
  if (test::CanDropPrivileges()) {
    test::WriteFile(MenuFile(), file);
    fs::permissions(Interface(), fs::perms::all);
    fs::permissions(MenuFile(), fs::perms(0666));
    fs::permissions(state_.Path(), fs::perms::all);
    const std::string result = test::InChild([&] {
      if (!test::DropPrivileges()) return std::string("cannot drop privileges");
      TMenuSession session;
      session.Start(game_.Path());
      session.EditCell({1, 3, 8, 1, 2});
      fs::permissions(state_ / "tavrin", fs::perms(0500));  // the journal cannot go
      TSaveChoices nobody;
      const TSaveOutcome saved = session.Save(nobody);
      fs::permissions(state_ / "tavrin", fs::perms(0700));
      if (saved.Kind != TSaveOutcome::TKind::Saved) return "not saved: " + saved.Error;
      if (!fs::exists(Journal())) return std::string("journal removed");
      session.Release();
      session.Start(game_.Path());
      const bool offered = session.FindRecoveredEdits().has_value();
      return std::string(offered ? "offered" : "not offered") + (fs::exists(Journal()) ? ", journal kept" : "");
    });
    EXPECT_EQ(result, "not offered");
  }

  // Journals written by hand: the file on disk is the one marked, with and
  // without an edit after the mark, or the one the journal began from.
  test::WriteFile(MenuFile(), file);
  const TFileFingerprint start = *FingerprintOfFile(MenuFile());
  TFileFingerprint other = start;
  other.Crc ^= 1;
  const TCellEdit before{0, 1, 2, 0, 3}, after{1, 0, 0, 1, 2};
  const struct {
    const char* what;
    TFileFingerprint headerStart, marked;
    bool editAfter;
    std::vector<TCellEdit> offered;
  } cases[] = {
      {"the marked file on disk", other, start, false, {}},
      {"the marked file, an edit after the mark", other, start, true, {after}},
      {"the rename never came", start, other, false, {before}},
      {"the rename never came, an edit after the mark", start, other, true, {before, after}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    std::string bytes = JournalHeaderBytes({MenuFile().string(), c.headerStart, 2, 3}) + JournalRecordBytes(before) +
                        JournalSaveBytes(c.marked);
    if (c.editAfter) bytes += JournalRecordBytes(after);
    test::WriteFile(Journal(), bytes);
    Start();
    const std::optional<TRecoveredEdits> found = session_.FindRecoveredEdits();
    EXPECT_EQ(found.has_value(), !c.offered.empty());
    EXPECT_EQ(fs::exists(Journal()), !c.offered.empty());
    if (!found) continue;
    EXPECT_EQ(found->Edits, c.offered);
    EXPECT_TRUE(found->SameFile);
  }
}

// A journal that a live run still writes is not offered, nor removed.
TEST_F(MenuLifetime, JournalOfALiveRunIsNotOffered) {
  test::WriteFile(MenuFile(), Header(1, 1) + Noise(199 + 117, 14));
  TMenuJournal live(Journal(), {MenuFile().string(), *FingerprintOfFile(MenuFile()), 1, 1});
  live.Append({0, 0, 0, 0, 1});
  Start();
  EXPECT_FALSE(session_.FindRecoveredEdits());
  EXPECT_TRUE(fs::exists(Journal()));
}

// A journal of gigabytes whose records end after the first (zeros, as a
// file system can leave them) is read as far as it is sound, in little
// memory and time.
TEST_F(MenuLifetime, HugeJournalIsReadOnlyAsFarAsItIsSound) {
  test::WriteFile(MenuFile(), Header(1, 1) + Noise(199 + 117, 15));
  const TCellEdit edit{0, 2, 5, 1, 1};
  test::WriteFile(Journal(), JournalHeaderBytes({MenuFile().string(), *FingerprintOfFile(MenuFile()), 1, 1}) +
                                 JournalRecordBytes(edit));
  fs::resize_file(Journal(), std::uintmax_t{3} << 30);  // sparse: no disk is taken
  const std::string result = test::InChild([&] {
    ::alarm(120);  // only bounds a hang
    test::CapAddressSpace(std::size_t{256} << 20);
    TMenuSession session;
    session.Start(game_.Path());
    const std::optional<TRecoveredEdits> found = session.FindRecoveredEdits();
    return found && found->Edits == std::vector<TCellEdit>{edit} ? std::string("one edit") : std::string("other");
  });
  EXPECT_EQ(result, "one edit");
}

// The check before a save reads the file only when its stamp leaves it
// open: a file touched but not changed is still the one read, and one
// changed to the same size with its time of modification put back is
// found changed all the same (the system's time of the change moved).
TEST_F(MenuLifetime, StampFirstThenTheBytesAtTheSave) {
  const std::string file = Header(1, 1) + Noise(199 + 117, 16);
  for (const bool sameBytes : {true, false}) {
    SCOPED_TRACE(sameBytes ? "touched" : "changed, its time put back");
    NewRun();
    test::WriteFile(MenuFile(), file);
    Start();
    session_.EditCell({0, 0, 4, 0, 1});
    const auto modified = fs::last_write_time(MenuFile());
    std::string changed = file;
    changed[20] ^= 1;
    test::WriteFile(MenuFile(), sameBytes ? file : changed);
    fs::last_write_time(MenuFile(), sameBytes ? modified + std::chrono::seconds(1) : modified);
    TAnswers answers;
    answers.OnChange = TSaveChoices::TOnChange::DiscardMine;
    session_.Save(answers);
    EXPECT_EQ(answers.ChangeAsked, sameBytes ? 0 : 1);
  }
}

// Record edits are steps like cell assignments, among them: each journalled
// in its place (the journal's header keeps the counts it began from), each
// told as it is made, undone and redone whole in order (an append's undo
// takes the record away again), and saved. An edit that changes nothing
// makes no step; one outside the store is refused and makes none.
TEST_F(MenuLifetime, RecordEditsAreStepsAmongTheCells) {
  test::WriteFile(MenuFile(), Header(3, 5) + Noise(3 * 199 + 5 * 117, 17));
  Start();
  std::vector<TRecordEdit> told;
  std::vector<TRecordEdit> undos;
  session_.RecordChanged = [&](const TRecordEdit& edit, const TRecordEdit& undo) {
    told.push_back(edit);
    undos.push_back(undo);
  };
  std::vector<int> shownPages, shownButtons;
  session_.ShowPage = [&](int page) { shownPages.push_back(page); };
  session_.ShowButton = [&](int button) { shownButtons.push_back(button); };

  const TCommPage original = Menu()->Pages(1);
  TCommPage renamed = original;
  renamed.Name.Assign("Renamed");
  renamed.Parent = 3;
  const std::vector<TRecordEdit> records = {TRecordEdit::Set(1, renamed),
                                            TRecordEdit::Append(*Menu(), Menu()->Buttons(2)),
                                            TRecordEdit::Append(*Menu(), test::NamedPage(70, "Added"))};
  const TCellEdit newButtonPlaced{0, 1, 4, 0, 6}, onNewPage{3, 2, 8, 1, 6};
  std::vector<std::string> stores{Save(*Menu())};
  session_.Assign(records[0]);
  stores.push_back(Save(*Menu()));
  session_.Assign(records[1]);
  stores.push_back(Save(*Menu()));
  session_.Assign(newButtonPlaced);
  stores.push_back(Save(*Menu()));
  session_.Assign(records[2]);
  stores.push_back(Save(*Menu()));
  session_.Assign(onNewPage);
  stores.push_back(Save(*Menu()));
  EXPECT_EQ(Menu()->PageCount(), 4);
  EXPECT_EQ(Menu()->ButtonCount(), 6);
  EXPECT_EQ(Menu()->Pages(1).Name.Text(), "Renamed");
  EXPECT_EQ(+Menu()->Pages(3).Cells[2][8][1], 6);
  EXPECT_EQ(told, records);
  EXPECT_EQ(undos[0], TRecordEdit::Set(1, original));
  EXPECT_TRUE(shownPages.empty() && shownButtons.empty());  // a new edit shows nothing

  const auto journal = ReadMenuJournal(test::ReadFile(Journal()));
  ASSERT_TRUE(journal);
  EXPECT_EQ(journal->Header.PageCount, 3);
  EXPECT_EQ(journal->Header.ButtonCount, 5);
  EXPECT_EQ(journal->Edits, (std::vector<TCellEdit>{newButtonPlaced, onNewPage}));
  EXPECT_EQ(journal->Records, (std::vector<TJournalRecordEdit>{{0, records[0]}, {0, records[1]}, {1, records[2]}}));

  // Unchanged, or outside the store: no step.
  session_.Assign(TRecordEdit::Set(0, Menu()->Pages(0)));
  EXPECT_THROW(session_.Assign(TRecordEdit::Set(4, renamed)), EMenuError);
  TRecordEdit pastTheEnd = TRecordEdit::Append(*Menu(), renamed);
  ++pastTheEnd.Record;
  EXPECT_EQ(test::ErrorText([&] { session_.Assign(pastTheEnd); }), "Range check error");
  EXPECT_EQ(told.size(), records.size());

  told.clear();
  undos.clear();
  for (std::size_t step = stores.size() - 1; step > 0; --step) {
    session_.Undo();
    EXPECT_EQ(Save(*Menu()), stores[step - 1]) << "undone to " << step - 1;
  }
  EXPECT_FALSE(session_.Edited());
  EXPECT_FALSE(fs::exists(Journal()));
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0].Action, TRecordEdit::TAction::RemoveLast);
  EXPECT_EQ(told[0].Record, 3);
  EXPECT_EQ(told[2], TRecordEdit::Set(1, original));
  EXPECT_EQ(undos[2], records[0]);
  EXPECT_EQ(shownPages, (std::vector<int>{3, 0, 1}));  // the cells' pages, the page set back
  EXPECT_TRUE(shownButtons.empty());                   // the button taken away is not shown

  for (std::size_t step = 1; step < stores.size(); ++step) {
    session_.Redo();
    EXPECT_EQ(Save(*Menu()), stores[step]) << "redone to " << step;
  }
  EXPECT_EQ(shownButtons, std::vector<int>{5});
  EXPECT_EQ(Done().Kind, TSaveOutcome::TKind::Saved);
  EXPECT_EQ(test::ReadFile(MenuFile()), stores.back());

  NewRun();
  const TFileLock other(MenuFile());
  Start();
  session_.Assign(TRecordEdit::Append(*Menu(), renamed));
  EXPECT_EQ(Menu()->PageCount(), 4);
  EXPECT_FALSE(fs::exists(Journal()));
}

// The record edits kept aside for the history go with their steps: after an
// undone record edit gives way to a new one, undo and redo take the edits of
// the steps that remain.
TEST_F(MenuLifetime, UndoneRecordEditsGiveWayToNewOnes) {
  test::WriteFile(MenuFile(), Header(2, 2) + Noise(2 * 199 + 2 * 117, 18));
  Start();
  const std::string start = Save(*Menu());
  session_.Assign(TRecordEdit::Set(0, test::NamedPage(1, "First")));
  const std::string first = Save(*Menu());
  session_.Assign(TRecordEdit::Append(*Menu(), Menu()->Buttons(0)));
  session_.Undo();
  EXPECT_EQ(Save(*Menu()), first);
  session_.Assign(TRecordEdit::Set(1, test::NamedPage(2, "Second")));
  const std::string second = Save(*Menu());
  session_.Undo();
  EXPECT_EQ(Save(*Menu()), first);
  session_.Undo();
  EXPECT_EQ(Save(*Menu()), start);
  session_.Redo();
  session_.Redo();
  EXPECT_EQ(Save(*Menu()), second);
  EXPECT_FALSE(session_.CanRedo());
}

// A journal with record edits: each edit is replayed in its place, against
// the counts that the appends and removals before it leave, and one that
// does not fit them (a cell of a page taken away again, a page set past
// the pages) is left out. A save marked after an append is found by the
// counts that the append left.
TEST_F(MenuLifetime, RecoveredRecordEditsReplayInOrder) {
  const std::string file = Header(3, 5) + Noise(3 * 199 + 5 * 117, 19);
  test::WriteFile(MenuFile(), file);
  TCommButtonMenu expected;
  {
    std::istringstream in(file);
    expected.LoadFromStream(in);
  }
  TRecordEdit removePage;
  removePage.Action = TRecordEdit::TAction::RemoveLast;
  removePage.Record = 3;
  const TRecordEdit setPage = TRecordEdit::Set(1, test::NamedPage(5, "Set")),
                    addPage = TRecordEdit::Append(expected, test::NamedPage(8, "Added")),
                    pastThePages = TRecordEdit::Set(3, test::NamedPage(9, "Past"));
  const TRecordEdit addButton = TRecordEdit::Append(expected, expected.Buttons(4));
  const TCellEdit onAddedPage{3, 1, 4, 0, 6}, onRemovedPage{3, 0, 0, 0, 1}, onPage0{0, 3, 8, 1, 6};
  std::string bytes = JournalHeaderBytes({MenuFile().string(), *FingerprintOfFile(MenuFile()), 3, 5});
  for (const std::string& record :
       {JournalRecordBytes(setPage), JournalRecordBytes(addPage), JournalRecordBytes(onAddedPage),
        JournalRecordBytes(addButton), JournalRecordBytes(removePage), JournalRecordBytes(onRemovedPage),
        JournalRecordBytes(pastThePages), JournalRecordBytes(onPage0)})
    bytes += record;
  test::WriteFile(Journal(), bytes);
  Start();
  const std::optional<TRecoveredEdits> found = session_.FindRecoveredEdits();
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->SameFile);
  EXPECT_EQ(found->Edits, (std::vector<TCellEdit>{onAddedPage, onPage0}));
  EXPECT_EQ(found->Records,
            (std::vector<TJournalRecordEdit>{{0, setPage}, {0, addPage}, {1, addButton}, {1, removePage}}));
  session_.RestoreEdits(*found);
  for (const TRecordEdit& edit : {setPage, addPage}) edit.ApplyTo(expected);
  TCommButtonMenu::SetCell(expected.Pages(3), 1, 4, 0, 6);
  addButton.ApplyTo(expected);
  expected.RemoveLastPage();
  TCommButtonMenu::SetCell(expected.Pages(0), 3, 8, 1, 6);
  EXPECT_EQ(Save(*Menu()), Save(expected));
  EXPECT_EQ(Done().Kind, TSaveOutcome::TKind::Saved);
  EXPECT_EQ(test::ReadFile(MenuFile()), Save(expected));

  // The file that a save marked after an append wrote is on disk: the edit
  // after the mark is offered alone.
  NewRun();
  const int pages = expected.PageCount(), buttons = expected.ButtonCount();
  bytes = JournalHeaderBytes({MenuFile().string(), {}, pages - 1, buttons}) +
          JournalRecordBytes(TRecordEdit::Append(test::ZeroMenu(pages - 1, buttons), test::NamedPage(9, "Marked"))) +
          JournalSaveBytes(*FingerprintOfFile(MenuFile())) + JournalRecordBytes(onPage0);
  test::WriteFile(Journal(), bytes);
  Start();
  const std::optional<TRecoveredEdits> marked = session_.FindRecoveredEdits();
  ASSERT_TRUE(marked);
  EXPECT_TRUE(marked->SameFile);
  EXPECT_EQ(marked->Edits, std::vector<TCellEdit>{onPage0});
  EXPECT_TRUE(marked->Records.empty());
}

// The records of a journal as the editor wrote them before record edits
// existed, their bytes kept as they were: two cell edits, a save's mark of
// a file that is not on disk, a cell edit. They are offered and restored as
// they always were.
TEST_F(MenuLifetime, JournalOfEarlierVersionsStillRestores) {
  const std::string earlier(
      "\x01\x00\x00\x00\x01\x04\x00\x00\x0a\x00\x00\x00\xe9\x4e\x28\xb7"
      "\x02\x00\x00\x00\x03\x08\x01\x00\x03\x00\x00\x00\x3f\x6d\x67\xf3"
      "\x00\x00\x00\x00\x00\x00\x00\x01\xd2\x04\x00\x00\x00\x00\x00\x00"
      "\x01\xef\xcd\xab\x01\x00\x00\x00\x00\x00\x00\x00\xb6\x46\xb1\x8a"
      "\x00\x00\x00\x00\x02\x00\x01\x00\x05\x00\x00\x00\x85\xe2\x72\xc5",
      80);
  const std::string file = Header(3, 5) + Noise(3 * 199 + 5 * 117, 20);
  test::WriteFile(MenuFile(), file);
  test::WriteFile(Journal(), JournalHeaderBytes({MenuFile().string(), *FingerprintOfFile(MenuFile()), 3, 5}) + earlier);
  Start();
  const std::optional<TRecoveredEdits> found = session_.FindRecoveredEdits();
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->SameFile);
  EXPECT_EQ(found->Edits, (std::vector<TCellEdit>{{1, 1, 4, 0, 10}, {2, 3, 8, 1, 3}, {0, 2, 0, 1, 5}}));
  EXPECT_TRUE(found->Records.empty());
  session_.RestoreEdits(*found);
  EXPECT_EQ(+Menu()->Pages(1).Cells[1][4][0], 10);
  EXPECT_EQ(+Menu()->Pages(2).Cells[3][8][1], 3);
  EXPECT_EQ(+Menu()->Pages(0).Cells[2][0][1], 5);
}
