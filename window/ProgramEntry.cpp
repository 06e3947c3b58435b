#include "ProgramEntry.h"

#include <cstdio>

#include "Application.h"
#include "CommPanelButtons.h"
#include "FormMain.h"

int RunProgram(TApplication& app, const std::filesystem::path& appDir) {
  FrmMain = new TFrmMain;
  app.Guarded([&] { FrmMain->FormCreate(appDir); });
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
    if (!app.TerminationRequested()) app.ShowException(error);
    return 1;
  }
  return 0;
}
