#include "PreviewLabel.h"

#include <QMouseEvent>
#include <QPainter>

void TPreviewLabel::SetPicture(QImage picture) {
  FPicture = std::move(picture);
  update();
}

void TPreviewLabel::paintEvent(QPaintEvent*) {
  if (FPicture.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, FPicture);  // source-over: alpha 0 leaves the backdrop as it is
}

void TPreviewLabel::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit MouseUp(this, event->button(), at.x(), at.y());
}
