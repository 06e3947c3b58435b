// The built tavrin-menu run as a modder runs it: its exit statuses, what it
// prints, and the menu file it leaves, also when a command fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CommPanelButtons.h"
#include "ImageTestFiles.h"
#include "LinuxTestSupport.h"
#include "MenuBytes.h"
#include "MenuLock.h"

namespace fs = std::filesystem;

using test::Header;
using test::Noise;

namespace {

using test::TRun;

// Runs the tool with the arguments; `inChild` runs in the child before it
// starts the tool.
TRun Tool(const std::vector<std::string>& args, const std::function<void()>& inChild = {}) {
  return test::RunProgram(TAVRIN_MENU_EXE, args, inChild);
}

std::string Bytes(const void* record, std::size_t size) { return {static_cast<const char*>(record), size}; }

// A menu file whose references all hold: two pages, three buttons.
std::string SoundMenu() {
  TCommPage root{}, human{};
  root.Id = 69;
  root.Name.Assign("Root");
  root.Cells[0][4][0] = 1;
  human.Id = 1;
  human.Parent = 1;
  human.Name.Assign("Human");
  human.Cells[1][0][0] = 2;
  human.Cells[1][0][1] = 3;
  TCommButton move{}, stop{}, build{};
  move.Name.Assign("Move");
  move.NextPage = 2;
  stop.Name.Assign("Stop");
  stop.ImageIndex = 1;
  stop.Half = 1;
  build.Name.Assign("Build");
  build.ImageIndex = 3;
  build.Half = 1;
  return Header(2, 3) + Bytes(&root, 199) + Bytes(&human, 199) + Bytes(&move, 117) + Bytes(&stop, 117) +
         Bytes(&build, 117);
}

// The sound menu with records added as the editor adds them: a new page,
// a copy of a button renamed, which the new page shows.
std::string MenuWithAddedRecords() {
  TCommButtonMenu menu;
  std::istringstream in(SoundMenu());
  menu.LoadFromStream(in);
  TCommPage page = menu.NewPage("New page");
  page.Parent = 2;
  page.Cells[3][8][1] = 4;
  TCommButton copy = menu.Buttons(1);
  copy.Name.Assign("Stop \xC9lite");
  for (const TRecordEdit& edit : {TRecordEdit::Append(menu, page), TRecordEdit::Append(menu, copy)}) edit.ApplyTo(menu);
  return test::Save(menu);
}

class MenuTool : public ::testing::Test {
 protected:
  // The user's state folder, where the editor's second lock lies.
  void SetUp() override { setenv("XDG_STATE_HOME", state_.Path().c_str(), 1); }

  fs::path Write(const std::string& name, const std::string& bytes) {
    test::WriteFile(dir_ / name, bytes);
    return dir_ / name;
  }
  fs::path Path(const std::string& name) const { return dir_ / name; }

  test::TempDir dir_, state_;
};

}  // namespace

TEST_F(MenuTool, HelpAndVersion) {
  const TRun help = Tool({"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Out.rfind("Usage:\n  tavrin-menu dump MENU_FILE [TEXT_FILE]\n", 0), 0u) << help.Out;
  EXPECT_EQ(help.Err, "");
  const TRun version = Tool({"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, "tavrin-menu " TAVRIN_VERSION "\n");
}

// Usage errors, unreadable files: one line, status 2, nothing on standard
// output.
TEST_F(MenuTool, FailuresAreOneLineAndStatusTwo) {
  const fs::path menu = Write("CommButtons.dat", SoundMenu());
  const fs::path shortFile = Write("short.dat", Header(2, 0) + Noise(300, 1));
  const fs::path badCount = Write("bad-count.dat", Header(-1, 0));
  fs::create_directory(Path("folder"));
  const std::string d = dir_.Path().string();
  const std::string help = " (see tavrin-menu --help)";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "no command given" + help},
      {{"undo", "x"}, "unknown command \"undo\"" + help},
      {{"--version", "x"}, "--version takes no arguments" + help},
      {{"dump"}, "dump takes MENU_FILE [TEXT_FILE]" + help},
      {{"dump", "a", "b", "c"}, "dump takes MENU_FILE [TEXT_FILE]" + help},
      {{"apply", "text"}, "apply takes [--force] [--trust-numbers] TEXT_FILE MENU_FILE" + help},
      {{"check"}, "check takes MENU_FILE [--game FOLDER]" + help},
      {{"check", "a", "b"}, "check takes MENU_FILE [--game FOLDER]" + help},
      {{"check", "menu", "--game"}, "--game takes one FOLDER" + help},
      {{"dump", d + "/missing.dat"}, "Cannot open file " + d + "/missing.dat"},
      {{"dump", d + "/folder"}, "Cannot open file " + d + "/folder"},
      {{"dump", shortFile}, shortFile.string() + ": Stream read error"},
      {{"check", badCount}, badCount.string() + ": Range check error"},
      {{"apply", d + "/missing.txt", menu}, "Cannot open file " + d + "/missing.txt"},
      {{"dump", menu, d + "/no/such/folder/menu.txt"}, "Cannot create file " + d + "/no/such/folder/menu.txt"},
      {{"check", menu, "--game", d}, "Cannot open file " + d + "/interface/SGUI/Amer/buttons.png"},
  };
  for (const auto& c : cases) {
    const TRun run = Tool(c.args);
    EXPECT_EQ(run.Status, 2) << c.message;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "tavrin-menu: " + c.message + "\n");
  }
}

// Damaged files too, as long as they load: their text gives back what the
// editor would have saved.
TEST_F(MenuTool, DumpThenApplyGivesTheFileBackByteForByte) {
  const struct {
    const char* name;
    std::string file, saved;
  } cases[] = {
      {"sound", SoundMenu(), SoundMenu()},
      {"empty", Header(0, 0), Header(0, 0)},
      {"noise", Header(30, 70) + Noise(30 * 199 + 70 * 117, 7), Header(30, 70) + Noise(30 * 199 + 70 * 117, 7)},
      {"trailing bytes", SoundMenu() + "tail", SoundMenu()},
      {"records added", MenuWithAddedRecords(), MenuWithAddedRecords()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path menu = Write("in.dat", c.file);
    const TRun toStdout = Tool({"dump", menu});
    EXPECT_EQ(toStdout.Status, 0);
    EXPECT_EQ(toStdout.Err, "");
    const TRun toFile = Tool({"dump", menu, Path("menu.txt")});
    EXPECT_EQ(toFile.Status, 0);
    EXPECT_EQ(toFile.Out, "");
    EXPECT_EQ(test::ReadFile(Path("menu.txt")), toStdout.Out);

    const TRun apply = Tool({"apply", Path("menu.txt"), Path("out.dat")});
    EXPECT_EQ(apply.Status, 0);
    EXPECT_EQ(apply.Err, "");
    EXPECT_EQ(test::ReadFile(Path("out.dat")), c.saved);
    EXPECT_EQ(test::Listing(dir_.Path()), "in.dat;menu.txt;out.dat;");
  }
}

// A number copied from the "Buttons" tab, whose lines count from 0, names
// the button before the one meant: the name beside it tells, and apply
// refuses the text at that line unless the numbers are to be trusted.
TEST_F(MenuTool, NamesThatDisagreeWithTheirNumbers) {
  const std::string sound = SoundMenu();
  const fs::path menu = Write("CommButtons.dat", sound);
  const std::string text = Tool({"dump", menu}).Out;
  const std::string refused = " is left as it was (--trust-numbers lets the numbers decide)\n";
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;  // lines of the text changed
    bool trustNumbers;
    int status;
    std::vector<std::string> lines;  // on standard error, each after "tavrin-menu: " and the text's name
    std::string last;                // the last line on standard error, after "tavrin-menu: "
    int rootCell4;                   // what Root's Nature cell 4 holds after
  } cases[] = {
      {"one name of another button",
       {{"Nature 4: 1 \"Move\"", "Nature 4: 2 \"Move\""}},
       false,
       2,
       {":13: error: button 2 is named \"Stop\", not \"Move\""},
       "a name beside a cell disagrees with its number; " + menu.string() + refused,
       1},
      {"two, one beside a number of no button",
       {{"Nature 4: 1 \"Move\"", "Nature 4: 9 \"Move\""}, {"American 0: 2 \"Stop\"", "American 0: 2 \"Build\""}},
       false,
       2,
       {":13: error: no button has the number 9; the name \"Move\" beside it is ignored",
        ":59: error: button 2 is named \"Stop\", not \"Build\""},
       "2 names beside cells disagree with their numbers; " + menu.string() + refused,
       1},
      {"trusted numbers",
       {{"Nature 4: 1 \"Move\"", "Nature 4: 2 \"Move\""}},
       true,
       0,
       {":13: warning: button 2 is named \"Stop\", not \"Move\""},
       "",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(menu, sound);
    std::string edited = text;
    for (const auto& [from, to] : c.edits) {
      ASSERT_NE(edited.find(from), std::string::npos) << from;
      edited.replace(edited.find(from), from.size(), to);
    }
    const fs::path textFile = Write("edited.txt", edited);
    std::vector<std::string> args = {"apply", textFile, menu};
    if (c.trustNumbers) args.insert(args.begin() + 1, "--trust-numbers");

    const TRun run = Tool(args);
    EXPECT_EQ(run.Status, c.status);
    std::string err;
    for (const std::string& line : c.lines) err += "tavrin-menu: " + textFile.string() + line + "\n";
    if (!c.last.empty()) err += "tavrin-menu: " + c.last;
    EXPECT_EQ(run.Err, err);
    TCommButtonMenu applied;
    std::istringstream in(test::ReadFile(menu));
    applied.LoadFromStream(in);
    EXPECT_EQ(+applied.Pages(0).Cells[0][4][0], c.rootCell4);
    if (c.status != 0) {
      EXPECT_EQ(test::ReadFile(menu), sound);
    }
  }
}

// The menu file is replaced only by a complete new one.
TEST_F(MenuTool, AFailedApplyLeavesTheMenuFileAsItWas) {
  const std::string before = Header(30, 70) + Noise(30 * 199 + 70 * 117, 3);
  const fs::path menu = Write("CommButtons.dat", before);
  const fs::path text = Write("menu.txt", Tool({"dump", menu}).Out);
  std::string broken = test::ReadFile(text);
  broken.replace(broken.find("  Parent "), 9, "  Parent 65536 ");
  const fs::path bad = Write("bad.txt", broken);

  const TRun parse = Tool({"apply", bad, menu});
  EXPECT_EQ(parse.Status, 2);
  EXPECT_EQ(parse.Err, "tavrin-menu: " + bad.string() + ":7:10: Parent: expected a number in 0..65535\n");
  EXPECT_EQ(test::ReadFile(menu), before);

  // A disk that takes no more than a few kilobytes.
  const TRun full = Tool({"apply", text, menu}, [] { test::LimitFileSize(4096, true); });
  EXPECT_EQ(full.Status, 2);
  EXPECT_EQ(full.Err, "tavrin-menu: cannot write " + menu.string() + ": File too large\n");
  EXPECT_EQ(test::ReadFile(menu), before);
  EXPECT_EQ(test::Listing(dir_.Path()), "CommButtons.dat;bad.txt;menu.txt;");
}

// Under a file-size limit whose signal keeps its default action, as after
// `ulimit -f` in a shell, and on a full disk: one line that names the file
// and the system's reason, status 2, and the file as it was, or still
// absent, with nothing left beside it. Standard output is written plainly:
// there only the error is checked.
// A menu file open in the editor, whose lock it holds, beside the file or
// in the user's state folder: apply refuses in one line naming the editor,
// and writes only with --force.
TEST_F(MenuTool, ApplyRefusesAMenuFileOpenInTheEditor) {
  const std::string before = Header(2, 1) + Noise(2 * 199 + 117, 4);
  const fs::path menu = Write("CommButtons.dat", before);
  const fs::path text = Write("menu.txt", Tool({"dump", Write("other.dat", SoundMenu())}).Out);
  for (const bool besideTheFile : {true, false}) {
    SCOPED_TRACE(besideTheFile ? "the lock beside the file" : "the lock in the state folder only");
    test::WriteFile(menu, before);
    // Where the folder takes no lock file, the state folder's lock is the one.
    if (!besideTheFile) fs::create_directory(Path("CommButtons.dat.lock"));
    std::optional<TMenuLock> editor(std::in_place, menu);
    ASSERT_EQ(editor->State(), TMenuLock::TState::Held);
    // Named otherwise than the editor names it: from the folder, relatively.
    const TRun refused = Tool({"apply", text.string(), "CommButtons.dat"}, [&] {
      if (::chdir(dir_.Path().c_str()) != 0) ::_exit(126);
    });
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.Err, "tavrin-menu: CommButtons.dat is open in the editor (process " + std::to_string(::getpid()) +
                               "); close it first, or give --force\n");
    EXPECT_EQ(test::ReadFile(menu), before);
    const TRun forced = Tool({"apply", "--force", text, menu});
    EXPECT_EQ(forced.Status, 0) << forced.Err;
    EXPECT_EQ(test::ReadFile(menu), SoundMenu());
    editor.reset();
    test::WriteFile(menu, before);
    EXPECT_EQ(Tool({"apply", text, menu}).Status, 0) << "the editor gone";
    EXPECT_EQ(test::ReadFile(menu), SoundMenu());
    fs::remove_all(Path("CommButtons.dat.lock"));
  }
}

TEST_F(MenuTool, WriteErrorsAreOneLineAndLeaveTheFileAsItWas) {
  const fs::path menu = Write("in.dat", Header(30, 70) + Noise(30 * 199 + 70 * 117, 5));  // 14 kB, its text 60 kB
  const fs::path text = Write("in.txt", Tool({"dump", menu}).Out);
  const fs::path menuOut = Path("CommButtons.dat"), textOut = Path("menu.txt");
  const auto limit = [] { test::LimitFileSize(4096, false); };
  // Standard output to a file under the limit (in a folder of its own), or
  // to a full device.
  const test::TempDir elsewhere;
  const auto stdoutTo = [](const fs::path& file, bool limited) {
    return [=] {
      ::dup2(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), STDOUT_FILENO);
      if (limited) test::LimitFileSize(4096, false);
    };
  };
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::function<void()> inChild;
    fs::path file;       // the file written; empty for standard output
    const char* before;  // its content before, nullptr when absent
    int error;
  } cases[] = {
      // clang-format off
      {"apply over a menu file", {"apply", text, menuOut}, limit, menuOut, "old menu", EFBIG},
      {"apply to a new menu file", {"apply", text, menuOut}, limit, menuOut, nullptr, EFBIG},
      {"dump over a text", {"dump", menu, textOut}, limit, textOut, "old text", EFBIG},
      {"dump to a new text", {"dump", menu, textOut}, limit, textOut, nullptr, EFBIG},
      {"dump to standard output", {"dump", menu}, stdoutTo(elsewhere / "stdout.txt", true), {}, nullptr, EFBIG},
      {"dump to a full device", {"dump", menu}, stdoutTo("/dev/full", false), {}, nullptr, ENOSPC},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(menuOut);
    fs::remove(textOut);
    if (c.before) test::WriteFile(c.file, c.before);
    const std::string listing = test::Listing(dir_.Path());
    const TRun run = Tool(c.args, c.inChild);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    const std::string file = c.file.empty() ? "standard output" : c.file.string();
    EXPECT_EQ(run.Err, "tavrin-menu: cannot write " + file + ": " + std::strerror(c.error) + "\n");
    if (c.before) {
      EXPECT_EQ(test::ReadFile(c.file), c.before);
    }
    EXPECT_EQ(test::Listing(dir_.Path()), listing);
  }
}

// A line of 256 MB is refused at once, and a comment of 256 MB passed
// over, within a data limit of 64 MB (left out under the sanitizers, whose
// shadow memory no such limit fits).
TEST_F(MenuTool, LongLinesAreNeverHeld) {
  const std::uintmax_t size = std::uintmax_t{256} << 20;
  // Zero bytes between head and tail, taking no room on the disk.
  const auto sparse = [&](const std::string& name, const std::string& head, const std::string& tail) {
    const fs::path path = Write(name, head);
    fs::resize_file(path, head.size() + size);
    std::ofstream(path, std::ios::binary | std::ios::app) << tail;
    return path;
  };
  const fs::path line = sparse("line.txt", "tavrin-menu 1\npages 0\nbuttons 0 ", "\n");
  const fs::path comment = sparse("comment.txt", "tavrin-menu 1\npages 0\nbuttons 0\n# ", "\n");
  const struct {
    fs::path text;
    int status;
    std::string error;
  } cases[] = {
      {line, 2, "tavrin-menu: " + line.string() + ":3:434: a line of the text form holds at most 433 bytes\n"},
      {comment, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    fs::remove(Path("CommButtons.dat"));
    const TRun run = Tool({"apply", c.text, Path("CommButtons.dat")}, [] {
#if !defined(__SANITIZE_ADDRESS__)
      const rlimit data{64 << 20, 64 << 20};
      ::setrlimit(RLIMIT_DATA, &data);
#endif
    });
    EXPECT_EQ(run.Status, c.status);
    EXPECT_EQ(run.Err, c.error);
    EXPECT_EQ(fs::exists(Path("CommButtons.dat")), c.status == 0);
    if (c.status == 0) {
      EXPECT_EQ(test::ReadFile(Path("CommButtons.dat")), Header(0, 0));
    }
  }
}

TEST_F(MenuTool, CheckListsEachBrokenReference) {
  std::string broken = SoundMenu();
  auto put16 = [&](std::size_t at, std::int16_t value) { std::memcpy(&broken[at], &value, 2); };
  const std::size_t page2 = 8 + 199, button1 = 8 + 2 * 199, button3 = button1 + 2 * 117;
  put16(8 + 2, 3);                                // page 1 Parent
  broken[8 + 4] = static_cast<char>(51);          // page 1 Name length
  put16(page2 + 55 + 36 * 2 + 4 * 8 + 2, 4);      // page 2 Arabian cell 8 slot 1
  put16(page2 + 55 + 36 * 3, -1);                 // page 2 Russian cell 0 slot 0
  put16(button1 + 57, 3);                         // button 1 NextPage
  broken[button3 + 62] = static_cast<char>(255);  // button 3 TechText length
  const fs::path sound = Write("sound.dat", SoundMenu());
  const fs::path damaged = Write("damaged.dat", broken);

  // Sheets of 4, 2 and 6 images, no more than their headers.
  const fs::path game = Path("game");
  test::WriteFile(game / "interface/SGUI/Amer/buttons.png", test::PngStart(287, 82));
  test::WriteFile(game / "interface/SGUI/Arab/buttons.png", test::PngStart(287, 81));
  test::WriteFile(game / "interface/SGUI/Rus/buttons.png", test::PngStart(287, 246));

  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{"check", sound}, 0, ""},
      {{"check", "--game", game, sound}, 1, "button 3 ImageIndex: image 3 is past the images of Arab (2)\n"},
      {{"check", damaged},
       1,
       "page 1 Parent: page 3 is outside 0..2\n"
       "page 1 Name: length byte 51 is above 50\n"
       "page 2 Arabian cell 8 slot 1: button 4 is outside 0..3\n"
       "page 2 Russian cell 0 slot 0: button -1 is outside 0..3\n"
       "button 1 NextPage: page 3 is outside 0..2\n"
       "button 3 TechText: length byte 255 is above 50\n"},
  };
  for (const auto& c : cases) {
    const TRun run = Tool(c.args);
    EXPECT_EQ(run.Status, c.status) << c.args[1];
    EXPECT_EQ(run.Out, c.out);
    EXPECT_EQ(run.Err, "");
  }
}

// A page variant holding one button twice, and a whole-cell button in a
// second slot, are problems beside the others.
TEST_F(MenuTool, CheckListsAButtonPlacedTwiceOrAWholeCellInASecondSlot) {
  TCommButtonMenu menu = test::ZeroMenu(2, 3);
  menu.Pages(0).Cells[2][1][0] = 3;
  menu.Pages(0).Cells[2][6][1] = 3;
  menu.Pages(1).Cells[0][0][0] = 7;
  menu.Buttons(1).NextPage = 5;
  const TRun run = Tool({"check", Write("twice.dat", test::Save(menu))});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out,
            "page 1 Arabian cell 6 slot 1: button 3 takes a whole cell (Half 0)\n"
            "page 1 Arabian cell 6 slot 1: button 3 is also in cell 1 slot 0\n"
            "page 2 Nature cell 0 slot 0: button 7 is outside 0..3\n"
            "button 2 NextPage: page 5 is outside 0..2\n");
  EXPECT_EQ(run.Err, "");
}

// A button given by number or by name (UTF-8 on the command line, Windows-
// 1252 in the file): a line per place, status 0; none, status 1; a button
// that is not there or a name of several, one line and status 2.
TEST_F(MenuTool, UsesListsThePlacesOfAButton) {
  TCommButtonMenu menu = test::ZeroMenu(3, 6);
  const char* names[] = {"Stop", "stop", "Move", "Build", "build", "\xC9lan"};
  for (int i = 0; i < 6; ++i) menu.Buttons(i).Name.Assign(names[i]);
  menu.Pages(0).Cells[0][4][0] = 1;
  menu.Pages(2).Cells[1][0][1] = 1;
  menu.Pages(2).Cells[3][8][1] = 1;
  menu.Pages(1).Cells[2][3][0] = 2;
  menu.Pages(1).Cells[0][3][0] = 6;
  const fs::path file = Write("CommButtons.dat", test::Save(menu));
  const std::string stopPlaces =
      "page 1 Nature cell 4 slot 0\n"
      "page 3 American cell 0 slot 1\n"
      "page 3 Russian cell 8 slot 1\n";
  const std::string help = " (see tavrin-menu --help)\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"1"}, 0, stopPlaces, ""},
      {{"Stop"}, 0, stopPlaces, ""},
      {{"stop"}, 0, "page 2 Arabian cell 3 slot 0\n", ""},
      {{"STOP"}, 2, "", "tavrin-menu: \"STOP\" names several buttons: 1 \"Stop\", 2 \"stop\"\n"},
      {{"\xC3\xA9LAN"}, 0, "page 2 Nature cell 3 slot 0\n", ""},
      {{"Build"}, 1, "", ""},
      {{"3"}, 1, "", ""},
      {{"BUILD"}, 2, "", "tavrin-menu: \"BUILD\" names several buttons: 4 \"Build\", 5 \"build\"\n"},
      {{"Halt"}, 2, "", "tavrin-menu: no button is named \"Halt\"\n"},
      {{"\xE2\x82\xAC\xE2\x86\x92"}, 2, "", "tavrin-menu: no button is named \"\xE2\x82\xAC\xE2\x86\x92\"\n"},
      {{"0"}, 2, "", "tavrin-menu: button 0 is outside 1..6\n"},
      {{"7"}, 2, "", "tavrin-menu: button 7 is outside 1..6\n"},
      {{"99999999999999999999"}, 2, "", "tavrin-menu: button 99999999999999999999 is outside 1..6\n"},
      {{}, 2, "", "tavrin-menu: uses takes MENU_FILE BUTTON" + help},
      {{"1", "2"}, 2, "", "tavrin-menu: uses takes MENU_FILE BUTTON" + help},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"uses", file};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.size() > 2 ? args[2] : "no button");
    const TRun run = Tool(args);
    EXPECT_EQ(run.Status, c.status);
    EXPECT_EQ(run.Out, c.out);
    EXPECT_EQ(run.Err, c.err);
  }
  const TRun missing = Tool({"uses", Path("missing.dat"), "1"});
  EXPECT_EQ(missing.Status, 2);
  EXPECT_EQ(missing.Err, "tavrin-menu: Cannot open file " + Path("missing.dat").string() + "\n");
}
