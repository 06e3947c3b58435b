/*
 * Stacks two labels over a list and turns the list's clicks and activations into one signal that
 * carries the row. The model comes from outside and supplies the lines, while the headings are set
 * separately. Opening and closing pass the keyboard's focus between the panel and the widget that
 * had it before.
 */
#include "SidePanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "UniformListView.h"

TSidePanel::TSidePanel(QAbstractItemModel* model, QWidget* parent)
    : QWidget(parent), FHeading(new QLabel(this)), FStatus(new QLabel(this)), FList(new TUniformListView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  QFont bold = FHeading->font();
  bold.setBold(true);
  FHeading->setFont(bold);
  for (QLabel* label : {FHeading, FStatus}) {
    // A long question or name is cut at the panel's edge, not widening it.
    label->setMinimumWidth(1);
    // With an ignored width hint the layout does not reserve room for the whole text.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(label);
  }
  layout->addWidget(FList, 1);
  FList->setModel(model);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FList->setFrameShape(QFrame::Panel);
  FList->setFrameShadow(QFrame::Sunken);
  FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A click chooses the line under the pointer; Enter (and a double click,
  // where the style activates so) the current one.
  connect(FList, &QAbstractItemView::clicked, this, [this](const QModelIndex& line) { emit Chosen(line.row()); });
  connect(FList, &QAbstractItemView::activated, this, [this](const QModelIndex& line) { emit Chosen(line.row()); });
  hide();
}

void TSidePanel::SetHeading(const QString& text) {
  FHeading->setText(text);
  FHeading->setToolTip(text);
}

void TSidePanel::SetStatus(const QString& text) { FStatus->setText(text); }

void TSidePanel::Open() {
  // Opened again while the focus is already inside, the panel keeps the widget remembered first;
  // otherwise Close would give the focus back to the panel's own list.
  if (!isAncestorOf(QApplication::focusWidget())) FFocusBefore = QApplication::focusWidget();
  show();
  emit ShownOrHidden();
  FList->setFocus();
  if (!FList->currentIndex().isValid() && FList->model()->rowCount() > 0)
    FList->setCurrentIndex(FList->model()->index(0, 0));
}

void TSidePanel::Close() {
  // Asked before hide(), which itself takes the focus away from the widgets inside.
  const bool focused = isAncestorOf(QApplication::focusWidget());
  hide();
  emit ShownOrHidden();
  if (focused && FFocusBefore) FFocusBefore->setFocus();
}

void TSidePanel::keyPressEvent(QKeyEvent* event) {
  // Keys that the focused list leaves unhandled come up to the panel.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) return Close();
  QWidget::keyPressEvent(event);
}
