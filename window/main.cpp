// The program entry. It takes no arguments: every path comes from the
// executable's own folder.
#include <csignal>

#include "Application.h"
#include "CommPanelButtons.h"
#include "DisplayOpening.h"
#include "IconPreload.h"
#include "ProgramEntry.h"

int main(int argc, char** argv) {
  TApplication::CatchTerminationSignals();
  // A file-size limit must fail the save, which then keeps the old file,
  // rather than kill the program in the middle of it.
  std::signal(SIGXFSZ, SIG_IGN);
  // The icon sheets are cut while the toolkit starts; never where the
  // program's folder is unknown.
  const std::filesystem::path appDir = ExecutableDir(argv[0]);
  auto icons = appDir.empty() ? nullptr : std::make_unique<TIconPreload>(appDir);
  TDisplayOpening opening(argc > 0 ? argv[0] : "tavrin");
  TApplication app(argc, argv);
  opening.Done();
  return RunProgram(app, appDir, std::move(icons));
}
