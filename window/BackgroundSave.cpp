#include "BackgroundSave.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <atomic>
#include <optional>
#include <thread>

TBackgroundSave::TBackgroundSave(QWidget* parent, TSaveChoices& questions) : FParent(parent), FQuestions(questions) {
  FProgressDelay.setSingleShot(true);
  FProgressDelay.setInterval(ProgressDelayMs);
  QObject::connect(&FProgressDelay, &QTimer::timeout, [this] { ShowProgress(); });
}

TBackgroundSave::~TBackgroundSave() = default;

void TBackgroundSave::ShowProgress() {
  // A box of its own beside the window, which stays live: no Cancel, as a
  // save half done is no choice; a moving bar, as the save tells no share.
  FProgress = std::make_unique<QProgressDialog>(
      QStringLiteral("Saving the menu file…\nThe menu takes no edits until it is saved."), QString(), 0, 0, FParent);
  FProgress->setWindowTitle(QStringLiteral("Tavrin"));
  FProgress->setWindowModality(Qt::NonModal);
  FProgress->setMinimumDuration(0);
  FProgress->show();
}

TSaveOutcome TBackgroundSave::Run(const std::function<TSaveOutcome(TSaveChoices&)>& save) {
  std::optional<TSaveOutcome> outcome;
  std::exception_ptr failed;
  std::atomic<bool> done = false;
  FProgressDelay.start();
  std::thread saving([&] {
    try {
      outcome = save(*this);
    } catch (...) {
      failed = std::current_exception();
    }
    done.store(true);
    // Wakes the loop below, which may be waiting for an event.
    QMetaObject::invokeMethod(
        qApp, [] {}, Qt::QueuedConnection);
  });
  // Not an event loop of its own, which a termination signal would end
  // before the save has: the window's events, until the save is over.
  while (!done.load()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  saving.join();
  FProgressDelay.stop();
  FProgress.reset();
  if (failed) std::rethrow_exception(failed);
  if (FAskFailed) std::rethrow_exception(FAskFailed);
  return *outcome;
}

template <class TAnswer>
TAnswer TBackgroundSave::Ask(const std::function<TAnswer()>& ask, const std::function<TAnswer()>& fallback) {
  std::optional<TAnswer> answer;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        FProgressDelay.stop();
        FProgress.reset();
        try {
          answer = ask();
        } catch (...) {
          FAskFailed = std::current_exception();
        }
        // The save goes on after the answer: its box comes back as at its
        // start, after a moment.
        FProgressDelay.start();
      },
      Qt::BlockingQueuedConnection);
  return answer ? *answer : fallback();
}

TSaveChoices::TOnChange TBackgroundSave::MenuChangedOnDisk(const std::filesystem::path& menuFile) {
  return Ask<TOnChange>([&] { return FQuestions.MenuChangedOnDisk(menuFile); },
                        [&] { return TSaveChoices::MenuChangedOnDisk(menuFile); });
}

TSaveChoices::TOnFailure TBackgroundSave::SaveFailed(const TFailure& failure) {
  return Ask<TOnFailure>([&] { return FQuestions.SaveFailed(failure); },
                         [&] { return TSaveChoices::SaveFailed(failure); });
}
