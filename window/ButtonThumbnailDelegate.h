// Paints the items of the thumbnail list: a framed cell, the item's picture
// drawn by the image handlers it is given, and its caption on up to three
// lines.
#pragma once

#include <QStyledItemDelegate>
#include <functional>

class TButtonThumbnailDelegate : public QStyledItemDelegate {
 public:
  static constexpr QSize CellSize{90, 110};
  static constexpr int CaptionLines = 3;

  // Whether the program paints an item's picture itself.
  using ImageDrawIsCustom = std::function<void(const QModelIndex& item, bool& isCustom)>;
  // Paints an item's picture into the rectangle set aside for it.
  using ImageDraw = std::function<void(const QModelIndex& item, QPainter& canvas, const QRect& rect)>;

  // Paints the items of a list, which owns the delegate; an item's caption
  // is its display text.
  TButtonThumbnailDelegate(QObject* list, ImageDrawIsCustom isCustom, ImageDraw draw);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The part of an item's cell that holds its picture.
  static QRect ImageRect(const QRect& itemRect);

 private:
  ImageDrawIsCustom FImageDrawIsCustom;
  ImageDraw FImageDraw;
};
