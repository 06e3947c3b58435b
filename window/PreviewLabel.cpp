#include "PreviewLabel.h"

#include <QEnterEvent>
#include <QPainter>

TPreviewLabel::TPreviewLabel(QWidget* parent) : QLabel(parent) {
  setMouseTracking(true);
  setAcceptDrops(true);
}

void TPreviewLabel::SetPicture(QImage picture) {
  FPicture = std::move(picture);
  update();
}

void TPreviewLabel::paintEvent(QPaintEvent*) {
  if (FPicture.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, FPicture);  // source-over: alpha 0 leaves the backdrop as it is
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
