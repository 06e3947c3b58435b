/*
 * Keeps edits as a line of steps split at FDone: those before it are done, the rest undone. A push
 * first cuts the undone tail, while Undo and Redo only move FDone and return the steps for the
 * caller to apply.
 */
#include "CellHistory.h"

static_assert(sizeof(TCellHistory::TStep) == 16, "a step stays 16 bytes");

void TCellHistory::DropUndone() {
  // The undone record edits' steps go too: the first of them is where the
  // kept ones end.
  for (std::size_t i = FDone; i < FSteps.size(); ++i)
    if (FSteps[i].Slots & RecordBit) {
      // Records are numbered in push order, so this step's Page equals the count to keep.
      FRecords.resize(static_cast<std::size_t>(FSteps[i].Page));
      break;
    }
  FSteps.resize(FDone);
  if (FClean && *FClean > FDone) FClean.reset();  // the undone steps that led there are gone
}

void TCellHistory::Push(const TStep& step) {
  DropUndone();
  FSteps.push_back(step);
  ++FDone;
}

TCellHistory::TStep TCellHistory::PushRecord(const TRecordStep& record) {
  DropUndone();
  FRecords.push_back(record);
  TStep step{};
  step.Page = static_cast<std::int32_t>(FRecords.size() - 1);
  step.Slots = RecordBit;
  FSteps.push_back(step);
  ++FDone;
  return step;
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
    // Joined sits on the later step, so Redo looks ahead where Undo tests the step just taken.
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
