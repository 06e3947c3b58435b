#include "CellHistory.h"

static_assert(sizeof(TCellHistory::TStep) == 16, "a step stays 16 bytes");

void TCellHistory::Push(const TStep& step) {
  FSteps.resize(FDone);
  if (FClean && *FClean > FDone) FClean.reset();  // the undone steps that led there are gone
  FSteps.push_back(step);
  ++FDone;
}

const TCellHistory::TStep* TCellHistory::Undo() { return CanUndo() ? &FSteps[--FDone] : nullptr; }

const TCellHistory::TStep* TCellHistory::Redo() { return CanRedo() ? &FSteps[FDone++] : nullptr; }

void TCellHistory::FollowStore(bool edited) {
  if (!edited)
    FClean = FDone;
  else if (FClean == FDone)
    FClean.reset();
}
