/*
 * Assign and ClearCell work out a cell's new numbers, and Push records them as a step and applies
 * it. FDone splits the steps into done and undone; Undo and Redo move it by one and apply the
 * numbers before or after. In each case FDone moves before Apply runs, because Apply compares it
 * with the clean point.
 */
#include "CellHistory.h"

#include <utility>

#include "CommPanelButtons.h"

namespace {

// The numbers in the slots of a cell, read by value: the records are packed.
TCellHistory::TValues SlotsOf(int page, int variant, int cell) {
  static_assert(SlotCount == 2);
  const TCommPage& p = CommButtonMenu->Pages(page);
  return {p.Cells[variant][cell][0], p.Cells[variant][cell][1]};
}

}  // namespace

// Page takes 4 bytes, Variant, Cell and Slots 3, padding 1, and Before and After 4 each: 16
// together.
static_assert(sizeof(TCellHistory::TValues) == 4, "a step stays 16 bytes");

TCellHistory::TCellHistory(TAssign assign, TShowPage showPage)
    : FAssign(std::move(assign)), FShowPage(std::move(showPage)) {}

void TCellHistory::Assign(const TCellEdit& edit) {
  if (!CommButtonMenu || MenuReadOnly() || !edit.FitsIn(*CommButtonMenu)) return FAssign(edit);
  TValues after = SlotsOf(edit.Page, edit.Variant, edit.Cell);
  after[static_cast<std::size_t>(edit.Slot)] = static_cast<std::int16_t>(edit.Button);
  Push(edit.Page, edit.Variant, edit.Cell, 1u << edit.Slot, after);
}

// The mask is (1 << 2) - 1 = 3, both slots, and the empty braces give zeros. The indexes are not
// checked here, so they must name a cell of the store.
void TCellHistory::ClearCell(int page, int variant, int cell) {
  if (!CommButtonMenu || MenuReadOnly()) return;
  Push(page, variant, cell, (1u << SlotCount) - 1, {});
}

void TCellHistory::Push(int page, int variant, int cell, unsigned slotMask, const TValues& after) {
  const TStep step{page,
                   static_cast<std::uint8_t>(variant),
                   static_cast<std::uint8_t>(cell),
                   static_cast<std::uint8_t>(slotMask),
                   SlotsOf(page, variant, cell),
                   after};
  // With five steps of which two are undone, FDone is 3: the last two go, and a clean point at 4
  // or 5 can no longer be reached.
  FSteps.resize(FDone);
  if (FClean && *FClean > FDone) FClean.reset();  // the undone steps that led there are gone
  FSteps.push_back(step);
  ++FDone;
  Apply(step, step.After);
}

void TCellHistory::Undo() {
  if (!CanUndo()) return;
  const TStep& step = FSteps[--FDone];
  Apply(step, step.Before);
}

void TCellHistory::Redo() {
  if (!CanRedo()) return;
  const TStep& step = FSteps[FDone++];
  Apply(step, step.After);
}

// A clean point at another step count is kept, so undoing or redoing to it still finds it.
void TCellHistory::FollowStore() {
  if (!MenuEdited())
    FClean = FDone;
  else if (FClean == FDone)
    FClean.reset();
}

void TCellHistory::Apply(const TStep& step, const TValues& values) {
  std::exception_ptr error;
  const auto guarded = [&error](auto&& f) {
    try {
      f();
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  };
  guarded([&] { FShowPage(step.Page); });
  for (int slot = 0; slot < SlotCount; ++slot)
    if (step.Slots >> slot & 1u)
      guarded([&] { FAssign({step.Page, step.Variant, step.Cell, slot, values[static_cast<std::size_t>(slot)]}); });
  // Back where the store was last read or written: nothing is unsaved.
  if (FClean == FDone && MenuEdited()) MenuEditsUndone();
  if (error) std::rethrow_exception(error);
}
