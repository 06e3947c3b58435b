// What the editor is asked on its command line, read before anything else
// starts (the display included): `tavrin [GAME_FOLDER]` opens the game
// folder named, or the one the editor was started from; `--help` and
// `--version` answer and end. The toolkit's own options are not taken.
#pragma once

#include <filesystem>
#include <string>

struct TCommandLine {
  enum class TAction { Run, Help, Version, Error };

  TAction Action = TAction::Run;
  // Run: the game folder; empty when the program's own folder is not found
  // (the start-up reports it).
  std::filesystem::path GameDir;
  // Help and Version: what goes to standard output; Error: the one line for
  // standard error.
  std::string Text;

  static TCommandLine Parse(int argc, char** argv);
  // The exit status of a command line that does not run the editor.
  int ExitStatus() const { return Action == TAction::Error ? 2 : 0; }
};
