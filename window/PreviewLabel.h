// The image control of a page preview: shows its last picture at its top-left
// corner over whatever lies behind it, carries the variant it shows as Tag,
// and reports the mouse-button releases that TMouseUpRouter brings it, with
// the button and the position.
#pragma once

#include <QImage>
#include <QLabel>

class TPreviewLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(int Tag MEMBER Tag)

 public:
  using QLabel::QLabel;

  int Tag = 0;

  void SetPicture(QImage picture);
  const QImage& Picture() const { return FPicture; }

  // A release of the button at a position in the preview's own pixels.
  void ReportMouseUp(Qt::MouseButton button, QPoint at) { emit MouseUp(this, button, at.x(), at.y()); }

 signals:
  void MouseUp(TPreviewLabel* sender, Qt::MouseButton button, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage FPicture;
};
