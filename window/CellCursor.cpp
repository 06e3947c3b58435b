/*
 * Filters the key presses of all the previews in one place, so that each preview needs to know
 * only its own framed cell. Arrow keys go to Step, which works out the neighbouring cell over all
 * previews; the choosing keys are passed on as the Chosen signal. Other keys go on to the preview.
 */
#include "CellCursor.h"

#include <QKeyEvent>
#include <algorithm>

#include "PagePreview.h"
#include "PreviewLabel.h"

TCellCursor::TCellCursor(const QList<TPreviewLabel*>& previews, QObject* parent)
    : QObject(parent), FPreviews(previews) {
  for (TPreviewLabel* preview : FPreviews) preview->installEventFilter(this);
}

bool TCellCursor::eventFilter(QObject* watched, QEvent* event) {
  auto* preview = qobject_cast<TPreviewLabel*>(watched);
  if (event->type() != QEvent::KeyPress || !preview) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Keys of the numeric pad carry this modifier; without it they count as the plain ones.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier) {
    switch (key->key()) {
      case Qt::Key_Left: Step(*preview, -1, 0); return true;
      case Qt::Key_Right: Step(*preview, 1, 0); return true;
      case Qt::Key_Up: Step(*preview, 0, -1); return true;
      case Qt::Key_Down: Step(*preview, 0, 1); return true;
      default: break;
    }
  }
  if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier) return false;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // A key held down places once.
      if (!key->isAutoRepeat()) emit Chosen(preview, preview->FocusCell(), modifiers == Qt::ShiftModifier ? 1 : 0);
      return true;
    default: return false;
  }
}

// Turns the cell into a column over all previews and back. From the last column of the first
// preview, Right gives 0 + (GridColumns - 1) + 1 = GridColumns, which is preview 1, column 0. At
// an outer edge the clamp keeps the cell where it is.
void TCellCursor::Step(TPreviewLabel& from, int across, int down) {
  const int columns = GridColumns * static_cast<int>(FPreviews.size());
  const int column =
      std::clamp(static_cast<int>(FPreviews.indexOf(&from)) * GridColumns + from.FocusCell() % GridColumns + across, 0,
                 columns - 1);
  const int row = std::clamp(from.FocusCell() / GridColumns + down, 0, CellCount / GridColumns - 1);
  TPreviewLabel* to = FPreviews[column / GridColumns];
  to->SetFocusCell(row * GridColumns + column % GridColumns);
  if (to != &from) to->setFocus(Qt::OtherFocusReason);
}
