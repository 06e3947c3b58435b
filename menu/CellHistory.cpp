#include "CellHistory.h"

static_assert(sizeof(TCellHistory::TStep) == 16, "a step stays 16 bytes");

void TCellHistory::Push(const TStep& step) {
  FSteps.resize(FDone);
  if (FClean && *FClean > FDone) FClean.reset();  // the undone steps that led there are gone
  FSteps.push_back(step);
  ++FDone;
}

std::vector<TCellHistory::TStep> TCellHistory::Undo() {
  std::vector<TStep> steps;
  while (CanUndo()) {
    steps.push_back(FSteps[--FDone]);
    if (!(steps.back().Slots & Joined)) break;
  }
  return steps;
}

std::vector<TCellHistory::TStep> TCellHistory::Redo() {
  std::vector<TStep> steps;
  while (CanRedo()) {
    steps.push_back(FSteps[FDone++]);
    if (FDone == FSteps.size() || !(FSteps[FDone].Slots & Joined)) break;
  }
  return steps;
}

void TCellHistory::FollowStore(bool edited) {
  if (!edited)
    FClean = FDone;
  else if (FClean == FDone)
    FClean.reset();
}
