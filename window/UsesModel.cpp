/*
 * Keeps the answer to one question at a time and presents it as a flat list. A question runs its
 * query, then swaps the result in within a model reset; the row count, the texts and the targets
 * are all derived from that result. The answers hold numbers only, and names are read from the
 * store when a text is made, so the store must still contain the records found.
 */
#include "UsesModel.h"

#include <sstream>

#include "AnsiText.h"
#include "CommButtonMenu.h"

TUsesModel::TUsesModel(QObject* parent) : QAbstractListModel(parent) {}

template <class TKeep>
void TUsesModel::Answer(TAsked asked, const TCommButtonMenu& store, int record, TKeep keep) {
  // The order matters: Forget empties both answers, so keep must run after it, and the views may
  // read the model again only once all fields agree.
  beginResetModel();
  Forget();
  FAsked = asked;
  FStore = &store;
  FRecord = record;
  keep();
  endResetModel();
}

void TUsesModel::AskPlaces(const TCommButtonMenu& store, int button) {
  // Found before the reset begins, so that only moving the result happens inside it.
  std::vector<TCellPlace> places = ButtonPlaces(store, button);
  Answer(TAsked::Places, store, button, [&] { FPlaces = std::move(places); });
}

void TUsesModel::AskOpeners(const TCommButtonMenu& store, int page) {
  TPageOpeners openers = PageOpeners(store, page);
  Answer(TAsked::Openers, store, page, [&] { FOpeners = std::move(openers); });
}

void TUsesModel::Clear() {
  beginResetModel();
  Forget();
  endResetModel();
}

void TUsesModel::Forget() {
  // FRecord is left as it was, since it is read only while a question is set.
  FAsked = TAsked::Nothing;
  FStore = nullptr;
  FPlaces.clear();
  FOpeners = {};
}

QString TUsesModel::ButtonText(int button) const {
  // Numbers count from 1 and the store's records from 0.
  const QString name = AnsiToQString(FStore->Buttons(button - 1).Name.Text());
  return QStringLiteral("button %1").arg(button) + (name.isEmpty() ? QString() : ' ' + name);
}

QString TUsesModel::PageText(int page) const {
  const QString name = AnsiToQString(FStore->Pages(page - 1).Name.Text());
  return QStringLiteral("page %1").arg(page) + (name.isEmpty() ? QString() : ' ' + name);
}

QString TUsesModel::Question() const {
  switch (FAsked) {
    case TAsked::Places: return QStringLiteral("Where is %1 used?").arg(ButtonText(FRecord));
    case TAsked::Openers: return QStringLiteral("What opens %1?").arg(PageText(FRecord));
    case TAsked::Nothing: break;
  }
  return {};
}

QString TUsesModel::Summary() const {
  const auto counted = [](std::size_t n, const char* one, const char* many) {
    return QString::number(n) + ' ' + QLatin1String(n == 1 ? one : many);
  };
  switch (FAsked) {
    case TAsked::Places:
      return FPlaces.empty() ? QStringLiteral("Placed nowhere") : counted(FPlaces.size(), "place", "places");
    case TAsked::Openers: {
      QStringList parts;
      // Each part appears only when it has answers, as in "1 button opens it, 2 pages have it as
      // parent".
      if (!FOpeners.Buttons.empty())
        parts.append(counted(FOpeners.Buttons.size(), "button opens it", "buttons open it"));
      if (!FOpeners.Children.empty())
        parts.append(counted(FOpeners.Children.size(), "page has it as parent", "pages have it as parent"));
      return parts.isEmpty() ? QStringLiteral("Nothing opens it") : parts.join(QStringLiteral(", "));
    }
    case TAsked::Nothing: break;
  }
  return {};
}

int TUsesModel::rowCount(const QModelIndex& parent) const {
  // The list is flat, so a line has no rows of its own.
  if (parent.isValid()) return 0;
  switch (FAsked) {
    case TAsked::Places: return static_cast<int>(FPlaces.size());
    case TAsked::Openers: return static_cast<int>(FOpeners.Buttons.size() + FOpeners.Children.size());
    case TAsked::Nothing: break;
  }
  return 0;
}

TPanelTarget TUsesModel::Target(int row) const {
  // Also covers the cleared model, whose row count is 0.
  if (row < 0 || row >= rowCount()) return {};
  const auto r = static_cast<std::size_t>(row);
  if (FAsked == TAsked::Places) return {FPlaces[r].Page, FPlaces[r].Variant, FPlaces[r].Cell};
  if (r < FOpeners.Buttons.size()) return {.Button = FOpeners.Buttons[r]};
  // Pages follow the buttons, and a target's page counts from 0. With 2 buttons found, row 3 is
  // Children[1]; if that is page 7, the target's page is 6.
  return {.Page = FOpeners.Children[r - FOpeners.Buttons.size()] - 1};
}

QVariant TUsesModel::data(const QModelIndex& index, int role) const {
  // The tooltip repeats the line's text, which helps where a narrow view cuts it.
  if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const TPanelTarget target = Target(index.row());
  if (FAsked == TAsked::Places) {
    // The place as `tavrin-menu uses` writes it, then the page's name.
    std::ostringstream place;
    place << FPlaces[static_cast<std::size_t>(index.row())];
    const QString name = AnsiToQString(FStore->Pages(target.Page).Name.Text());
    return QString::fromStdString(place.str()) + (name.isEmpty() ? QString() : QStringLiteral(" (") + name + ')');
  }
  // Target sets a button only for the lines of buttons, which tells the two kinds apart.
  if (target.Button > 0) return ButtonText(target.Button) + QStringLiteral(" opens it");
  // Back to the number counted from 1 that PageText expects.
  return PageText(target.Page + 1) + QStringLiteral(" has it as parent");
}
