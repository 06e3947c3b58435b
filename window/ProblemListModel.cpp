/*
 * Feeds a list view from FProblems in two phases. Check() starts the idle timer, and CheckSlice()
 * walks the records while the model reports no rows; the last slice publishes them in one reset.
 * From then on RecordChanged() checks a single record again and tells the views which rows
 * changed, came or went. Both phases number records by one position, pages first and then buttons,
 * and FRows must move together with the row signals.
 */
#include "ProblemListModel.h"

#include <algorithm>
#include <sstream>

TProblemListModel::TProblemListModel(QObject* parent) : QAbstractListModel(parent) {
  connect(&FIdle, &QTimer::timeout, this, &TProblemListModel::CheckSlice);
}

void TProblemListModel::Check(const TCommButtonMenu& store, std::vector<TSheetImages> sheets) {
  beginResetModel();
  FStore = &store;
  // Copied before the move below, because CountChanged() needs the sheets to start over.
  FSheets = sheets;
  FProblems = TMenuProblems(std::move(sheets));
  FProblems.Start(store);
  FNext = 0;
  FRecords = static_cast<std::size_t>(store.PageCount()) + static_cast<std::size_t>(store.ButtonCount());
  FChangedMeanwhile.clear();
  FRows = 0;
  endResetModel();
  FIdle.start();
  emit Changed();
}

void TProblemListModel::Clear() {
  beginResetModel();
  // Stopped before the store is dropped: CheckSlice() uses FStore without testing it.
  FIdle.stop();
  FStore = nullptr;
  FProblems = TMenuProblems();
  FNext = FRecords = 0;
  FChangedMeanwhile.clear();
  FRows = 0;
  endResetModel();
  emit Changed();
}

void TProblemListModel::CheckSlice() {
  const auto pages = static_cast<std::size_t>(FStore->PageCount());
  const std::size_t end = std::min(FNext + SliceRecords, FRecords);
  for (; FNext < end; ++FNext)
    if (FNext < pages)
      FProblems.CheckPage(*FStore, static_cast<int>(FNext));
    else
      FProblems.CheckButton(*FStore, static_cast<int>(FNext - pages));
  if (FNext < FRecords) return emit Changed();
  // Checking() reads this timer, so it must stop before Changed is emitted for Summary() to give
  // the count instead of a percentage.
  FIdle.stop();
  // These records may have been checked before their change, so their results could be stale. They
  // are checked again before the rows are published.
  for (const std::size_t position : FChangedMeanwhile)
    if (position < pages)
      FProblems.CheckPage(*FStore, static_cast<int>(position));
    else
      FProblems.CheckButton(*FStore, static_cast<int>(position - pages));
  FChangedMeanwhile.clear();
  beginResetModel();
  FRows = static_cast<int>(FProblems.Count());
  endResetModel();
  emit Changed();
}

void TProblemListModel::PageChanged(int page) { RecordChanged(static_cast<std::size_t>(page)); }

void TProblemListModel::ButtonChanged(int button) {
  // The position needs the page count, hence the test for a store here too. With 100 pages, button
  // 5 (0-based) is at position 105.
  if (FStore) RecordChanged(static_cast<std::size_t>(FStore->PageCount()) + static_cast<std::size_t>(button));
}

void TProblemListModel::CountChanged() {
  if (FStore) Check(*FStore, FSheets);
}

void TProblemListModel::RecordChanged(std::size_t position) {
  if (!FStore) return;
  // No rows are shown yet, so there is nothing to update in the views; the last slice picks the
  // position up.
  if (Checking()) return FChangedMeanwhile.push_back(position);
  const auto pages = static_cast<std::size_t>(FStore->PageCount());
  const bool page = position < pages;
  const int record = static_cast<int>(page ? position : position - pages);
  const auto rows = [&] { return page ? FProblems.PageRows(record) : FProblems.ButtonRows(record); };
  // Read before the check below replaces the record's problems, as the difference in counts
  // decides which row signals are sent.
  const TMenuProblems::TRows before = rows();
  if (page)
    FProblems.CheckPage(*FStore, record);
  else
    FProblems.CheckButton(*FStore, record);
  const TMenuProblems::TRows after = rows();
  const auto first = static_cast<int>(after.First), had = static_cast<int>(before.Count),
             has = static_cast<int>(after.Count);
  // Rows present both before and after are refreshed in place, the rest inserted or removed. Going
  // from 1 line to 3 at row 10 refreshes row 10 and inserts 11 to 12; going from 3 to 1 removes 11
  // to 12.
  if (std::min(had, has) > 0) emit dataChanged(index(first), index(first + std::min(had, has) - 1));
  if (has > had) {
    beginInsertRows({}, first + had, first + has - 1);
    FRows += has - had;
    endInsertRows();
  } else if (has < had) {
    beginRemoveRows({}, first + has, first + had - 1);
    FRows -= had - has;
    endRemoveRows();
  }
  if (has != had) emit Changed();
}

QString TProblemListModel::Summary() const {
  if (!FStore) return {};
  // Without records the percentage is 100, which avoids a division by zero. Otherwise it rounds
  // down: 8192 of 20000 gives 40%.
  if (Checking())
    return QStringLiteral("Checking\u2026 %1%").arg(FRecords == 0 ? 100 : static_cast<int>(FNext * 100 / FRecords));
  if (FRows == 0) return QStringLiteral("No problems");
  return FRows == 1 ? QStringLiteral("1 problem") : QStringLiteral("%1 problems").arg(FRows);
}

int TProblemListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRows; }

TPanelTarget TProblemListModel::Target(int row) const {
  if (row < 0 || row >= FRows) return {};
  using TKind = TMenuProblem::TKind;
  const TMenuProblem& problem = FProblems.At(static_cast<std::size_t>(row));
  switch (problem.Kind) {
    case TKind::Parent:
    case TKind::PageName: return {.Page = problem.Record};
    case TKind::CellButton:
    case TKind::PlacedTwice:
    case TKind::WholeCell: return {problem.Record, problem.Variant, problem.Cell};
    case TKind::ButtonName:
    case TKind::TechText:
    case TKind::NextPage:
    case TKind::ImageIndex: break;
  }
  // Record counts from 0 but a target's button from 1, so record 0 leads to button 1. Page targets
  // above keep the 0-based number.
  return {.Button = problem.Record + 1};
}

QVariant TProblemListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= FRows || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  std::ostringstream line;
  FProblems.Write(line, FProblems.At(static_cast<std::size_t>(index.row())));
  std::string text = line.str();
  // A row shows a single line, so the line end that Write may leave is dropped.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return QString::fromStdString(text);
}
