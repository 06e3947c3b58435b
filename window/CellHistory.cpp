#include "CellHistory.h"

#include <utility>

#include "CommPanelButtons.h"

namespace {

// One step: a few bytes beside what QUndoCommand keeps of its own.
class TCellStep : public QUndoCommand {
 public:
  TCellStep(TCellHistory& history, int page, int variant, int cell, unsigned slotMask,
            const TCellHistory::TValues& before, const TCellHistory::TValues& after)
      : FHistory(history),
        FPage(page),
        FVariant(static_cast<std::uint8_t>(variant)),
        FCell(static_cast<std::uint8_t>(cell)),
        FSlots(static_cast<std::uint8_t>(slotMask)),
        FBefore(before),
        FAfter(after) {}

  void undo() override { FHistory.Apply(FPage, FVariant, FCell, FSlots, FBefore); }
  void redo() override { FHistory.Apply(FPage, FVariant, FCell, FSlots, FAfter); }

 private:
  TCellHistory& FHistory;
  std::int32_t FPage;
  std::uint8_t FVariant, FCell, FSlots;
  TCellHistory::TValues FBefore, FAfter;
};

// The numbers in the slots of a cell, read by value: the records are packed.
TCellHistory::TValues SlotsOf(int page, int variant, int cell) {
  static_assert(SlotCount == 2);
  const TCommPage& p = CommButtonMenu->Pages(page);
  return {p.Cells[variant][cell][0], p.Cells[variant][cell][1]};
}

}  // namespace

TCellHistory::TCellHistory(TAssign assign, TShowPage showPage, QObject* parent)
    : QObject(parent), FAssign(std::move(assign)), FShowPage(std::move(showPage)) {}

void TCellHistory::Assign(const TCellEdit& edit) {
  if (!CommButtonMenu || MenuReadOnly() || !edit.FitsIn(*CommButtonMenu)) return FAssign(edit);
  TValues after = SlotsOf(edit.Page, edit.Variant, edit.Cell);
  after[static_cast<std::size_t>(edit.Slot)] = static_cast<std::int16_t>(edit.Button);
  Push(edit.Page, edit.Variant, edit.Cell, 1u << edit.Slot, after);
}

void TCellHistory::ClearCell(int page, int variant, int cell) {
  if (!CommButtonMenu || MenuReadOnly()) return;
  Push(page, variant, cell, (1u << SlotCount) - 1, {});
}

void TCellHistory::Push(int page, int variant, int cell, unsigned slotMask, const TValues& after) {
  const TValues before = SlotsOf(page, variant, cell);
  FStack.push(new TCellStep(*this, page, variant, cell, slotMask, before, after));  // redone at once
  RaiseError();
}

void TCellHistory::Undo() {
  FStack.undo();
  CheckClean();
  RaiseError();
}

void TCellHistory::Redo() {
  FStack.redo();
  CheckClean();
  RaiseError();
}

void TCellHistory::CheckClean() {
  if (FStack.isClean() && MenuEdited()) MenuEditsUndone();
}

void TCellHistory::FollowStore() {
  if (!MenuEdited())
    FStack.setClean();
  else if (FStack.isClean())
    FStack.resetClean();
}

void TCellHistory::Apply(int page, int variant, int cell, unsigned slotMask, const TValues& values) {
  // Every slot is put back, also after an error: the journal that fails
  // does not keep the cell from being set.
  const auto guarded = [this](auto&& f) {
    try {
      f();
    } catch (...) {
      if (!FError) FError = std::current_exception();
    }
  };
  guarded([&] { FShowPage(page); });
  for (int slot = 0; slot < SlotCount; ++slot)
    if (slotMask >> slot & 1u)
      guarded([&] { FAssign({page, variant, cell, slot, values[static_cast<std::size_t>(slot)]}); });
}

void TCellHistory::RaiseError() {
  if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
}
