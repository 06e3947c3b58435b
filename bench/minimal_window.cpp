// The least a windowed program of this kind costs at start: a Qt Widgets
// application that shows one empty window of the editor's size and ends in
// order on SIGTERM, as the editor does. The floor of the editor's start-up
// (bench/startup).
//
//   minimal_window
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

namespace {

int SignalSockets[2];

void OnTerminate(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(SignalSockets[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalSockets) != 0) return 1;
  signal(SIGTERM, OnTerminate);

  QApplication app(argc, argv);
  QSocketNotifier notifier(SignalSockets[0], QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QApplication::quit);

  QWidget window;
  window.resize(1126, 618);  // the editor window's size
  window.show();
  return app.exec();
}
