// The image control of a page preview: shows its last picture at its top-left
// corner over whatever lies behind it, carries the variant it shows as Tag,
// and reports the mouse-button releases that TMouseUpRouter brings it, with
// the button and the position. It takes drops (the window says which), and
// knows where the pointer rests on it, for what the keyboard opens there. A
// cell can be flashed on it for a moment, to show where something is, and
// cells can be outlined over the picture (those that differ from the default
// menu) without changing the picture itself. Tab gives it the keyboard,
// never a click: it then frames the cell that the keyboard is on
// (TCellCursor moves it).
#pragma once

#include <QImage>
#include <QLabel>
#include <QTimer>
#include <cstdint>
#include <optional>

class TPreviewLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(int Tag MEMBER Tag)

 public:
  explicit TPreviewLabel(QWidget* parent = nullptr);

  int Tag = 0;

  void SetPicture(QImage picture);
  const QImage& Picture() const { return FPicture; }
  // The cells outlined over the picture: bit c for cell c; 0 for none,
  // where the preview shows its picture alone.
  void SetOutlines(std::uint16_t cells);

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

  // How long a flash lasts.
  static constexpr int FlashMs = 700;
  // Draws a highlight over a cell (0..8) for FlashMs, over the picture and
  // never into it: once it ends the preview shows what it showed before.
  void Flash(int cell);
  // The cell flashed now; -1 when none is.
  int Flashing() const { return FFlashCell; }

 signals:
  void MouseUp(TPreviewLabel* sender, Qt::MouseButton button, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QImage FPicture;
  std::uint16_t FOutlines = 0;
  std::optional<QPoint> FPointer;
  int FFocusCell = 0;
  int FFlashCell = -1;
  QTimer FFlashEnd;
};
