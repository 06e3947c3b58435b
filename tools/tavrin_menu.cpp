// tavrin-menu: the command-panel menu file as text that version control can
// show in a diff, the text written back into a menu file, a check of the
// menu's references and where a button is used. No window toolkit: it runs
// without a display.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AnsiCodec.h"
#include "CommPanelButtons.h"
#include "FileWriteBuf.h"
#include "IconSheet.h"
#include "MenuLock.h"
#include "MenuProblems.h"
#include "MenuTextReader.h"
#include "MenuTextWriter.h"
#include "MenuUses.h"
#include "SaveFile.h"
#include "SystemCalls.h"
#include "Utf8Path.h"

namespace fs = std::filesystem;

namespace {

constexpr char Help[] = R"(Usage:
  tavrin-menu dump MENU_FILE [TEXT_FILE]
  tavrin-menu apply [--force] [--trust-numbers] TEXT_FILE MENU_FILE
  tavrin-menu check MENU_FILE [--game FOLDER]
  tavrin-menu uses MENU_FILE BUTTON
  tavrin-menu --help | --version

dump   writes the menu file (CommButtons.dat) as UTF-8 text, to TEXT_FILE or
       to standard output: the counts, then each page (Id, Parent, Name and
       the two slots of the nine cells of each variant, a button's name
       beside its number), then each button and all its fields. Every byte
       of the file can be read back from the text. TEXT_FILE is replaced
       only once the text is written in full.
apply  writes the menu file from such a text, replacing it only once it is
       written in full. A name beside a cell's number that is not that
       button's name (or beside a number of no button) is an error naming
       its line, and the menu file is left as it was: a number copied from
       the editor's "Buttons" tab, whose lines count from 0, is one less
       than the button's. With --trust-numbers the numbers decide and each
       such name is a warning. While the editor has the menu file open,
       apply refuses (exit status 1), unless --force is given; the editor
       then finds the file changed when it saves.
check  lists each cell value outside 0..button count, button placed a
       second time in one variant of a page, Parent or NextPage outside
       0..page count, and name length byte above 50; with --game, each
       ImageIndex past the images of the game folder's icon sheets
       (interface/SGUI/{Amer,Arab,Rus}/buttons.png).
uses   lists each place (page, variant, cell and slot) that holds the
       button, given by its number or by its name: the button named exactly
       so, else the one so named ignoring case.

Exit status: 0 done (check: no problem; uses: the button is placed), 1 check
found problems, uses found the button nowhere, or apply found the menu file
open in the editor, 2 usage error, a file that cannot be read or written,
text that does not parse or whose names disagree with their numbers, or a
button that is not there or whose name is that of several.
)";

constexpr char Program[] = "tavrin-menu";

// The menu file is open in the editor, which holds its lock.
class EInEditor : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line that names no command of the tool.
class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A regular file opened for reading.
std::ifstream OpenInput(const fs::path& path) {
  std::error_code error;
  std::ifstream in;
  if (fs::is_regular_file(path, error)) in.open(path, std::ios::binary);
  if (!in.is_open()) throw EMenuError(TMenuErrorCode::CannotOpenFile, path);
  return in;
}

// The menu file at path, loaded whole. Trailing bytes are dropped, as the
// editor drops them.
TCommButtonMenu LoadMenu(const fs::path& path) {
  std::ifstream in = OpenInput(path);
  TCommButtonMenu menu;
  try {
    menu.LoadFromStream(in);
  } catch (const EMenuError& e) {
    throw std::runtime_error(Utf8Of(path) + ": " + e.what());
  }
  return menu;
}

// A write that failed: what failed, the file, and the system's reason.
std::runtime_error WriteError(const std::string& what, const std::string& file, int error) {
  return std::runtime_error(what + " " + file + ": " + std::strerror(error));
}

using TWrite = std::function<void(std::ostream&)>;

// Runs write on out. A failed stream (the writers' "Stream write error") is
// left for the caller to report with the system's reason; any other error
// goes on, and a save then keeps nothing.
void WriteTo(std::ostream& out, const TWrite& write) {
  try {
    write(out);
  } catch (const EMenuError&) {
    if (out) throw;
  }
}

// Replaces the file at path with what write puts out, as the editor saves
// the menu (TSaveFile): only once all of it is on the disk. A write that
// fails leaves the file as it was, and no new file beside it.
void SaveAtomically(const fs::path& path, const TWrite& write) {
  TSaveFile file(path);
  if (!file.IsOpen()) throw EMenuError(TMenuErrorCode::CannotCreateFile, path);
  WriteTo(file.Stream(), write);
  const TSaveFile::TCommit commit = file.Commit();
  const int error = errno;
  if (commit == TSaveFile::TCommit::WriteFailed) throw WriteError("cannot write", Utf8Of(path), error);
  if (commit == TSaveFile::TCommit::ReplaceFailed) throw WriteError("cannot replace", Utf8Of(path), error);
}

int Dump(const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() < 1 || args.size() > 2) throw EUsage("dump takes MENU_FILE [TEXT_FILE]");
  const TCommButtonMenu menu = LoadMenu(PathOfUtf8(args[0]));
  const TWrite text = [&](std::ostream& stream) { TMenuTextWriter(stream).Write(menu); };
  if (args.size() == 1)
    WriteTo(out, text);
  else
    SaveAtomically(PathOfUtf8(args[1]), text);
  return 0;
}

int Apply(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  bool force = false, trustNumbers = false;
  for (const std::string& arg : args) {
    if (arg == "--force")
      force = true;
    else if (arg == "--trust-numbers")
      trustNumbers = true;
    else
      files.push_back(arg);
  }
  if (files.size() != 2) throw EUsage("apply takes [--force] [--trust-numbers] TEXT_FILE MENU_FILE");
  const std::string &textFile = files[0], &menuFile = files[1];
  // Held until the file is written, so that no editor starts on it meanwhile.
  const TMenuLock lock(PathOfUtf8(menuFile));
  if (lock.State() == TMenuLock::TState::HeldElsewhere && !force) {
    const pid_t holder = lock.Holder();
    throw EInEditor(menuFile + " is open in the editor" +
                    (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
                    "; close it first, or give --force");
  }
  std::ifstream text = OpenInput(PathOfUtf8(textFile));
  TCommButtonMenu menu;
  std::size_t disagreeing = 0;
  try {
    TMenuTextReader(text).Read(menu, [&](std::size_t line, const std::string& message) {
      ++disagreeing;
      std::cerr << Program << ": " << textFile << ':' << line << (trustNumbers ? ": warning: " : ": error: ") << message
                << '\n';
    });
  } catch (const EMenuTextError& e) {
    throw std::runtime_error(textFile + ':' + std::to_string(e.Line()) + ':' + std::to_string(e.Column()) + ": " +
                             e.what());
  } catch (const EMenuError& e) {
    throw std::runtime_error(textFile + ": " + e.what());
  }
  // Each was named at its line.
  if (disagreeing > 0 && !trustNumbers)
    throw std::runtime_error((disagreeing == 1
                                  ? std::string("a name beside a cell disagrees with its number; ")
                                  : std::to_string(disagreeing) + " names beside cells disagree with their numbers; ") +
                             menuFile + " is left as it was (--trust-numbers lets the numbers decide)");
  SaveAtomically(PathOfUtf8(menuFile), [&](std::ostream& stream) { menu.SaveToStream(stream); });
  return 0;
}

int Check(const std::vector<std::string>& args, std::ostream& out) {
  std::vector<std::string> files;
  std::vector<TSheetImages> sheets;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--game") {
      files.push_back(args[i]);
      continue;
    }
    if (++i == args.size() || !sheets.empty()) throw EUsage("--game takes one FOLDER");
    const TGameFolder game(PathOfUtf8(args[i]));
    for (const TSheet sheet : Sheets)
      sheets.push_back({std::string(TGameFolder::SheetFolder(sheet)), SheetImageCount(game.IconSheet(sheet))});
  }
  if (files.size() != 1) throw EUsage("check takes MENU_FILE [--game FOLDER]");
  const TCommButtonMenu menu = LoadMenu(PathOfUtf8(files[0]));
  TMenuProblems problems(std::move(sheets));
  problems.CheckAll(menu);
  problems.Write(out);
  return problems.Count() == 0 ? 0 : 1;
}

// A button name as the text form shows it: UTF-8, in quotes.
std::string Quoted(std::string_view name) {
  std::string text = "\"";
  for (const char c : name) text += TAnsiCodec::Windows1252().Decode(static_cast<std::uint8_t>(c));
  return text + '"';
}

// The number of the button given on the command line: a number, or a name
// in UTF-8.
int ButtonArgument(const TCommButtonMenu& menu, const std::string& arg) {
  if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos) {
    const int button = arg.size() > 9 ? 0 : std::stoi(arg);
    if (button < 1 || button > menu.ButtonCount())
      throw std::runtime_error("button " + arg + " is outside 1.." + std::to_string(menu.ButtonCount()));
    return button;
  }
  // The name's 8-bit form; a character the code page lacks names no button.
  std::string name;
  for (std::string_view rest = arg; !rest.empty();) {
    const TAnsiCodec::TEncoded encoded = TAnsiCodec::Windows1252().Encode(rest);
    if (encoded.Length == 0) throw std::runtime_error("no button is named \"" + arg + '"');
    name += static_cast<char>(encoded.Byte);
    rest.remove_prefix(encoded.Length);
  }
  const std::vector<int> named = ButtonsNamed(menu, name);
  if (named.empty()) throw std::runtime_error("no button is named \"" + arg + '"');
  if (named.size() > 1) {
    std::string list;
    for (const int button : named)
      list += (list.empty() ? "" : ", ") + std::to_string(button) + ' ' + Quoted(menu.Buttons(button - 1).Name.Text());
    throw std::runtime_error("\"" + arg + "\" names several buttons: " + list);
  }
  return named.front();
}

int Uses(const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() != 2) throw EUsage("uses takes MENU_FILE BUTTON");
  const TCommButtonMenu menu = LoadMenu(PathOfUtf8(args[0]));
  const std::vector<TCellPlace> places = ButtonPlaces(menu, ButtonArgument(menu, args[1]));
  for (const TCellPlace& place : places) out << place << '\n';
  return places.empty() ? 1 : 0;
}

// Runs the command; what it prints goes to out.
int Run(const std::vector<std::string>& arguments, std::ostream& out) {
  if (arguments.size() < 2) throw EUsage("no command given");
  const std::vector<std::string> all(arguments.begin() + 1, arguments.end());
  const std::string& command = all[0];
  const std::vector<std::string> args(all.begin() + 1, all.end());
  if ((command == "--help" || command == "--version") && !args.empty()) throw EUsage(command + " takes no arguments");
  if (command == "--help") {
    out << Help;
    return 0;
  }
  if (command == "--version") {
    out << Program << ' ' << TAVRIN_VERSION << '\n';
    return 0;
  }
  if (command == "dump") return Dump(args, out);
  if (command == "apply") return Apply(args);
  if (command == "check") return Check(args, out);
  if (command == "uses") return Uses(args, out);
  throw EUsage("unknown command \"" + command + "\"");
}

}  // namespace

int main(int argc, char** argv) {
  PrepareProcess();
  // Standard output written plainly, keeping the reason of a failed write.
  TFileWriteBuf outBuffer(STDOUT_FILENO);
  std::ostream out(&outBuffer);
  try {
    const int status = Run(ProgramArguments(argc, argv), out);
    out.flush();
    if (!out) throw WriteError("cannot write", "standard output", outBuffer.Error());
    return status;
  } catch (const EUsage& e) {
    std::cerr << Program << ": " << e.what() << " (see " << Program << " --help)\n";
  } catch (const EInEditor& e) {
    std::cerr << Program << ": " << e.what() << '\n';
    return 1;
  } catch (const std::bad_alloc&) {
    std::cerr << Program << ": Out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << Program << ": " << e.what() << '\n';
  }
  return 2;
}
