// The questions about the menu file that only the user can answer, asked in
// message boxes: at start, that another editor holds the file, that no
// lock keeps a second editor out, and whether to restore the edits that a
// journal kept; at a save, what to do when the file changed on disk or the
// save failed. Once a termination signal has ended the message loop nobody
// is left to answer, and the answers are those of TSaveChoices.
#pragma once

#include "CommPanelButtons.h"

class QWidget;

class TMenuQuestions : public TSaveChoices {
 public:
  // Which save asks: the user's save now (Ctrl+S), after which the editor
  // goes on, or the save at the end of the session.
  enum class TSave { Now, AtEnd };

  // Boxes over parent (null after the window is gone).
  explicit TMenuQuestions(QWidget* parent = nullptr, TSave save = TSave::AtEnd) : FParent(parent), FSave(save) {}

  // Overwrite, keep theirs and save mine as a copy beside it, or discard
  // mine; the copy is the default.
  TOnChange MenuChangedOnDisk(const std::filesystem::path& menuFile) override;
  // A save now: Retry (the default), "Save a copy…" in a file dialog, or
  // Cancel, which keeps the edits unsaved. At the end: a run without edits
  // is told once and ends; with edits, Retry (the default), "Save a copy…"
  // or Discard, and a box closed without an answer keeps the run's menu in
  // a recovery file, as where nobody can be asked.
  TOnFailure SaveFailed(const TFailure& failure) override;

  // In a read-only run: which editor holds the menu file.
  void TellReadOnly() const;
  // Where no lock could be had: nothing keeps a second editor out.
  void TellUnguarded() const;
  // The edits that a journal left, when there are any: restored into the
  // store (the default) or discarded; those of a menu file that changed
  // since are saved as a copy beside it, or discarded.
  void OfferRecoveredEdits() const;
  // Where a save put the run's menu instead of the menu file, if anywhere.
  void TellWhereSaved(const TSaveOutcome& outcome) const;

 private:
  QWidget* FParent;
  TSave FSave;
};
