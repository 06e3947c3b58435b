#include "PreviewLabel.h"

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
