/*
 * Swaps a label and its editor in the same place. Begin shows the editor, and Commit and Cancel
 * both finish through End, which brings the label back. FEditing tells which of the two is up: it
 * keeps a second Begin out and makes the event filter act only during an edit. SetEditor must come
 * first, as Begin does nothing without an editor.
 */
#include "FieldLabel.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <utility>

void TFieldLabel::SetEditor(QWidget* editor, std::function<bool()> begin, std::function<void()> commit) {
  FEditor = editor;
  FBegin = std::move(begin);
  FCommit = std::move(commit);
  FEditor->hide();
  FEditor->installEventFilter(this);
}

void TFieldLabel::Begin() {
  if (!FEditor || FEditing || !FBegin()) return;
  FEditing = true;
  // The position fits as it is because both widgets have the same parent.
  FEditor->move(pos());
  FEditor->show();
  FEditor->raise();
  // The focus moves before the label is hidden; hiding a widget that has it would send it on to
  // another one.
  FEditor->setFocus(Qt::OtherFocusReason);
  hide();
}

void TFieldLabel::Commit() {
  if (!FEditing) return;
  // The label comes back also when FCommit throws.
  const auto end = qScopeGuard([this] { End(); });
  FCommit();
}

void TFieldLabel::Cancel() {
  if (FEditing) End();
}

void TFieldLabel::End() {
  // Cleared first: the editor loses the focus below, and the event filter would otherwise take
  // that for a Cancel.
  FEditing = false;
  const bool hadFocus = FEditor->hasFocus();
  show();
  // Given back before the editor is hidden, while the focus is still there to hand over.
  if (hadFocus) setFocus(Qt::OtherFocusReason);
  FEditor->hide();
}

void TFieldLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QStylePainter painter(this);
  QStyleOptionFocusRect frame;
  frame.initFrom(this);
  frame.backgroundColor = palette().color(backgroundRole());
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
}

void TFieldLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) return Begin();
  QLabel::mouseDoubleClickEvent(event);
}

void TFieldLabel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) return Begin();
  QLabel::keyPressEvent(event);
}

bool TFieldLabel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FEditor || !FEditing) return QLabel::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: Commit(); return true;
      case Qt::Key_Escape: Cancel(); return true;
      default: break;
    }
  }
  // Not when the editor's own drop-down takes the focus, or the window
  // loses it.
  if (event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) Cancel();
  }
  return QLabel::eventFilter(watched, event);
}
