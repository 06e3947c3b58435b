// The undo history of the cell assignments: one step per assignment (a whole
// cell emptied at once is one step), holding the numbers of its slots before
// and after and nothing else, 16 bytes, so that the whole run's history can
// be kept. (Qt's QUndoStack takes over 150 bytes a step, one command object
// and its private part each.) A step undone or redone shows the page it
// changes, then puts its numbers back through the assignment it is given
// (the window's, which the journal records).
//
// The clean point follows the store's unsaved edits (MenuEdited): it is where
// the store holds what the menu file held when last read or written. Undoing
// or redoing back to it tells the store that nothing is unsaved any more
// (MenuEditsUndone).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <optional>

#include "CommRecords.h"
#include "MenuJournal.h"

class TCellHistory {
 public:
  using TAssign = std::function<void(const TCellEdit& edit)>;
  using TShowPage = std::function<void(int page)>;
  using TValues = std::array<std::int16_t, SlotCount>;

  TCellHistory(TAssign assign, TShowPage showPage);

  // A button number put into a slot, as a mouse release or a drop does. An
  // assignment that cannot change the store (a read-only run, an edit
  // outside the store) makes no step: it is passed on as it is, and says
  // why itself. A new step drops the steps that were undone.
  void Assign(const TCellEdit& edit);
  // Both slots of a cell emptied. Nothing in a read-only run.
  void ClearCell(int page, int variant, int cell);

  bool CanUndo() const { return FDone > 0; }
  bool CanRedo() const { return FDone < FSteps.size(); }
  // Nothing, where there is no step to undo or redo.
  void Undo();
  void Redo();
  // After a save, or the offer of a journal's edits at start: the clean
  // point is here where the store holds no unsaved edits, and nowhere until
  // the next save where it holds some that no step knows (edits restored at
  // start). A failed save leaves both as they were.
  void FollowStore();

 private:
  struct TStep {
    std::int32_t Page;
    std::uint8_t Variant, Cell, Slots;  // Slots: bit s for slot s
    TValues Before, After;
  };

  void Push(int page, int variant, int cell, unsigned slotMask, const TValues& after);
  // The slots of the step's cell get the values; every slot is set also
  // after an error, the first of which is raised at the end.
  void Apply(const TStep& step, const TValues& values);

  TAssign FAssign;
  TShowPage FShowPage;
  std::deque<TStep> FSteps;           // grows by blocks, never copied whole
  std::size_t FDone = 0;              // the steps done; those after it are undone
  std::optional<std::size_t> FClean;  // the clean point, if any step count reaches it
};
