#include "TerminationRequests.h"

#include <windows.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>

#include "Interruption.h"

namespace {

std::atomic<QCoreApplication*> Delivered{nullptr};

// Leaves every running loop, an open error box's included, in the loop's
// own thread.
void EndLoop(QCoreApplication* app) {
  QMetaObject::invokeMethod(
      app, [app] { app->exit(0); }, Qt::QueuedConnection);
}

// Windows calls it on a thread of its own. The process ends as soon as it
// returns from the closing of the console: it waits there for the program,
// which ends the process when its save is done.
BOOL WINAPI OnConsoleControl(DWORD event) {
  RequestInterruption();
  if (QCoreApplication* app = Delivered.load()) EndLoop(app);
  if (event == CTRL_CLOSE_EVENT) ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void TTerminationRequests::Catch() { ::SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

void TTerminationRequests::Deliver(QCoreApplication* app) {
  Delivered.store(app);
  if (InterruptionRequested()) EndLoop(app);
}
