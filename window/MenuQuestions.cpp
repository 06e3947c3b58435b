/*
 * Puts the questions of saving and start-up to the user in modal boxes and turns the button
 * clicked into an answer or a call on MenuSession. While edits are at stake in a save, a request
 * to terminate leaves the answer to TSaveChoices. That request is tested before a box and again
 * after it, because exec runs an event loop in which it can arrive. FSave tells a save wanted now
 * from the one at the end, and so decides which ways out SaveFailed offers.
 */
#include "MenuQuestions.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "Application.h"
#include "QtPath.h"

namespace {

QString Native(const std::filesystem::path& path) { return QStringOfPath(path); }

// The answer can change while a box is open, so the questions ask again after exec and do not keep
// an earlier value.
bool NobodyToAsk() { return Application()->TerminationRequested(); }

}  // namespace

TSaveChoices::TOnChange TMenuQuestions::MenuChangedOnDisk(const std::filesystem::path& menuFile) {
  if (NobodyToAsk()) return TSaveChoices::MenuChangedOnDisk(menuFile);
  QMessageBox box(
      QMessageBox::Warning, Application()->Title(),
      QStringLiteral("The menu file %1 was changed by another program while the editor ran.").arg(Native(menuFile)),
      QMessageBox::NoButton, FParent);
  box.setInformativeText(QStringLiteral("Your edits are not saved yet."));
  QPushButton* overwrite = box.addButton(QStringLiteral("Keep mine and overwrite"), QMessageBox::DestructiveRole);
  QPushButton* copy = box.addButton(QStringLiteral("Keep theirs, save mine as a copy"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(QStringLiteral("Discard mine"), QMessageBox::DestructiveRole);
  box.setDefaultButton(copy);
  // Enter and Escape both lead to the copy, the one choice that gives up neither version of the
  // menu. The final return gives the same answer.
  box.setEscapeButton(copy);
  box.exec();
  // A box closed because the run is ending carries no decision of the user's, so its button is not
  // looked at.
  if (NobodyToAsk()) return TSaveChoices::MenuChangedOnDisk(menuFile);
  if (box.clickedButton() == overwrite) return TOnChange::Overwrite;
  if (box.clickedButton() == discard) return TOnChange::DiscardMine;
  return TOnChange::SaveMineAsCopy;
}

TSaveChoices::TOnFailure TMenuQuestions::SaveFailed(const TFailure& failure) {
  const QString text = ErrorBoxText(QString::fromStdString(failure.Error));
  const QString detail = QString::fromStdString(failure.Detail);
  if (FSave == TSave::AtEnd && !failure.Edited) {
    // Nothing of the user's is lost: told once, and the run ends.
    if (!NobodyToAsk()) {
      QMessageBox box(QMessageBox::Critical, Application()->Title(), text, QMessageBox::Ok, FParent);
      box.setInformativeText(detail);
      box.exec();
    }
    return {TAction::Stop, {}};
  }
  // Goes round again when the file dialog was left without a path: the same failure is shown once
  // more, and cancelling the dialog leads back to the choices. A request to terminate ends the
  // loop, and TSaveChoices answers.
  while (!NobodyToAsk()) {
    QMessageBox box(QMessageBox::Critical, Application()->Title(), text, QMessageBox::NoButton, FParent);
    box.setInformativeText(detail.isEmpty() ? QStringLiteral("Your edits are not saved yet.")
                                            : detail + QStringLiteral("\n\nYour edits are not saved yet."));
    QPushButton* retry = box.addButton(QMessageBox::Retry);
    QPushButton* copy = box.addButton(QStringLiteral("Save a copy…"), QMessageBox::ActionRole);
    QPushButton* giveUp;
    // Giving up a save wanted now answers Stop, and closing the box means the same. At the end it
    // answers Discard, which costs the edits, so there it takes a click on the button and closing
    // the box does not count as one.
    if (FSave == TSave::Now) {
      giveUp = box.addButton(QMessageBox::Cancel);
      box.setEscapeButton(giveUp);
    } else {
      giveUp = box.addButton(QMessageBox::Discard);
      // Closed without an answer: kept as where nobody can be asked.
      QPushButton* keep = box.addButton(QStringLiteral("Keep a recovery file"), QMessageBox::RejectRole);
      // The escape button has to be one of the box's own, so it is added and then hidden. Closing
      // the box yields it as the clicked button; it matches none of the tests below and leaves the
      // loop for TSaveChoices::SaveFailed.
      keep->hide();
      box.setEscapeButton(keep);
    }
    box.setDefaultButton(retry);
    box.exec();
    if (NobodyToAsk()) break;
    if (box.clickedButton() == retry) return {TAction::Retry, {}};
    if (box.clickedButton() == giveUp) return {FSave == TSave::Now ? TAction::Stop : TAction::Discard, {}};
    if (box.clickedButton() != copy) break;
    const QString path = QFileDialog::getSaveFileName(FParent, QStringLiteral("Save a copy of the menu"),
                                                      QDir::home().filePath(QString::fromLatin1(MenuFileName)),
                                                      QStringLiteral("Menu files (*.dat);;All files (*)"));
    if (!path.isEmpty() && !NobodyToAsk()) return {TAction::SaveCopy, PathOfQString(path)};
  }
  return TSaveChoices::SaveFailed(failure);
}

void TMenuQuestions::TellReadOnly() const {
  if (!MenuSession.ReadOnly() || !CommButtonMenu) return;
  // Zero or less gives no process number to show, and the sentence then names the other editor
  // without one.
  const long holder = MenuSession.LockHolder();
  const QString who =
      holder > 0 ? QStringLiteral("another Tavrin (process %1)").arg(holder) : QStringLiteral("another Tavrin");
  QMessageBox box(QMessageBox::Information, Application()->Title(),
                  QStringLiteral("The menu file %1 is being edited by %2.").arg(Native(MenuSession.MenuFile()), who),
                  QMessageBox::Ok, FParent);
  box.setInformativeText(QStringLiteral("This window opens read-only: nothing in it can be changed or saved."));
  box.exec();
}

// Tests nothing itself, not even the lock, so it is for the caller to call it only when the menu
// file could not be locked.
void TMenuQuestions::TellUnguarded() const {
  QMessageBox box(QMessageBox::Warning, Application()->Title(),
                  QStringLiteral("The menu file %1 cannot be locked.").arg(Native(MenuSession.MenuFile())),
                  QMessageBox::Ok, FParent);
  box.setInformativeText(
      QStringLiteral("Neither its folder nor your state folder takes a lock file, so nothing keeps a second "
                     "editor from opening it meanwhile. The editor goes on, and checks the file before each "
                     "save."));
  box.exec();
}

void TMenuQuestions::TellWhereSaved(const TSaveOutcome& outcome) const {
  // An empty Copy means that there is no other path to tell of.
  if (outcome.Copy.empty() || NobodyToAsk()) return;
  QMessageBox::information(FParent, Application()->Title(),
                           QStringLiteral("The menu was saved to %1.").arg(Native(outcome.Copy)));
}

void TMenuQuestions::OfferRecoveredEdits() const {
  const std::optional<TRecoveredEdits> found = MenuSession.FindRecoveredEdits();
  if (!found) return;
  // Both kinds of change are counted as one: 2 entries in Edits and 1 in Records read as "3
  // unsaved edits".
  const qsizetype count = static_cast<qsizetype>(found->Edits.size() + found->Records.size());
  const QString edits =
      QString::number(count) + (count == 1 ? QStringLiteral(" unsaved edit") : QStringLiteral(" unsaved edits"));
  QMessageBox box(QMessageBox::Question, Application()->Title(),
                  QStringLiteral("A run of the editor that did not end in order left %1 of the menu file %2.")
                      .arg(edits, Native(MenuSession.MenuFile())),
                  QMessageBox::NoButton, FParent);
  QPushButton* keep;
  // The label chosen here and the action taken after the click hang on the same SameFile test, and
  // the two must stay in step: "Restore" goes with RestoreEdits, "Save as a copy" with
  // SaveRecoveredEditsAsCopy.
  if (found->SameFile) {
    keep = box.addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
  } else {
    box.setInformativeText(
        QStringLiteral("The menu file has changed since. The edits can be applied to it and saved as a copy "
                       "beside it, leaving the file as it is."));
    keep = box.addButton(QStringLiteral("Save as a copy"), QMessageBox::AcceptRole);
  }
  QPushButton* discard = box.addButton(QMessageBox::Discard);
  // No escape button is set and neither button has the reject role, so QMessageBox does not let
  // Escape answer: the edits are discarded only when that button is chosen, and Enter keeps them.
  box.setDefaultButton(keep);
  box.exec();
  if (NobodyToAsk()) return;  // the journal stays for the next start
  if (box.clickedButton() == discard) {
    MenuSession.DiscardRecoveredEdits(*found);
  } else if (box.clickedButton() == keep) {
    // A failure is shown, and the start-up goes on.
    Application()->Guarded([&] {
      if (found->SameFile) {
        MenuSession.RestoreEdits(*found);
        return;
      }
      // The message comes after the call, so an exception from the saving skips it and goes to
      // Guarded, and no copy is announced that was not finished.
      const std::filesystem::path copy = MenuSession.SaveRecoveredEditsAsCopy(*found);
      QMessageBox::information(FParent, Application()->Title(),
                               QStringLiteral("The edits were saved to %1.").arg(Native(copy)));
    });
  }
}
