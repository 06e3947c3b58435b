// The undo history of the cell assignments: one step per assignment (a whole
// cell emptied at once is one step; several cells set at once are steps
// joined into one that undo and redo take together), holding the numbers of its slots before
// and after and nothing else, 16 bytes, so that the whole run's history can
// be kept. (Qt's QUndoStack takes over 150 bytes a step, one command object
// and its private part each.) The rare record edits keep their two edits,
// the one that undoes and the one that redoes, aside; their step only
// points there. The session applies the steps; the history
// only keeps them, and its clean point: the step count at which the store
// holds what the menu file held when it was last read or written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "CommRecords.h"
#include "RecordEdit.h"

class TCellHistory {
 public:
  using TValues = std::array<std::int16_t, SlotCount>;
  struct TStep {
    std::int32_t Page;
    std::uint8_t Variant, Cell, Slots;  // Slots: bit s for slot s, and Joined
    TValues Before, After;
  };
  // The bit of Slots that makes a step part of the one before it.
  static constexpr std::uint8_t Joined = 0x80;
  // The bit of Slots that makes a step a record edit's, whose Page is the
  // position of its TRecordStep.
  static constexpr std::uint8_t RecordBit = 0x40;
  struct TRecordStep {
    TRecordEdit Undo, Redo;
  };

  // A new step, done: the steps that were undone go, and with them a clean
  // point that lay among them. A step pushed with Joined set is undone and
  // redone with the one before it.
  void Push(const TStep& step);
  // A record edit's step, done, never joined; it is returned.
  TStep PushRecord(const TRecordStep& record);
  // The edits of a record edit's step.
  const TRecordStep& RecordOf(const TStep& step) const { return FRecords[static_cast<std::size_t>(step.Page)]; }
  bool CanUndo() const { return FDone > 0; }
  bool CanRedo() const { return FDone < FSteps.size(); }
  // The steps to undo or redo, with those joined to them, in the order to
  // apply them (an undo's last done first), counted as undone or redone;
  // none when there is nothing to undo or redo.
  std::vector<TStep> Undo();
  std::vector<TStep> Redo();

  // Whether the steps done lead back to the clean point.
  bool AtCleanPoint() const { return FClean == FDone; }
  // After a save, or the offer of a journal's edits at start: the clean
  // point is here when the store holds no unsaved edits, and nowhere until
  // the next save when it holds some that no step knows (edits restored at
  // start). A failed save leaves both as they were.
  void FollowStore(bool edited);

 private:
  // The undone steps go, and with them a clean point that lay among them.
  void DropUndone();

  std::deque<TStep> FSteps;           // grows by blocks, never copied whole
  std::vector<TRecordStep> FRecords;  // of the record edits' steps, in order
  std::size_t FDone = 0;              // the steps done; those after it are undone
  std::optional<std::size_t> FClean;  // the clean point, if any step count reaches it
};
