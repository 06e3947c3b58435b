// The lines of the problems panel: the menu's problems (MenuProblems.h), one
// line each as `tavrin-menu check` writes it. The first check of a store
// runs in the event loop's idle time, a slice of records at a time, so that
// a menu of a million records keeps the window live meanwhile; the lines
// come when it is over. After that each changed cell checks its page again,
// and only the lines of that page's problems change: a menu of a million
// problems is never listed again whole.
#pragma once

#include <QAbstractListModel>
#include <QTimer>
#include <vector>

#include "MenuProblems.h"
#include "PanelTarget.h"

class TProblemListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // The records checked by one idle slice: a millisecond or two of work
  // (bench/problem_list_bench.cpp).
  static constexpr int SliceRecords = 8192;

  explicit TProblemListModel(QObject* parent);

  // Checks the store from the start, each ImageIndex against the sheets;
  // the store must outlive the model or the next check or Clear. The lines
  // of an earlier check go at once.
  void Check(const TCommButtonMenu& store, std::vector<TSheetImages> sheets);
  // Shows nothing, holding no store; a check under way stops.
  void Clear();
  // Whether a store is being or has been checked.
  bool Started() const { return FStore != nullptr; }
  bool Checking() const { return FIdle.isActive(); }

  // After a page (0-based: one of its cells, its Parent or its Name) or a
  // button changed: its lines follow. A record changed while the first
  // check runs is checked again at its end.
  void PageChanged(int page);
  void ButtonChanged(int button);
  // After records were added at the end or taken away again: the menu
  // checked again from the start, as the numbers that cells, Parent and
  // NextPage are checked against changed.
  void CountChanged();

  // What the panel says of the lines: how far the first check is, or how
  // many problems there are.
  QString Summary() const;
  TPanelTarget Target(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 signals:
  // The summary may have changed.
  void Changed();

 private:
  // Checks the next slice of records; at the last, ends the first check.
  void CheckSlice();
  // After the record at a position (the pages first, then the buttons)
  // changed.
  void RecordChanged(std::size_t position);

  const TCommButtonMenu* FStore = nullptr;
  std::vector<TSheetImages> FSheets;
  TMenuProblems FProblems;
  // The first check's next record, the pages first and then the buttons,
  // and the records changed since it began, at their positions.
  std::size_t FNext = 0, FRecords = 0;
  std::vector<std::size_t> FChangedMeanwhile;
  // The lines the views know of: 0 until the first check is over.
  int FRows = 0;
  QTimer FIdle;  // runs a slice whenever the event loop is idle
};
