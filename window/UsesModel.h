// The lines of the uses panel: the places that hold a button, or what opens
// a page (the buttons whose NextPage it is, then the pages whose Parent it
// is), found by the menu's own queries (MenuUses.h) when asked and kept as
// they were found. A line's text is made when a view asks for it.
#pragma once

#include <QAbstractListModel>
#include <vector>

#include "MenuUses.h"
#include "PanelTarget.h"

class TUsesModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit TUsesModel(QObject* parent);

  // The places of the button number (1-based) in the store, which must
  // outlive the model or the next question.
  void AskPlaces(const TCommButtonMenu& store, int button);
  // What opens the page number (1-based).
  void AskOpeners(const TCommButtonMenu& store, int page);
  // Shows nothing, holding no store.
  void Clear();

  // The question asked, and how many answers it has, in words.
  QString Question() const;
  QString Summary() const;
  TPanelTarget Target(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  enum class TAsked { Nothing, Places, Openers };

  // The answers forgotten, without telling the views.
  void Forget();
  // The views told of a new question, whose answer `keep` stores.
  template <class TKeep>
  void Answer(TAsked asked, const TCommButtonMenu& store, int record, TKeep keep);
  QString ButtonText(int button) const;  // "button 41 Crawl"
  QString PageText(int page) const;      // "page 3 Human"

  TAsked FAsked = TAsked::Nothing;
  const TCommButtonMenu* FStore = nullptr;
  int FRecord = 0;  // the button or the page asked about, 1-based
  std::vector<TCellPlace> FPlaces;
  TPageOpeners FOpeners;
};
