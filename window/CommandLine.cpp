/*
 * Turns the arguments into one action without printing or ending anything itself. The loop sorts
 * options from folder names and returns at the first option that settles the matter; only then are
 * the folders counted and the one named checked on disk.
 */
#include "CommandLine.h"

#include <string_view>
#include <vector>

#include "ExecutablePath.h"
#include "Utf8Path.h"

namespace {

constexpr char Help[] = R"(Usage: tavrin [GAME_FOLDER]

Edits the command-panel menu of the game in GAME_FOLDER: the pages and
buttons of GAME_FOLDER/interface/CommButtons.dat, shown with the icon sheets
of GAME_FOLDER/interface/SGUI. Without GAME_FOLDER, the folder the editor
was started from (that of a link to it, too). The menu is saved with Ctrl+S
and when the editor ends.

  --help     show this help and end
  --version  show the version and end
)";

TCommandLine Error(const std::string& line) {
  return {TCommandLine::TAction::Error, {}, "tavrin: " + line + " (see tavrin --help)\n"};
}

}  // namespace

TCommandLine TCommandLine::Parse(const std::vector<std::string>& arguments) {
  std::vector<std::string_view> folders;
  // Cleared by "--", after which even a name such as "--help" is a folder.
  bool options = true;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view arg = arguments[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--help") {
      // Answers at once, whatever follows: "--help --bad" shows the help, while "--bad --help" is
      // an error.
      return {TAction::Help, {}, Help};
    } else if (options && arg == "--version") {
      return {TAction::Version, {}, "tavrin " TAVRIN_VERSION "\n"};
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not come here; it counts as a folder name.
      return Error("unknown option \"" + std::string(arg) + "\"");
    } else {
      folders.push_back(arg);
    }
  }
  if (folders.size() > 1) return Error("one game folder at most");
  if (folders.empty()) return {TAction::Run, ExecutableDir(arguments.empty() ? nullptr : arguments[0].c_str()), {}};
  const std::filesystem::path folder = PathOfUtf8(folders.front());
  std::error_code error;
  // The calls with an error code do not throw, and a path that cannot be examined gives false, so
  // it is reported here too.
  if (!std::filesystem::exists(folder, error)) return Error("no such folder \"" + Utf8Of(folder) + "\"");
  if (!std::filesystem::is_directory(folder, error)) return Error("not a folder \"" + Utf8Of(folder) + "\"");
  // Makes the path absolute and resolves its links.
  std::filesystem::path dir = std::filesystem::canonical(folder, error);
  if (error) return Error("cannot open the folder \"" + Utf8Of(folder) + "\"");
  return {TAction::Run, std::move(dir), {}};
}
