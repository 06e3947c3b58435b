// A save of the menu run on a thread of its own, so that the window goes on
// painting, scrolling and showing tooltips while a large menu is written.
// The window's thread waits for it in a loop of its own, shows a progress
// box when the save takes longer than a moment, and asks the questions that
// the save puts from its thread in the window's boxes, one at a time. The
// store is only read meanwhile: the caller keeps edits out until it ends.
#pragma once

#include <QPointer>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>

#include "SaveChoices.h"

class QProgressDialog;
class QWidget;

class TBackgroundSave final : public TSaveChoices {
 public:
  // The questions go to questions; the progress box shows over parent.
  TBackgroundSave(QWidget* parent, TSaveChoices& questions);
  ~TBackgroundSave() override;

  // save(*this) on a thread of its own: its outcome once it has ended, or
  // what it threw, thrown here. A termination signal meanwhile ends no
  // save: the loop waits on for it.
  TSaveOutcome Run(const std::function<TSaveOutcome(TSaveChoices&)>& save);

  TOnChange MenuChangedOnDisk(const std::filesystem::path& menuFile) override;
  TOnFailure SaveFailed(const TFailure& failure) override;

  // How long a save goes on before its progress box shows.
  static constexpr int ProgressDelayMs = 200;

 private:
  // Runs ask on the window's thread and hands its answer to the save's; the
  // progress box is hidden while the question is open. What ask throws is
  // kept for Run, and the save gets the answer of TSaveChoices.
  template <class TAnswer>
  TAnswer Ask(const std::function<TAnswer()>& ask, const std::function<TAnswer()>& fallback);
  void ShowProgress();

  QWidget* FParent;
  TSaveChoices& FQuestions;
  QTimer FProgressDelay;
  std::unique_ptr<QProgressDialog> FProgress;
  std::exception_ptr FAskFailed;
};
