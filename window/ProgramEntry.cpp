#include "ProgramEntry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Application.h"
#include "CommPanelButtons.h"
#include "FormMain.h"
#include "Interruption.h"
#include "MenuQuestions.h"
#include "Utf8Path.h"

int ReportSessionEnd(const TSaveOutcome& outcome) {
  if (!outcome.Error.empty()) std::fprintf(stderr, "%s\n", outcome.Error.c_str());
  if (!outcome.Detail.empty()) std::fprintf(stderr, "%s\n", outcome.Detail.c_str());
  if (!outcome.Copy.empty()) std::fprintf(stderr, "The menu was saved to %s\n", Utf8Of(outcome.Copy).c_str());
  std::fflush(stderr);
  return outcome.Error.empty() ? 0 : 1;
}

namespace {

// Run by exit() when the store is still there: Qt ended the process from
// inside the message loop (the display's connection broke) before the
// orderly save. Nobody can be asked.
void SaveAtUnorderlyExit() {
  if (CommButtonMenu) ReportSessionEnd(DoneCommButtons());
}

}  // namespace

int RunProgram(TApplication& app, const std::filesystem::path& appDir, std::unique_ptr<TIconPreload> icons) {
  // Once per process, however often it runs the program (the tests do).
  static const int hooked = std::atexit(SaveAtUnorderlyExit);
  static_cast<void>(hooked);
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
  const bool ended = FrmMain->SessionEnded;
  const int status = FrmMain->EndStatus;
  delete FrmMain;
  FrmMain = nullptr;

  // A start-up that a signal stopped leaves a store that is not yet the
  // user's menu.
  if (interrupted) {
    MenuSession.Release();
    std::fputs("tavrin: interrupted while reading the game folder; nothing was saved\n", stderr);
    return 0;
  }
  // Ended when the window closed; else (a signal) nobody is left to ask.
  if (ended) {
    MenuSession.Release();
    return status;
  }
  TMenuQuestions nobody;
  return std::max(status, ReportSessionEnd(DoneCommButtons(nobody)));
}
