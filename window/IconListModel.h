// The entries of the icon picker: one per American icon image, with no text,
// their pictures made only when the picker shows them.
#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "IconImage.h"

class TIconListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  TIconListModel(const TPngImageList& images, QObject* parent);

  // Makes the picker hold one entry per image 0 .. count - 1.
  void SetCount(int count);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const TPngImageList& FImages;
  int FCount = 0;
};

// Draws an entry of the dropped-down picker: its icon whole, at its own
// 41x41 size, so that it can be told from its neighbours.
class TIconEntryDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  static constexpr int Margin = 2;
  static constexpr int EntryHeight = IconSize + 2 * Margin;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
