// The undo history of the cell assignments, on Qt's undo stack: one step per
// assignment (a whole cell emptied at once is one step), holding the numbers
// of its slots before and after and no text, so that the whole run's history
// can be kept at little cost. A step undone or redone shows the page it
// changes, then puts its numbers back through the assignment it is given
// (the window's, which the journal records).
//
// The stack's clean state follows the store's unsaved edits (MenuEdited):
// clean where the store holds what the menu file held when last read or
// written. Undoing or redoing back to that state tells the store that
// nothing is unsaved any more (MenuEditsUndone).
#pragma once

#include <QObject>
#include <QUndoStack>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>

#include "CommRecords.h"
#include "MenuJournal.h"

class TCellHistory : public QObject {
  Q_OBJECT

 public:
  using TAssign = std::function<void(const TCellEdit& edit)>;
  using TShowPage = std::function<void(int page)>;
  using TValues = std::array<std::int16_t, SlotCount>;

  TCellHistory(TAssign assign, TShowPage showPage, QObject* parent);

  // A button number put into a slot, as a mouse release or a drop does. An
  // assignment that cannot change the store (a read-only run, an edit
  // outside the store) makes no step: it is passed on as it is, and says
  // why itself.
  void Assign(const TCellEdit& edit);
  // Both slots of a cell emptied. Nothing in a read-only run.
  void ClearCell(int page, int variant, int cell);

  void Undo();
  void Redo();
  // After a save, or the offer of a journal's edits at start: clean where
  // the store holds no unsaved edits, never clean until the next save where
  // it holds some the stack does not know (edits restored at start). A
  // failed save leaves both as they were.
  void FollowStore();

  const QUndoStack& Stack() const { return FStack; }

  // What a step does, undone (values: the numbers before) or redone (after):
  // the slots in slotMask (bit s for slot s) of the cell get their values.
  // An error of the assignment is raised once the stack's own work is done.
  void Apply(int page, int variant, int cell, unsigned slotMask, const TValues& values);

 private:
  void Push(int page, int variant, int cell, unsigned slotMask, const TValues& after);
  // Raises the first error that the last step's assignments met.
  void RaiseError();
  // Once back where the store was last read or written.
  void CheckClean();

  TAssign FAssign;
  TShowPage FShowPage;
  QUndoStack FStack;
  std::exception_ptr FError;
};
