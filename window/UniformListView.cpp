/*
 * Works out each item's place by arithmetic from its row, the viewport's size and the first item's
 * size hint. Layout() makes these numbers afresh on each call; ContentsRect goes from a row to a
 * rectangle and RowsIn back from a rectangle to rows, and painting, hit tests and selection rest
 * on these two. Both use the coordinates of the whole contents, so callers add or take off the
 * scroll offsets. The item size is refreshed in updateGeometries, so a pending layout must run
 * before places are relied on.
 */
#include "UniformListView.h"

#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

TUniformListView::TUniformListView(QWidget* parent) : QAbstractItemView(parent) {}

void TUniformListView::SetGridSize(QSize size) {
  FGridSize = size;
  // The layout runs later from the event loop, and there updateGeometries sets the scroll bars for
  // the new cells.
  scheduleDelayedItemsLayout();
}

int TUniformListView::RowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

TUniformListView::TLayout TUniformListView::Layout() const {
  TLayout layout;
  layout.Count = RowCount();
  // At least 1, since the height divides in line mode even before an item has been measured.
  const int itemHeight = std::max(FItemSize.height(), 1);
  if (InLines()) {
    layout.Item = layout.Cell = QSize(std::max(viewport()->width(), 1), itemHeight);
  } else {
    layout.Cell = FGridSize;
    layout.Item = QSize(FItemSize.width(), itemHeight);
    // A view narrower than one cell still gets a column, as the column count is divided by. A
    // width of 250 with cells 80 wide gives 3 columns.
    layout.Columns = std::max(viewport()->width() / FGridSize.width(), 1);
    layout.ItemLeft = (FGridSize.width() - FItemSize.width()) / 2;
  }
  return layout;
}

QRect TUniformListView::ContentsRect(const TLayout& layout, int row) const {
  const int line = row / layout.Columns, column = row % layout.Columns;
  return {column * layout.Cell.width() + layout.ItemLeft, line * layout.Cell.height(), layout.Item.width(),
          layout.Item.height()};
}

QList<int> TUniformListView::RowsIn(const TLayout& layout, const QRect& contents) const {
  QList<int> rows;
  // Rectangles wholly above or left of the contents are turned away here, because integer division
  // rounds towards zero and would put an edge at -5 into cell 0.
  if (layout.Count == 0 || contents.isEmpty() || contents.right() < 0 || contents.bottom() < 0) return rows;
  const qint64 firstLine = std::max(contents.top(), 0) / layout.Cell.height();
  const qint64 lastLine = std::min<qint64>(contents.bottom() / layout.Cell.height(), layout.Lines() - 1);
  const int firstColumn = std::max(contents.left(), 0) / layout.Cell.width();
  const int lastColumn = std::min(contents.right() / layout.Cell.width(), layout.Columns - 1);
  for (qint64 line = firstLine; line <= lastLine; ++line)
    for (int column = firstColumn; column <= lastColumn; ++column) {
      const qint64 row = line * layout.Columns + column;
      // The last line may be filled only in part.
      if (row >= layout.Count) break;
      // An item can be smaller than its cell, so a rectangle may touch the cell and miss the item;
      // a click in the gap between items thus finds none.
      if (ContentsRect(layout, static_cast<int>(row)).intersects(contents)) rows.append(static_cast<int>(row));
    }
  return rows;
}

QRect TUniformListView::visualRect(const QModelIndex& index) const {
  // Indexes of another parent or column have no place in this view and get an empty rectangle,
  // which scrollTo takes as nothing to do.
  if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0) return {};
  const TLayout layout = Layout();
  if (index.row() >= layout.Count) return {};
  return ContentsRect(layout, index.row()).translated(-horizontalOffset(), -verticalOffset());
}

QModelIndex TUniformListView::indexAt(const QPoint& point) const {
  // The point becomes a rectangle of one pixel, which lies in a single cell, so at most one row
  // comes back.
  const QList<int> rows = RowsIn(Layout(), QRect(point + QPoint(horizontalOffset(), verticalOffset()), QSize(1, 1)));
  return rows.isEmpty() ? QModelIndex() : model()->index(rows.last(), 0, rootIndex());
}

int TUniformListView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int TUniformListView::verticalOffset() const {
  // Lines scroll by whole lines: the scroll bar counts them.
  const int value = verticalScrollBar()->value();
  return InLines() ? value * Layout().Cell.height() : value;
}

bool TUniformListView::isIndexHidden(const QModelIndex&) const { return false; }

void TUniformListView::updateGeometries() {
  const int count = RowCount();
  // An empty model has no item to measure, so the former size stays.
  if (count > 0) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex first = model()->index(0, 0, rootIndex());
    FItemSize = itemDelegateForIndex(first)->sizeHint(option, first);
  }
  const TLayout layout = Layout();
  const QSize shown = viewport()->size();
  QScrollBar* vertical = verticalScrollBar();
  QScrollBar* horizontal = horizontalScrollBar();
  if (InLines()) {
    // Only whole lines count, so that the last line can be scrolled fully into view. A viewport
    // 110 high with lines of 20 shows 5; for 12 rows the bar then runs from 0 to 7.
    const int visible = std::max(shown.height() / layout.Cell.height(), 1);
    vertical->setSingleStep(1);
    vertical->setPageStep(visible);
    vertical->setRange(0, std::max(count - visible, 0));
    horizontal->setRange(0, 0);
  } else {
    // Reckoned in 64 bits, as many lines times the cell height may exceed an int.
    const qint64 height = layout.Lines() * layout.Cell.height();
    vertical->setSingleStep(layout.Item.height());
    vertical->setPageStep(shown.height());
    vertical->setRange(0, static_cast<int>(std::max<qint64>(height - shown.height(), 0)));
    horizontal->setSingleStep(layout.Item.width());
    horizontal->setPageStep(shown.width());
    // Above 0 only when a single cell is wider than the viewport, since otherwise the columns are
    // chosen to fit.
    horizontal->setRange(0, std::max(layout.Columns * layout.Cell.width() - shown.width(), 0));
  }
  QAbstractItemView::updateGeometries();
}

void TUniformListView::scrollContentsBy(int dx, int dy) {
  // The bar reports dy in lines in line mode, and the base class is given pixels: -2 lines of 20
  // become -40.
  QAbstractItemView::scrollContentsBy(dx, InLines() ? dy * Layout().Cell.height() : dy);
}

void TUniformListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // Brings the scroll bars' ranges up to date first; setValue bounds to the range, so a row just
  // added at the end could otherwise not be reached.
  executeDelayedItemsLayout();
  const QRect rect = visualRect(index);
  if (!rect.isValid()) return;
  const QRect area = viewport()->rect();
  if (hint == EnsureVisible && area.contains(rect)) {
    viewport()->update(rect);
    return;
  }
  // EnsureVisible moves only as far as the nearer edge, and is turned into one of the two edge
  // cases below; the other hints are followed even if the item is visible.
  const bool above = hint == EnsureVisible && rect.top() < area.top();
  const bool below = hint == EnsureVisible && rect.bottom() > area.bottom();
  QScrollBar* vertical = verticalScrollBar();
  if (InLines()) {
    // The line at the top, as QListView chooses it.
    const int row = index.row();
    const int topForBottom = std::max(row - std::max(area.height() / rect.height(), 1) + 1, 0);
    if (hint == PositionAtTop || above)
      vertical->setValue(row);
    else if (hint == PositionAtBottom || below)
      vertical->setValue(topForBottom);
    else if (hint == PositionAtCenter)
      vertical->setValue((row + topForBottom) / 2);
    return;
  }
  // The rectangle is relative to the viewport, so its edges are distances to add to the present
  // value. In a view 200 high, an item from 180 to 259 needs 60 more; the smaller of the two
  // distances keeps the top in sight when the item is taller than the view.
  int value = vertical->value();
  if (hint == PositionAtTop || above)
    value += rect.top();
  else if (hint == PositionAtBottom || below)
    value += std::min(rect.top(), rect.bottom() - area.height() + 1);
  else if (hint == PositionAtCenter)
    value += rect.top() - (area.height() - rect.height()) / 2;
  vertical->setValue(value);
  if (rect.left() < area.left())
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + rect.left());
  else if (rect.right() > area.right() && rect.left() > area.left())
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    std::min(rect.left(), rect.right() - area.right()));
}

int TUniformListView::PageLines(const TLayout& layout) const {
  // The item's own height is taken off first, so that the item arrived at fits whole below the
  // current one. With a view of 300, items of 60 and cells of 70, that is 240 / 70, or 3 lines.
  return std::max((viewport()->height() - layout.Item.height()) / layout.Cell.height(), 1);
}

QModelIndex TUniformListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
  const TLayout layout = Layout();
  if (layout.Count == 0) return {};
  const QModelIndex current = currentIndex();
  // Without a current item, whichever key is pressed leads to the first.
  if (!current.isValid()) return model()->index(0, 0, rootIndex());
  const int row = current.row(), columns = layout.Columns, column = row % columns;
  // The last row of the column, and a row that must stay in the column.
  const int lastInColumn = column + (layout.Count - 1 - column) / columns * columns;
  // Takes 64 bits, so that a long jump is clamped before it is narrowed to an int.
  const auto inColumn = [&](qint64 to) { return static_cast<int>(std::clamp<qint64>(to, column, lastInColumn)); };
  const int step = InLines() ? 1 : columns;  // the step to the next line
  int to = row;
  switch (cursorAction) {
    case MoveHome: to = 0; break;
    case MoveEnd: to = layout.Count - 1; break;
    // Across a line: in a grid the previous and next item; lines have none.
    case MoveLeft:
      // In a grid this runs on across the line's start, to the last item of the line above.
      if (!InLines() && row > 0) to = row - 1;
      break;
    case MoveRight:
      if (!InLines() && row + 1 < layout.Count) to = row + 1;
      break;
    case MoveUp:
    case MovePrevious:
      if (row - step >= 0) to = row - step;
      break;
    case MoveDown:
    case MoveNext:
      // Where the line below has no item in this column the cursor stays, even if that line has
      // items further left.
      if (row + step < layout.Count) to = row + step;
      break;
    // By as many lines as fit below the current one.
    case MovePageUp: to = inColumn(row - qint64{PageLines(layout)} * step); break;
    case MovePageDown: to = inColumn(row + qint64{PageLines(layout)} * step); break;
  }
  return model()->index(to, 0, rootIndex());
}

void TUniformListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (!selectionModel()) return;
  QItemSelection selection;
  // Normalized because a rectangle dragged upwards or to the left has negative sizes.
  const QRect contents = rect.normalized().translated(horizontalOffset(), verticalOffset());
  for (int row : RowsIn(Layout(), contents)) {
    const QModelIndex index = model()->index(row, 0, rootIndex());
    if (model()->flags(index) & Qt::ItemIsEnabled) selection.select(index, index);
  }
  // An empty selection is passed on too, so that a command that clears takes effect on a blank
  // spot.
  selectionModel()->select(selection, command);
}

QRegion TUniformListView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const TLayout layout = Layout();
  const QPoint offset(horizontalOffset(), verticalOffset());
  // Ranges are cut to the rows on screen, so selecting everything in a long model costs no more
  // than what is visible.
  const QList<int> shown = RowsIn(layout, viewport()->rect().translated(offset));
  if (shown.isEmpty()) return region;
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.parent() != rootIndex() || range.left() > 0) continue;
    for (int row = std::max(range.top(), shown.first()); row <= std::min(range.bottom(), shown.last()); ++row)
      region += ContentsRect(layout, row).translated(-offset);
  }
  return region;
}

void TUniformListView::paintEvent(QPaintEvent* event) {
  executeDelayedItemsLayout();  // after a reset, the first item's size
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QStyle::State state = option.state;
  const QModelIndex current = currentIndex();
  // The focus may be on the view or on its viewport, and either counts.
  const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
  // The entry under the pointer, where the style follows it (WA_Hover), as
  // in QListView.
  const QModelIndex hover = viewport()->testAttribute(Qt::WA_Hover) && viewport()->underMouse()
                                ? indexAt(viewport()->mapFromGlobal(QCursor::pos()))
                                : QModelIndex();
  const TLayout layout = Layout();
  const QPoint offset(horizontalOffset(), verticalOffset());
  QPainter painter(viewport());
  for (int row : RowsIn(layout, event->rect().translated(offset))) {
    const QModelIndex index = model()->index(row, 0, rootIndex());
    option.rect = ContentsRect(layout, row).translated(-offset);
    // One option serves all rows, so the state starts anew for each; otherwise one row's selection
    // would carry over to the next.
    option.state = state;
    if (selectionModel() && selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
    // An item's own flag decides only in an enabled view; in a disabled one every item stays
    // disabled.
    if (state & QStyle::State_Enabled) {
      const bool enabled = model()->flags(index) & Qt::ItemIsEnabled;
      option.state.setFlag(QStyle::State_Enabled, enabled);
      option.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
    }
    option.state.setFlag(QStyle::State_HasFocus, focus && index == current);
    option.state.setFlag(QStyle::State_MouseOver, index == hover);
    itemDelegateForIndex(index)->paint(&painter, option, index);
  }
}
