#include "Application.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QMessageBox>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <new>

#include "Interruption.h"
#include "MenuError.h"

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

void TApplication::CatchTerminationSignals() {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, SignalSockets) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  if (SignalSockets[0] < 0) return;
  FSignalNotifier = new QSocketNotifier(SignalSockets[0], QSocketNotifier::Read, this);
  connect(FSignalNotifier, &QSocketNotifier::activated, this, &TApplication::TerminationSignalled);
}

TApplication::~TApplication() = default;

void TApplication::TerminationSignalled() {
  char bytes[16];
  while (read(SignalSockets[0], bytes, sizeof bytes) > 0) {
  }
  // Leaves every running loop, an open error box's included.
  exit(0);
}

QString ErrorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back() > QChar('.')) return message + '.';
  return message;
}

bool TApplication::TerminationRequested() const { return InterruptionRequested(); }

void TApplication::ShowException(const std::exception& error) const {
  const QString message = dynamic_cast<const std::bad_alloc*>(&error)
                              ? QString::fromStdString(MenuErrorText(TMenuErrorCode::OutOfMemory))
                              : QString::fromUtf8(error.what());
  const auto* detailed = dynamic_cast<const EDetailedError*>(&error);
  const QString text = ErrorBoxText(message), detail = detailed ? QString::fromStdString(detailed->Detail) : QString();
  // Also where the box cannot be seen.
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  if (!detail.isEmpty()) std::fprintf(stderr, "%s\n", detail.toLocal8Bit().constData());
  QMessageBox box(QMessageBox::Critical, Title(), text, QMessageBox::Ok);
  box.setInformativeText(detail);
  box.exec();
}
