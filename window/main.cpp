// The program entry. It takes no arguments: every path comes from the
// executable's own folder.
#include <csignal>

#include "Application.h"
#include "CommPanelButtons.h"
#include "DisplayOpening.h"
#include "ProgramEntry.h"

int main(int argc, char** argv) {
  TApplication::CatchTerminationSignals();
  // A file-size limit must fail the save, which then keeps the old file,
  // rather than kill the program in the middle of it.
  std::signal(SIGXFSZ, SIG_IGN);
  TDisplayOpening opening(argc > 0 ? argv[0] : "tavrin");
  TApplication app(argc, argv);
  opening.Done();
  return RunProgram(app, ExecutableDir(argv[0]));
}
