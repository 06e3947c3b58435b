// The heading over the four previews. Its text names the variants apart
// with runs of blanks, which put each name over its preview only in the
// font the window was first drawn with. The heading keeps that text and
// draws each name at the left edge of its preview's panel instead, in
// whatever font it is given, growing to fit the font.
#pragma once

#include <QLabel>
#include <QList>

class TPreviewHeading : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  // Where each word of the text starts, in the heading's own pixels. The
  // heading then keeps its bottom edge and grows right and up as far as
  // the words need.
  void SetWordStops(QList<int> stops);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QStringList Words() const;
  void FitWords();

  QList<int> FStops;
  QRect FDesignGeometry;
};
