#include "TerminationRequests.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#include "Interruption.h"

namespace {

// A signal handler may only set a flag and write a byte: the flag stops the
// readers of the start-up, the message loop reads the byte.
int SignalSockets[2] = {-1, -1};

void OnTerminationSignal(int) {
  const int savedErrno = errno;
  RequestInterruption();
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(SignalSockets[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

void TTerminationRequests::Catch() {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, SignalSockets) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

void TTerminationRequests::Deliver(QCoreApplication* app) {
  if (SignalSockets[0] < 0) return;
  auto* notifier = new QSocketNotifier(SignalSockets[0], QSocketNotifier::Read, app);
  QObject::connect(notifier, &QSocketNotifier::activated, app, [app] {
    char bytes[16];
    while (read(SignalSockets[0], bytes, sizeof bytes) > 0) {
    }
    // Leaves every running loop, an open error box's included.
    app->exit(0);
  });
}
