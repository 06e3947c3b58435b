// What the editor is asked on its command line, read before anything else
// starts (the display included): `tavrin [GAME_FOLDER]` opens the game
// folder named, or the one the editor was started from; `--help` and
// `--version` answer and end. The toolkit's own options are not taken.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct TCommandLine {
  enum class TAction { Run, Help, Version, Error };

  TAction Action = TAction::Run;
  // Run: the game folder; empty when the program's own folder is not found
  // (the start-up reports it).
  std::filesystem::path GameDir;
  // Help and Version: what goes to standard output; Error: the one line for
  // standard error.
  std::string Text;

  // The arguments in UTF-8, the program's name first (ProgramArguments).
  static TCommandLine Parse(const std::vector<std::string>& arguments);
  // The exit status of a command line that does not run the editor.
  int ExitStatus() const { return Action == TAction::Error ? 2 : 0; }
};
