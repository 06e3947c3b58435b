/*
 * Turns the end of the user's session into a request to leave the event loop, and a caught
 * exception into text on standard error, then a modal box. Guarded hands its errors to
 * ShowException, which returns once the box is closed.
 */
#include "Application.h"

#include <QMessageBox>
#include <cstdio>
#include <new>

#include "Interruption.h"
#include "MenuError.h"
#include "TerminationRequests.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  TTerminationRequests::Deliver(this);
  // The session ends (logoff, shutdown): as a termination request.
  connect(this, &QGuiApplication::commitDataRequest, this, [this] {
    RequestInterruption();
    // Within the class this is QCoreApplication::exit, not the C function: the event loop returns
    // and the code after it still runs.
    exit(0);
  });
}

TApplication::~TApplication() = default;

QString ErrorBoxText(const QString& message) {
  // "Disk full" gains a full stop; "Disk full." and "Stop!" stay as they are, since '!' sorts
  // before '.'.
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
