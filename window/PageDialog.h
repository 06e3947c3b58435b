// The box in which a page of the page list's menu is renamed and given its
// parent: the name under the same rules as a button's (Windows-1252, at
// most 50 bytes; a name refused keeps the box open with the reason under
// the field), the parent chosen from "none" and every page.
#pragma once

#include <QDialog>

#include "CommRecords.h"

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QLineEdit;

class TPageDialog : public QDialog {
  Q_OBJECT

 public:
  // The page record of the page number (1-based); pageChoices lists "none"
  // and every page (TMenuListModel::TKind::PageChoices). The field that
  // has the focus first: the name's, or the parent's.
  enum class TField { Name, Parent };
  TPageDialog(QWidget* parent, const TCommPage& page, int number, QAbstractItemModel* pageChoices, TField first);

  // The page as the box leaves it, once accepted.
  const TCommPage& Page() const { return FPage; }

  void accept() override;

 private:
  TCommPage FPage;
  QLineEdit* FName;
  QLabel* FRefusal;
  QComboBox* FParent;
};
