/*
 * Shows a list of images as icon-only rows in Qt's item views: the model turns an image into an
 * icon, the delegate paints it over the row's background.
 */
#include "IconListModel.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "ImageConversion.h"

TIconListModel::TIconListModel(const TPngImageList& images, QObject* parent)
    : QAbstractListModel(parent), FImages(images) {}

// The reset makes attached views drop their old indexes and selection.
void TIconListModel::SetCount(int count) {
  beginResetModel();
  FCount = count;
  endResetModel();
}

int TIconListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FCount; }

QVariant TIconListModel::data(const QModelIndex& index, int role) const {
  // The count is set apart from the images: with 5 rows and 3 images, rows 3 and 4 exist without
  // an icon.
  if (role != Qt::DecorationRole || index.row() < 0 || index.row() >= FCount || index.row() >= FImages.Count())
    return {};
  return QIcon(QPixmap::fromImage(ToQImage(FImages.Image(index.row()))));
}

QSize TIconEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), EntryHeight};
}

void TIconEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
  // A row without an image gives a null icon, leaving only the background.
  const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
  icon.paint(painter, QRect(option.rect.left() + Margin, option.rect.top() + Margin, IconSize, IconSize));
}
