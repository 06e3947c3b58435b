// The find bar of the "Pages" tab, hidden until asked for: a text typed in
// it finds pages and buttons by name or number (TMenuFind), the search
// running in slices of the event loop's time, and what it found is said
// beside the text. Enter and Shift+Enter step through the hits, Escape
// closes the bar. The window chooses each hit the bar reports.
#pragma once

#include <QTimer>
#include <QWidget>

#include "MenuFind.h"

class QLabel;
class QLineEdit;

class TFindBar : public QWidget {
  Q_OBJECT

 public:
  explicit TFindBar(QWidget* parent);

  // The store searched, from the next text on; null for none, which ends
  // the search and empties the text.
  void SetMenu(const TCommButtonMenu* store);

  // The text taken into the keyboard's focus, all of it selected, so that
  // typing replaces it.
  void FocusText();
  // Steps to the next hit or the previous one.
  void Step(bool forward);
  // The search of the text made again, after a name changed or records
  // were added or taken away: the window is told of a hit when it is
  // another than the one chosen before.
  void Refresh();

  QLineEdit* Text() const { return FText; }
  QLabel* Status() const { return FStatus; }

 signals:
  // A hit chosen: the text typed, a step or the search going on chose it.
  void HitChosen(TMenuFind::THit hit);
  // Escape asked to close the bar.
  void CloseAsked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Search();
  // One slice of the search, and what it changed reported: a hit chosen
  // other than the one before.
  void ScanSlice(std::optional<TMenuFind::THit> before);
  // The status shown, and the hit chosen when it is another than before,
  // or after a step.
  void Report(std::optional<TMenuFind::THit> before, bool stepped);

  QLineEdit* FText;
  QLabel* FStatus;
  const TCommButtonMenu* FStore = nullptr;
  TMenuFind FFind;
  QTimer FSlices;  // runs a slice whenever the event loop is idle
};
