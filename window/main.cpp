// The program entry: `tavrin [GAME_FOLDER]` (CommandLine.h). Without a game
// folder, every path comes from the folder the editor was started from.
#include <csignal>
#include <cstdio>
#include <string>

#include "Application.h"
#include "CommandLine.h"
#include "DisplayOpening.h"
#include "IconPreload.h"
#include "ProgramEntry.h"

int main(int argc, char** argv) {
  TApplication::CatchTerminationSignals();
  // A file-size limit must fail the save, which then keeps the old file,
  // rather than kill the program in the middle of it.
  std::signal(SIGXFSZ, SIG_IGN);
  // Answered, or refused, before the display is opened.
  const TCommandLine line = TCommandLine::Parse(argc, argv);
  if (line.Action != TCommandLine::TAction::Run) {
    std::fputs(line.Text.c_str(), line.Action == TCommandLine::TAction::Error ? stderr : stdout);
    return line.ExitStatus();
  }
  // The icon sheets are cut while the toolkit starts; never where the
  // program's folder is unknown.
  auto icons = line.GameDir.empty() ? nullptr : std::make_unique<TIconPreload>(line.GameDir);
  std::string command = argc > 0 ? argv[0] : "tavrin";
  for (int i = 1; i < argc; ++i) (command += ' ') += argv[i];
  TDisplayOpening opening(command);
  // The toolkit gets no arguments of the editor's to read as its own.
  int toolkitArgc = argc > 0 ? 1 : 0;
  TApplication app(toolkitArgc, argv);
  opening.Done();
  return RunProgram(app, line.GameDir, std::move(icons));
}
