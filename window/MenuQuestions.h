// The questions about the menu file that only the user can answer, asked in
// message boxes: at start, that another editor holds the file and whether to
// restore the edits that a journal kept; at a save, what to do when the file
// changed on disk or the save failed. Once a termination signal has ended
// the message loop nobody is left to answer, and the answers are those of
// TSaveChoices.
#pragma once

#include "CommPanelButtons.h"

class QWidget;

class TMenuQuestions : public TSaveChoices {
 public:
  // Boxes over parent (null after the window is gone).
  explicit TMenuQuestions(QWidget* parent = nullptr) : FParent(parent) {}

  // Overwrite, keep theirs and save mine as a copy beside it, or discard
  // mine; the copy is the default.
  TOnChange MenuChangedOnDisk(const std::filesystem::path& menuFile) override;
  // Retry (the default), "Save a copy…" in a file dialog, or Discard.
  TOnFailure SaveFailed(const TFailure& failure) override;

  // In a read-only run: which editor holds the menu file.
  void TellReadOnly() const;
  // The edits that a journal left, when there are any: restored into the
  // store (the default) or discarded; those of a menu file that changed
  // since are saved as a copy beside it, or discarded.
  void OfferRecoveredEdits() const;

 private:
  QWidget* FParent;
};
