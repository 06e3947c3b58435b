// The image control of a page preview: shows its last picture at its top-left
// corner over whatever lies behind it, carries the variant it shows as Tag,
// and reports the mouse-button releases that TMouseUpRouter brings it, with
// the button and the position. It takes drops (the window says which), and
// knows where the pointer rests on it, for what the keyboard opens there.
// Tab gives it the keyboard, never a click: it then frames the cell that
// the keyboard is on (TCellCursor moves it).
#pragma once

#include <QImage>
#include <QLabel>
#include <optional>

class TPreviewLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(int Tag MEMBER Tag)

 public:
  explicit TPreviewLabel(QWidget* parent = nullptr);

  int Tag = 0;

  void SetPicture(QImage picture);
  const QImage& Picture() const { return FPicture; }

  // The cell at a position in a preview's own pixels; -1 outside its 3x3
  // grid. And the square of a cell.
  static int CellAt(QPoint at);
  static QRect CellRect(int cell);

  // A release of the button at a position in the preview's own pixels.
  void ReportMouseUp(Qt::MouseButton button, QPoint at) { emit MouseUp(this, button, at.x(), at.y()); }

  // Where the pointer is on the preview, in its pixels; none while it is
  // elsewhere.
  std::optional<QPoint> Pointer() const;

  // The cell the keyboard is on, framed while the preview has the focus.
  int FocusCell() const { return FFocusCell; }
  void SetFocusCell(int cell);

 signals:
  void MouseUp(TPreviewLabel* sender, Qt::MouseButton button, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QImage FPicture;
  std::optional<QPoint> FPointer;
  int FFocusCell = 0;
};
