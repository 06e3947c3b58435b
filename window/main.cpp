// The program entry: the window is created, runs until it is closed or a
// termination signal arrives, is destroyed, and then the menu is saved.
#include <cstdio>

#include "CommPanelButtons.h"
#include "FormMain.h"
#include "TavrinApplication.h"

int main(int argc, char** argv) {
  TApplication::CatchTerminationSignals();
  TApplication app(argc, argv);

  FrmMain = new TFrmMain;
  app.Guarded([] { FrmMain->FormCreate(ExecutableDir()); });
  if (!app.TerminationRequested()) {
    FrmMain->show();
    app.exec();
  }
  delete FrmMain;
  FrmMain = nullptr;

  try {
    DoneCommButtons();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    // When the session is ending there may be nobody left to close a box.
    if (!app.TerminationRequested()) app.ShowException(error);
    return 1;
  }
  return 0;
}
