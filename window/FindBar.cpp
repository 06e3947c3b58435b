/*
 * Runs the search as the text changes, in slices, so that a large menu does not hold up the
 * window. Search and Refresh start FFind anew and scan a first slice; while records remain,
 * FSlices brings on the next. Each slice and each step ends in Report, which sets the status and
 * announces a hit. The hit current beforehand is passed along, so that one already shown is not
 * announced again by every slice.
 */
#include "FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "Application.h"

TFindBar::TFindBar(QWidget* parent) : QWidget(parent), FText(new QLineEdit(this)), FStatus(new QLabel(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("Find:"), this);
  label->setBuddy(FText);
  layout->addWidget(label);
  layout->addWidget(FText, 1);
  layout->addWidget(FStatus, 1);
  FText->setToolTip(
      QStringLiteral("A part of a page's or a button's name, any case;\nor a number: #41, page 12, button 41.\n"
                     "Enter or F3: the next hit; Shift+Enter or Shift+F3: the one before; Escape: close"));
  FText->installEventFilter(this);
  connect(FText, &QLineEdit::textChanged, this, Application()->Handler(this, &TFindBar::Search));
  // A timer of 0 ms fires once the waiting events are handled, so typing and painting get their
  // turn between slices.
  FSlices.setInterval(0);
  connect(&FSlices, &QTimer::timeout, this, [this] { Application()->Guarded([this] { ScanSlice(FFind.Current()); }); });
}

// The store is set first, since clearing a text that is not empty runs Search on it. The status is
// cleared last, as that search may write one.
void TFindBar::SetMenu(const TCommButtonMenu* store) {
  FStore = store;
  FSlices.stop();
  FFind.Clear();
  FText->clear();
  FStatus->clear();
}

void TFindBar::FocusText() {
  FText->setFocus(Qt::ShortcutFocusReason);
  FText->selectAll();
}

void TFindBar::Search() {
  FSlices.stop();
  if (!FStore) return;
  FFind.Start(*FStore, FText->text());
  // A search by number, or over a small menu, is done here and now; its
  // first hit is new, also when it is the last search's.
  ScanSlice(std::nullopt);
}

// Searches again with the same text. The current hit is read before Start begins anew, so finding
// the same one again does not emit HitChosen.
void TFindBar::Refresh() {
  if (!FStore || FText->text().isEmpty()) return;
  const std::optional<TMenuFind::THit> before = FFind.Current();
  FSlices.stop();
  FFind.Start(*FStore, FText->text());
  ScanSlice(before);
}

void TFindBar::ScanSlice(std::optional<TMenuFind::THit> before) {
  // True means that the scan is over and no further slice is needed.
  if (FFind.Scan(TMenuFind::SliceRecords))
    FSlices.stop();
  else
    FSlices.start();
  Report(before, false);
}

void TFindBar::Step(bool forward) {
  const std::optional<TMenuFind::THit> before = FFind.Current();
  FFind.Step(forward);
  Report(before, true);
}

void TFindBar::Report(std::optional<TMenuFind::THit> before, bool stepped) {
  // The status is set even without a hit; the signal needs one.
  FStatus->setText(FFind.Status());
  // A step shows its hit again when it comes round to the same one.
  if (const std::optional<TMenuFind::THit> hit = FFind.Current(); hit && (stepped || hit != before))
    emit HitChosen(*hit);
}

bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FText || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Return:
    // Enter steps forward, and Shift turns the direction round.
    case Qt::Key_Enter: Application()->Guarded([&] { Step(!(key->modifiers() & Qt::ShiftModifier)); }); return true;
    case Qt::Key_Escape: emit CloseAsked(); return true;
    default: return QWidget::eventFilter(watched, event);
  }
}
