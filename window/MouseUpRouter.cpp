#include "MouseUpRouter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "PreviewLabel.h"

TMouseUpRouter::TMouseUpRouter(QWidget& window) : QObject(&window), FWindow(window) {
  // The window's own platform window exists only once it is shown, so the
  // router watches the application for events that reach it.
  qApp->installEventFilter(this);
}

TPreviewLabel* TMouseUpRouter::PreviewAt(QPoint windowPos) const {
  return qobject_cast<TPreviewLabel*>(FWindow.childAt(windowPos));
}

bool TMouseUpRouter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) || watched != FWindow.windowHandle())
    return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint at = mouse->position().toPoint();  // in the window's pixels
  const Qt::MouseButton button = mouse->button();
  if (type == QEvent::MouseButtonPress) {
    if (button == Qt::LeftButton) FLeftPressed = PreviewAt(at);
    return false;
  }
  TPreviewLabel* preview = button == Qt::LeftButton ? FLeftPressed.data() : PreviewAt(at);
  if (button == Qt::LeftButton) FLeftPressed.clear();
  if (preview) preview->ReportMouseUp(button, preview->mapFrom(&FWindow, at));
  return false;
}
