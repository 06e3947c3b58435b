// The program entry: `tavrin [GAME_FOLDER]` (CommandLine.h). Without a game
// folder, every path comes from the folder the editor was started from.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <future>
#include <string>

#include "Application.h"
#include "CommandLine.h"
#include "DisplayOpening.h"
#include "IconPreload.h"
#include "OpenFileLimit.h"
#include "ProgramEntry.h"
#include "StateFolder.h"
#include "SystemCalls.h"
#include "TerminationRequests.h"

namespace {

// The files the editor may hold open at once: about 18 are enough (the
// display's connection and the toolkit's own, the icon sheets' thread, the
// two locks, the journal, a save's files); the rest is room for what the
// toolkit opens on its way (fonts, input methods).
constexpr std::uint64_t OpenFilesNeeded = 64;

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: a run that cannot hold its files open says
  // so at once, rather than failing halfway through a save.
  if (std::uint64_t found = 0; !EnsureOpenFileLimit(OpenFilesNeeded, found)) {
    std::fprintf(stderr,
                 "tavrin: the limit of open files (%llu) is below the %llu the editor needs; raise it, as with: ulimit "
                 "-n %llu\n",
                 static_cast<unsigned long long>(found), static_cast<unsigned long long>(OpenFilesNeeded),
                 static_cast<unsigned long long>(OpenFilesNeeded));
    return 2;
  }
  TTerminationRequests::Catch();
  // A file-size limit fails the save, which then keeps the old file.
  PrepareProcess();
  // Answered, or refused, before the display is opened.
  const std::vector<std::string> arguments = ProgramArguments(argc, argv);
  const TCommandLine line = TCommandLine::Parse(arguments);
  if (line.Action != TCommandLine::TAction::Run) {
    std::fputs(line.Text.c_str(), line.Action == TCommandLine::TAction::Error ? stderr : stdout);
    return line.ExitStatus();
  }
  // The icon sheets are cut while the toolkit starts; never where the
  // program's folder is unknown. Their thread may still write the icon
  // cache after the window took the images: it is waited for at the end.
  auto icons = line.GameDir.empty() ? nullptr : std::make_unique<TIconPreload>(line.GameDir, UserCacheDir());
  const std::future<void> iconThread = icons ? icons->Thread() : std::future<void>();
  std::string command = arguments.empty() ? "tavrin" : arguments[0];
  for (std::size_t i = 1; i < arguments.size(); ++i) (command += ' ') += arguments[i];
  TDisplayOpening opening(command);
  // The toolkit gets no arguments of the editor's to read as its own.
  int toolkitArgc = argc > 0 ? 1 : 0;
  TApplication app(toolkitArgc, argv);
  opening.Done();
  return RunProgram(app, line.GameDir, std::move(icons));
}
