// The keyboard's way over the previews. The arrow keys move the framed cell
// as if the previews stood side by side in one grid of three rows (Right
// from the right column of one preview goes on to the left column of the
// next, taking the focus there); Enter, Return or Space choose the framed
// cell's first slot, and with Shift its second, as the left and the right
// mouse button do.
#pragma once

#include <QList>
#include <QObject>

class TPreviewLabel;

class TCellCursor : public QObject {
  Q_OBJECT

 public:
  // The previews in the order that Left and Right go through them.
  TCellCursor(const QList<TPreviewLabel*>& previews, QObject* parent);

 signals:
  void Chosen(TPreviewLabel* preview, int cell, int slot);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Moves the framed cell a step from the preview's, across and down.
  void Step(TPreviewLabel& from, int across, int down);

  QList<TPreviewLabel*> FPreviews;
};
