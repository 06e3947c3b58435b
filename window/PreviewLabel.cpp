#include "PreviewLabel.h"

#include <QEnterEvent>
#include <QPainter>

#include "PagePreview.h"

namespace {

// The focus frame's width, drawn inside the cell.
constexpr int FocusFrameWidth = 2;
// The outline of a cell: one pixel wide, on the cell's edge, in a colour
// that no icon's edge is likely to have.
const QColor OutlineColour(255, 176, 0);

}  // namespace

TPreviewLabel::TPreviewLabel(QWidget* parent) : QLabel(parent) {
  setMouseTracking(true);
  setAcceptDrops(true);
  setFocusPolicy(Qt::TabFocus);
  FFlashEnd.setSingleShot(true);
  FFlashEnd.setInterval(FlashMs);
  connect(&FFlashEnd, &QTimer::timeout, this, [this] {
    FFlashCell = -1;
    update();
  });
}

void TPreviewLabel::Flash(int cell) {
  FFlashCell = cell;
  FFlashEnd.start();
  update();
}

void TPreviewLabel::SetPicture(QImage picture) {
  FPicture = std::move(picture);
  update();
}

int TPreviewLabel::CellAt(QPoint at) {
  if (at.x() < 0 || at.y() < 0 || at.x() >= PreviewSize || at.y() >= PreviewSize) return -1;
  return at.y() / IconSize * GridColumns + at.x() / IconSize;
}

QRect TPreviewLabel::CellRect(int cell) {
  return {cell % GridColumns * IconSize, cell / GridColumns * IconSize, IconSize, IconSize};
}

void TPreviewLabel::SetFocusCell(int cell) {
  if (cell == FFocusCell) return;
  if (hasFocus()) update(CellRect(FFocusCell));
  FFocusCell = cell;
  if (hasFocus()) update(CellRect(FFocusCell));
}

void TPreviewLabel::SetOutlines(std::uint16_t cells) {
  if (cells == FOutlines) return;
  FOutlines = cells;
  update();
}

void TPreviewLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!FPicture.isNull()) painter.drawImage(0, 0, FPicture);  // source-over: alpha 0 leaves the backdrop as it is
  painter.setPen(OutlineColour);
  for (int cell = 0; cell < CellCount; ++cell)
    if (FOutlines >> cell & 1u) painter.drawRect(CellRect(cell).adjusted(0, 0, -1, -1));
  if (FFlashCell >= 0) {
    const QRect cell = CellRect(FFlashCell);
    painter.fillRect(cell, QColor(255, 255, 160, 110));
    painter.setPen(QPen(QColor(255, 220, 0), 2));
    painter.drawRect(cell.adjusted(1, 1, -1, -1));
  }
  if (!hasFocus()) return;
  // The frame lies inside the cell: the rest of the preview is as without it.
  const QRect cell = CellRect(FFocusCell),
              inner = cell.adjusted(FocusFrameWidth, FocusFrameWidth, -FocusFrameWidth, -FocusFrameWidth);
  painter.setClipRegion(QRegion(cell).subtracted(inner));
  painter.fillRect(cell, palette().highlight());
}

std::optional<QPoint> TPreviewLabel::Pointer() const {
  if (FPointer && isVisible() && rect().contains(*FPointer)) return FPointer;
  return std::nullopt;
}

void TPreviewLabel::enterEvent(QEnterEvent* event) {
  FPointer = event->position().toPoint();
  QLabel::enterEvent(event);
}

void TPreviewLabel::mouseMoveEvent(QMouseEvent* event) {
  FPointer = event->position().toPoint();
  QLabel::mouseMoveEvent(event);
}

void TPreviewLabel::leaveEvent(QEvent* event) {
  FPointer.reset();
  QLabel::leaveEvent(event);
}
