/*
 * Sizes the heading to its words and paints them at given stops. Until SetWordStops is called it
 * is a plain label; afterwards a font change refits it. Words and stops pair by position, and
 * those without a partner are ignored.
 */
#include "PreviewHeading.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

QStringList TPreviewHeading::Words() const { return text().split(' ', Qt::SkipEmptyParts); }

void TPreviewHeading::SetWordStops(QList<int> stops) {
  // Taken once, so each refit starts from the original box, not from one already grown.
  if (FDesignGeometry.isNull()) FDesignGeometry = geometry();
  FStops = std::move(stops);
  FitWords();
}

void TPreviewHeading::FitWords() {
  if (FDesignGeometry.isNull()) return;
  const QFontMetrics metrics(font());
  const QStringList words = Words();
  int width = FDesignGeometry.width();
  for (qsizetype i = 0; i < std::min(words.size(), FStops.size()); ++i)
    width = std::max(width, FStops[i] + metrics.horizontalAdvance(words[i]));
  const int height = std::max(FDesignGeometry.height(), metrics.height());
  // A box at 10, 20 high, has bottom() 29: a font 26 high gives top 4 and the same bottom.
  const int top = std::max(0, FDesignGeometry.bottom() + 1 - height);
  setGeometry(FDesignGeometry.left(), top, width, height);
}

void TPreviewHeading::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitWords();
}

void TPreviewHeading::paintEvent(QPaintEvent* event) {
  if (FStops.isEmpty()) return QLabel::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  const QStringList words = Words();
  for (qsizetype i = 0; i < std::min(words.size(), FStops.size()); ++i)
    painter.drawText(QRect(FStops[i], 0, width() - FStops[i], height()), Qt::AlignLeft | Qt::AlignVCenter, words[i]);
}
