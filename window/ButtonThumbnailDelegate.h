// Paints the items of the thumbnail list: a framed cell, the item's picture
// drawn by the window's image handlers, and its caption on up to three lines.
#pragma once

#include <QStyledItemDelegate>

class TFrmMain;

class TButtonThumbnailDelegate : public QStyledItemDelegate {
 public:
  static constexpr QSize CellSize{90, 110};
  static constexpr int CaptionLines = 3;

  TButtonThumbnailDelegate(const TFrmMain& form, QObject* parent);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The part of an item's cell that holds its picture.
  static QRect ImageRect(const QRect& itemRect);

 private:
  const TFrmMain& FForm;
};
