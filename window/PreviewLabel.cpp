#include "PreviewLabel.h"

#include <QEnterEvent>
#include <QPainter>

#include "PagePreview.h"

namespace {

// The outline of a cell: one pixel wide, on the cell's edge, in a colour
// that no icon's edge is likely to have.
const QColor OutlineColour(255, 176, 0);

}  // namespace

TPreviewLabel::TPreviewLabel(QWidget* parent) : QLabel(parent) {
  setMouseTracking(true);
  setAcceptDrops(true);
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
    if (FOutlines >> cell & 1u)
      painter.drawRect(cell % GridColumns * IconSize, cell / GridColumns * IconSize, IconSize - 1, IconSize - 1);
  if (FFlashCell < 0) return;
  const QRect cell(FFlashCell % GridColumns * IconSize, FFlashCell / GridColumns * IconSize, IconSize, IconSize);
  painter.fillRect(cell, QColor(255, 255, 160, 110));
  painter.setPen(QPen(QColor(255, 220, 0), 2));
  painter.drawRect(cell.adjusted(1, 1, -1, -1));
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
