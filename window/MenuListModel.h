// The window's lists over the menu store, read where they lie: the page
// names (PageList), the button lines "<position> <name>" (ButtonList), the
// thumbnails, "None" and then every button (ButtonListView), and the pages
// to choose as a reference, "none" and then "<number> <name>" (the editors
// of NextPage and Parent). Nothing is kept per record: a caption or a
// tooltip is made when a view asks for it, and the type-ahead compares the
// typed text with the 8-bit names themselves. A thumbnail can be dragged:
// it carries its button number. The page names can show which pages differ
// from the default menu, asked of each page as a view draws it.
#pragma once

#include <QAbstractListModel>

#include "NameSearch.h"

class TCommButtonMenu;
class TMenuDifferences;

class TMenuListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum class TKind { Pages, ButtonLines, Thumbnails, PageChoices };
  // A thumbnail's image index: the button's ImageIndex, -1 for "None".
  static constexpr int ImageIndexRole = Qt::UserRole;
  // What a dragged thumbnail carries: its button number, in decimal.
  static constexpr char ButtonMimeType[] = "application/x-tavrin-button";
  // The button number that dragged data carries; -1 for none.
  static int DraggedButton(const QMimeData* data);

  TMenuListModel(TKind kind, QObject* parent);

  // Shows the records the store holds now; the store must outlive the
  // model or the next Fill.
  void Fill(const TCommButtonMenu& store);
  // Shows nothing, holding no store.
  void Clear();
  // A record of the model's kind (0-based) changed in the store; or its
  // records were added or taken away at the end.
  void RecordChanged(int record);
  void CountChanged();
  // The page names in italics where the page differs from the default
  // menu, and the page's tooltip saying how many cells do; null shows the
  // pages as they are. The differences must outlive the model or the next
  // call.
  void ShowDifferences(const TMenuDifferences* differences);
  // After a change of a page's cells: its mark drawn again.
  void PageChanged(int page);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  // The type-ahead's search (the first caption from a row on, wrapping,
  // that starts with a text, ignoring case) without making captions; other
  // searches as every model does them.
  QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                        Qt::MatchFlags flags) const override;

 private:
  std::string_view Name(int record) const;
  // Whether the type-ahead keeps keys of the names (TNameSearch).
  bool Keyed() const;
  // The store's records of the model's kind, and the rows before the first
  // record's ("None", "none").
  int StoreCount() const;
  int FirstRecordRow() const { return FKind == TKind::Thumbnails || FKind == TKind::PageChoices ? 1 : 0; }
  // The first row at or after `from`, then from the top, whose caption
  // starts with the text; -1 when none does.
  int FindFrom(const QString& prefix, int from) const;
  // Of the captions that begin with a number: the button lines, the page
  // choices.
  int FindLine(const QString& prefix, int from) const;

  TKind FKind;
  const TCommButtonMenu* FStore = nullptr;
  int FRecords = 0;  // pages or buttons
  TNameSearch FNames;
  const TMenuDifferences* FDifferences = nullptr;
};
