#include "ProgramEntry.h"

#include <cstdio>

#include "Application.h"
#include "CommPanelButtons.h"
#include "FormMain.h"
#include "Interruption.h"

int RunProgram(TApplication& app, const std::filesystem::path& appDir, std::unique_ptr<TIconPreload> icons) {
  FrmMain = new TFrmMain;
  FrmMain->IconPreload = std::move(icons);
  bool interrupted = false;
  try {
    app.Guarded([&] { FrmMain->FormCreate(appDir); });
  } catch (const EInterrupted&) {
    interrupted = true;
  }
  if (!app.TerminationRequested()) {
    FrmMain->show();
    app.exec();
  }
  delete FrmMain;
  FrmMain = nullptr;

  // A start-up that a signal stopped leaves a store that is not yet the
  // user's menu.
  if (interrupted) {
    DiscardCommButtons();
    return 0;
  }
  try {
    DoneCommButtons();
  } catch (const std::exception& error) {
    if (app.TerminationRequested())
      std::fprintf(stderr, "%s\n", error.what());
    else
      app.ShowException(error);
    return 1;
  }
  return 0;
}
