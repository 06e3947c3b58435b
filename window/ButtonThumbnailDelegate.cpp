/*
 * Paints a thumbnail cell in layers: selection fill, frame, picture, caption. The picture is left
 * to the two handlers, the first telling whether the second is to draw. The caption hangs below
 * ImageRect, so a change of that rectangle moves both.
 */
#include "ButtonThumbnailDelegate.h"

#include <QPainter>
#include <QTextLayout>
#include <utility>

#include "Application.h"

namespace {

const QColor ItemBorder(73, 73, 73);
const QColor Selection(158, 216, 215);
constexpr int Inset = 3;
constexpr int ImageAreaHeight = 60;

// Lays out lines of the area's width until the text or CaptionLines runs out. The area's height
// plays no part: what is drawn is y high, the sum of the lines' heights.
void DrawCaption(QPainter& painter, const QString& text, const QFont& font, const QRect& area) {
  QTextLayout layout(text, font);
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0;
  for (int lines = 0; lines < TButtonThumbnailDelegate::CaptionLines; ++lines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(area.width());
    line.setPosition({0, y});
    y += line.height();
  }
  layout.endLayout();
  // Text beyond the third line is not shown.
  painter.save();
  painter.setClipRect(QRectF(area.topLeft(), QSizeF(area.width(), y)));
  layout.draw(&painter, area.topLeft());
  painter.restore();
}

}  // namespace

TButtonThumbnailDelegate::TButtonThumbnailDelegate(QObject* list, ImageDrawIsCustom isCustom, ImageDraw draw)
    : QStyledItemDelegate(list), FImageDrawIsCustom(std::move(isCustom)), FImageDraw(std::move(draw)) {}

QSize TButtonThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return CellSize - QSize(4, 4);
}

QRect TButtonThumbnailDelegate::ImageRect(const QRect& itemRect) {
  return {itemRect.left() + Inset, itemRect.top() + Inset, itemRect.width() - 2 * Inset, ImageAreaHeight};
}

void TButtonThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  painter->save();
  if (selected) painter->fillRect(option.rect, Selection);
  painter->setPen(selected ? Selection : ItemBorder);
  painter->setBrush(Qt::NoBrush);
  // The outline of drawRect reaches one pixel past the width and height, so the rectangle is
  // shrunk to keep the frame inside the item.
  painter->drawRect(option.rect.adjusted(0, 0, -1, -1));

  const QRect image = ImageRect(option.rect);
  Application()->Guarded([&] {
    bool isCustom = false;
    FImageDrawIsCustom(index, isCustom);
    if (isCustom) FImageDraw(index, *painter, image);
  });

  painter->setPen(selected ? Qt::black : Qt::white);
  // In an item of the hinted 86 by 106 at (0, 0), the picture ends at row 62; the caption starts
  // at 66 and is 105 - 62 - 6 = 37 high.
  const QRect caption(image.left(), image.bottom() + 1 + Inset, image.width(),
                      option.rect.bottom() - image.bottom() - 2 * Inset);
  DrawCaption(*painter, index.data(Qt::DisplayRole).toString(), option.font, caption);
  painter->restore();
}
