/*
 * Edits a private copy of one page record: the constructor fills the fields from the record it is
 * given, and accept() writes them into FPage once the name converts. A cancelled or refused box
 * leaves the copy as it came; putting the result into the menu is left to whoever reads Page().
 */
#include "PageDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include "AnsiText.h"

TPageDialog::TPageDialog(QWidget* parent, const TCommPage& page, int number, QAbstractItemModel* pageChoices,
                         TField first)
    : QDialog(parent),
      FPage(page),
      FName(new QLineEdit(this)),
      FRefusal(new QLabel(this)),
      FParent(new QComboBox(this)) {
  setWindowTitle(QStringLiteral("Page %1 %2").arg(QString::number(number), AnsiToQString(page.Name.Text())));
  FName->setText(AnsiToQString(page.Name.Text()));
  FRefusal->hide();
  QPalette refusal = FRefusal->palette();
  refusal.setColor(QPalette::WindowText, Qt::darkRed);
  FRefusal->setPalette(refusal);
  // A million pages are listed without measuring each.
  FParent->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  FParent->setMinimumContentsLength(30);
  if (auto* list = qobject_cast<QListView*>(FParent->view())) list->setUniformItemSizes(true);
  FParent->setModel(pageChoices);
  // The row number is the Parent value itself, so the model must be set first. With three pages
  // the rows are 0 to 3: a Parent of 9 selects nothing (-1), and accept() then leaves that value
  // alone.
  FParent->setCurrentIndex(page.Parent < FParent->count() ? page.Parent : -1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TPageDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TPageDialog::reject);
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("&Name"), FName);
  form->addRow(QString(), FRefusal);
  form->addRow(QStringLiteral("&Parent"), FParent);
  form->addRow(buttons);
  (first == TField::Name ? static_cast<QWidget*>(FName) : FParent)->setFocus();
  // textEdited fires for the user's typing only, so a shown refusal goes at the next edit.
  connect(FName, &QLineEdit::textEdited, FRefusal, &QLabel::hide);
}

void TPageDialog::accept() {
  const TAnsiName name = AnsiName(FName->text());
  if (!name.Refusal.isEmpty()) {
    FRefusal->setText(QStringLiteral("Not renamed: ") + name.Refusal);
    FRefusal->show();
    return;
  }
  FPage.Name.Assign(name.Bytes);
  if (FParent->currentIndex() >= 0) FPage.Parent = static_cast<std::uint16_t>(FParent->currentIndex());
  QDialog::accept();
}
