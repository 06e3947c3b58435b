// A list view whose items all have the size of the first, so that each
// item's place follows from its row number alone: the view keeps nothing per
// item, lays out and paints only what is on screen, and shows a model of any
// length at once. It has the two layouts of the window's lists:
//
// - lines (no grid size): one item per line, as wide as the view, as high
//   as the first item's size hint; scrolled line by line;
// - a grid (a grid size): cells of the grid size filled left to right, then
//   top to bottom, each item centred across the top of its cell; scrolled
//   pixel by pixel.
//
// Selection, the current item, keys, type-ahead (the model's match()),
// tooltips and dragging are those of QAbstractItemView; the cursor keys,
// the scrolling and the placing of items follow QListView, whose list mode
// and icon mode these two layouts replace.
#pragma once

#include <QAbstractItemView>

class TUniformListView : public QAbstractItemView {
  Q_OBJECT

 public:
  explicit TUniformListView(QWidget* parent = nullptr);

  // Cells of this size; an empty size (at first) lays the items out as
  // lines.
  void SetGridSize(QSize size);

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;

 protected:
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The layout of the moment, in the coordinates of the whole contents.
  struct TLayout {
    int Count = 0;
    int Columns = 1;
    QSize Cell;        // the step from one item to the next
    QSize Item;        // an item's size, within its cell
    int ItemLeft = 0;  // of an item within its cell
    qint64 Lines() const { return Columns > 0 ? (Count + Columns - 1) / Columns : 0; }
  };

  bool InLines() const { return FGridSize.isEmpty(); }
  TLayout Layout() const;
  int RowCount() const;
  // An item's rectangle in the contents, and the rows of the items whose
  // rectangles meet a rectangle of the contents, in row order.
  QRect ContentsRect(const TLayout& layout, int row) const;
  QList<int> RowsIn(const TLayout& layout, const QRect& contents) const;
  // The number of cells to go down by for Page Down, or up for Page Up.
  int PageLines(const TLayout& layout) const;

  QSize FGridSize;
  QSize FItemSize;  // the first item's size hint, taken when the layout is updated
};
