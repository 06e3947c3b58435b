/*
 * Answers a view by turning its row into a record of the store, with FKind deciding which records
 * these are, how many rows precede them and how the caption is put together. FRecords is the count
 * last announced to the views; it can lag behind the store until CountChanged or Fill brings it up
 * to date. FNames is kept at the same count for the keyed kinds. Typed text goes through match,
 * either to FNames or, for captions that begin with a number, to the arithmetic of FindLine.
 */
#include "MenuListModel.h"

#include <QFont>
#include <QMimeData>
#include <algorithm>

#include "AnsiText.h"
#include "CommPanelButtons.h"
#include "MenuDifferences.h"
#include "ToolTips.h"

namespace {

const QString NoneCaption = QStringLiteral("None");
const QString NoPageCaption = QStringLiteral("none");

}  // namespace

// The function given to FNames reads through FStore, so it may be called only while a store is
// set.
TMenuListModel::TMenuListModel(TKind kind, QObject* parent)
    : QAbstractListModel(parent), FKind(kind), FNames([this](int record) { return Name(record); }) {}

// The lines' and the choices' search reads one name at most, by its
// number: no keys.
bool TMenuListModel::Keyed() const { return FKind == TKind::Pages || FKind == TKind::Thumbnails; }

int TMenuListModel::StoreCount() const {
  return FKind == TKind::Pages || FKind == TKind::PageChoices ? FStore->PageCount() : FStore->ButtonCount();
}

void TMenuListModel::Fill(const TCommButtonMenu& store) {
  beginResetModel();
  FStore = &store;
  // Taken after FStore is set, because StoreCount reads the count through it.
  FRecords = StoreCount();
  FNames.Reset(Keyed() ? FRecords : 0);
  endResetModel();
}

void TMenuListModel::Clear() {
  beginResetModel();
  FStore = nullptr;
  FRecords = 0;
  FNames.Reset(0);
  // The differences are dropped along with the store, whereas Fill leaves them in place.
  FDifferences = nullptr;
  endResetModel();
}

void TMenuListModel::RecordChanged(int record) {
  // A record beyond FRecords has no row yet as far as the views know, so its change is ignored;
  // CountChanged brings the row in later.
  if (!FStore || record < 0 || record >= FRecords) return;
  if (Keyed()) FNames.Changed(record);
  // Records and rows differ where a "none" row comes first: button record 4 is row 5 of the
  // thumbnails.
  const QModelIndex row = index(record + FirstRecordRow());
  emit dataChanged(row, row);
}

void TMenuListModel::CountChanged() {
  if (!FStore) return;
  const int count = StoreCount(), first = FirstRecordRow();
  if (count > FRecords) {
    // Qt takes the first and the last new row, both inclusive: thumbnails growing from 10 buttons
    // to 12 insert rows 11 and 12. FRecords changes only between begin and end, because rowCount
    // is computed from it and has to agree with what the views have been told.
    beginInsertRows({}, FRecords + first, count + first - 1);
    FRecords = count;
    if (Keyed()) FNames.Resize(count);
    endInsertRows();
  } else if (count < FRecords) {
    // The same rows in reverse: going from 12 buttons to 10 removes rows 11 and 12.
    beginRemoveRows({}, count + first, FRecords + first - 1);
    FRecords = count;
    if (Keyed()) FNames.Resize(count);
    endRemoveRows();
  }
}

void TMenuListModel::ShowDifferences(const TMenuDifferences* differences) {
  FDifferences = differences;
  // Only the font is announced, since a view asks for a tooltip anew when it shows one.
  if (FRecords > 0) emit dataChanged(index(0), index(FRecords - 1), {Qt::FontRole});
}

void TMenuListModel::PageChanged(int page) {
  if (FDifferences && page >= 0 && page < FRecords) emit dataChanged(index(page), index(page), {Qt::FontRole});
}

int TMenuListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !FStore) return 0;
  return FRecords + FirstRecordRow();
}

std::string_view TMenuListModel::Name(int record) const {
  return FKind == TKind::Pages || FKind == TKind::PageChoices ? FStore->Pages(record).Name.Text()
                                                              : FStore->Buttons(record).Name.Text();
}

QVariant TMenuListModel::data(const QModelIndex& index, int role) const {
  // rowCount is 0 without a store, so this test also keeps the branches below from reading through
  // a null FStore.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int row = index.row();
  switch (FKind) {
    case TKind::Pages:
      if (role == Qt::DisplayRole) return AnsiToQString(Name(row));
      if (role == Qt::ToolTipRole) return PageTip(*FStore, row, FDifferences);
      if (role == Qt::FontRole && FDifferences && FDifferences->Page(*FStore, row).Count() > 0) {
        QFont italic;
        italic.setItalic(true);
        return italic;
      }
      break;
    case TKind::ButtonLines:
      if (role == Qt::DisplayRole) return QString::number(row) + ' ' + AnsiToQString(Name(row));
      if (role == Qt::ToolTipRole) return ButtonLineTip(row);
      break;
    case TKind::Thumbnails:
      if (role == Qt::DisplayRole) return row == 0 ? NoneCaption : AnsiToQString(Name(row - 1));
      if (role == ImageIndexRole) return row == 0 ? -1 : int{FStore->Buttons(row - 1).ImageIndex};
      // ButtonTip is given the row as it is, 0 for "None", while Name and Buttons take the record,
      // one less.
      if (role == Qt::ToolTipRole) return ButtonTip(*FStore, row);
      break;
    case TKind::PageChoices:
      if (role == Qt::DisplayRole)
        return row == 0 ? NoPageCaption : QString::number(row) + ' ' + AnsiToQString(Name(row - 1));
      break;
  }
  return {};
}

Qt::ItemFlags TMenuListModel::flags(const QModelIndex& index) const {
  const Qt::ItemFlags flags = QAbstractListModel::flags(index);
  return FKind == TKind::Thumbnails && index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

QStringList TMenuListModel::mimeTypes() const { return {QString::fromLatin1(ButtonMimeType)}; }

QMimeData* TMenuListModel::mimeData(const QModelIndexList& indexes) const {
  if (FKind != TKind::Thumbnails || indexes.size() != 1) return nullptr;
  auto* data = new QMimeData;
  // The row is the button number itself, 0 for "None", and DraggedButton accepts that 0 as well.
  data->setData(QString::fromLatin1(ButtonMimeType), QByteArray::number(indexes.first().row()));
  return data;
}

int TMenuListModel::DraggedButton(const QMimeData* data) {
  bool number = false;
  // Data without this format yields an empty array, on which toInt fails, so a drag from elsewhere
  // comes out as -1, like a null pointer or a negative number.
  const int button = data ? data->data(QString::fromLatin1(ButtonMimeType)).toInt(&number) : -1;
  return number && button >= 0 ? button : -1;
}

QModelIndexList TMenuListModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                      Qt::MatchFlags flags) const {
  // What QAbstractItemView::keyboardSearch asks.
  const bool typeAhead = role == Qt::DisplayRole && hits == 1 && flags == (Qt::MatchStartsWith | Qt::MatchWrap) &&
                         start.isValid() && start.model() == this && start.column() == 0 &&
                         value.typeId() == QMetaType::QString;
  if (!typeAhead) return QAbstractListModel::match(start, role, value, hits, flags);
  const QString prefix = value.toString();
  const int row = FKind == TKind::ButtonLines || FKind == TKind::PageChoices ? FindLine(prefix, start.row())
                                                                             : FindFrom(prefix, start.row());
  if (row < 0) return {};
  return {index(row)};
}

int TMenuListModel::FindFrom(const QString& prefix, int from) const {
  if (FKind == TKind::Pages) {
    // Two searches make the wrap: from the starting row to the end, then the rows before it.
    const int found = FNames.Find(prefix, from, FRecords);
    return found >= 0 ? found : FNames.Find(prefix, 0, from);
  }
  // Row 0 is "None", row k the button record k - 1.
  const bool none = NoneCaption.startsWith(prefix, Qt::CaseInsensitive);
  if (from == 0 && none) return 0;
  // From row 5 the order is records 4 to the last, then row 0, then records 0 to 3. "None" is
  // therefore tested between the two searches, and a record found lies one row further down.
  int found = FNames.Find(prefix, std::max(from - 1, 0), FRecords);
  if (found < 0 && none) return 0;
  if (found < 0) found = FNames.Find(prefix, 0, from - 1);
  return found >= 0 ? found + 1 : -1;
}

// A line is a number, a blank and the name of the record of that number:
// a button line the record's position, a page choice the page's number,
// beside the choice "none". Typed digits alone match the numbers that start
// with them; digits, a blank and more match the one number, when its name
// starts with the rest. Each number is on the row of the same number.
int TMenuListModel::FindLine(const QString& prefix, int from) const {
  const int first = FirstRecordRow(), end = FRecords + first;  // the numbers
  qsizetype digits = 0;
  while (digits < prefix.size() && prefix[digits] >= u'0' && prefix[digits] <= u'9') ++digits;
  if (prefix.isEmpty()) return from;
  if (digits == 0) return FKind == TKind::PageChoices && NoPageCaption.startsWith(prefix, Qt::CaseInsensitive) ? 0 : -1;
  // No number has a leading zero or more than ten digits.
  if (digits > 10 || (prefix[0] == u'0' && digits > 1)) return -1;
  // Ten digits can exceed an int, hence the wider type; the range test that follows brings the
  // number within int before the casts. A number past the end can be turned away at once, as the
  // longer numbers that start with it are larger still.
  const qint64 number = prefix.left(digits).toLongLong();
  if (number < first || number >= end) return -1;
  if (digits < prefix.size()) {
    if (prefix[digits] != u' ') return -1;
    // Among the page choices "12 ab" looks at record 11, among the button lines at record 12.
    return TNameSearch::StartsWith(Name(static_cast<int>(number - first)), prefix.mid(digits + 1))
               ? static_cast<int>(number)
               : -1;
  }
  // Zero begins no longer number. In the loop below low would stay 0 while high grew to 9, and a
  // search from row 5 could wrongly give row 5.
  if (number == 0) return 0;
  // The numbers from low to high start with the digits, for ever longer
  // numbers: the first of them from `from` on, else the number itself.
  for (qint64 low = number, high = number; low < end; low *= 10, high = high * 10 + 9)
    if (std::min<qint64>(high, end - 1) >= from) return static_cast<int>(std::max<qint64>(low, from));
  // Reached when every range ends before the starting row. With end 200 and from 50, typed 3
  // passes 3 and 30 to 39 and wraps to 3 here, while typed 1 passes 1 and 10 to 19 and stops in
  // the loop at 100.
  return static_cast<int>(number);
}
