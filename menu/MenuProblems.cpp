/*
 * Checks a menu's page and button records for values out of range or in conflict, and keeps what
 * it finds in two maps keyed by record, one for pages and one for buttons. Start takes the menu's
 * counts, which the checks use as their bounds, so it must run before a record is checked. Replace
 * then swaps one record's problems and keeps the maps, the total and the tree of counts per record
 * in step. Lookups by row rest on that tree, which has the pages first and the buttons after them,
 * the same order in which All walks the maps.
 */
#include "MenuProblems.h"

#include <cstdint>
#include <cstring>
#include <ostream>

namespace {

using TKind = TMenuProblem::TKind;

constexpr int SlotsPerVariant = CellCount * SlotCount;

}  // namespace

std::vector<TMenuProblem> TMenuProblems::PageProblems(const TCommButtonMenu& menu, int page) const {
  const TCommPage& record = menu.Pages(page);
  std::vector<TMenuProblem> problems;
  // Equal to the count is still in range: references number the pages from 1, and 0 passes too.
  if (record.Parent > FPageCount) problems.push_back({TKind::Parent, page, record.Parent});
  if (record.Name.Length > TShortString::Capacity) problems.push_back({TKind::PageName, page, record.Name.Length});
  for (int variant = 0; variant < VariantCount; ++variant) {
    std::int16_t slots[SlotsPerVariant];
    // Copied out because the records are packed, so a field in one need not be aligned for direct
    // access.
    std::memcpy(slots, record.Cells[variant], sizeof slots);
    // The buttons met so far in the variant, each with its first slot.
    std::int16_t met[SlotsPerVariant];
    int metAt[SlotsPerVariant], metCount = 0;
    for (int i = 0; i < SlotsPerVariant; ++i) {
      const std::int16_t value = slots[i];
      if (value == 0) continue;
      const int cell = i / SlotCount, slot = i % SlotCount;
      // Skipping the rest keeps a bad number from indexing Buttons below. It is also never
      // remembered as met, so the same bad number in two slots gives two CellButton problems and
      // no PlacedTwice.
      if (value < 0 || value > FButtonCount) {
        problems.push_back({TKind::CellButton, page, value, variant, cell, slot});
        continue;
      }
      // The second slot is for the right half of a cell: a button that
      // takes a whole cell there overlaps the one in the first slot.
      if (slot == 1 && menu.Buttons(value - 1).Half == 0)
        problems.push_back({TKind::WholeCell, page, value, variant, cell, slot});
      // With two slots to a cell, a button met at i = 3 and again at i = 10 is reported at cell 5
      // slot 0, first in cell 1 slot 1. A third placement also points back to the first.
      int k = 0;
      while (k < metCount && met[k] != value) ++k;
      if (k < metCount) {
        problems.push_back(
            {TKind::PlacedTwice, page, value, variant, cell, slot, metAt[k] / SlotCount, metAt[k] % SlotCount});
      } else {
        met[metCount] = value;
        metAt[metCount++] = i;
      }
    }
  }
  return problems;
}

std::vector<TMenuProblem> TMenuProblems::ButtonProblems(const TCommButtonMenu& menu, int button) const {
  const TCommButton& record = menu.Buttons(button);
  std::vector<TMenuProblem> problems;
  if (record.Name.Length > TShortString::Capacity) problems.push_back({TKind::ButtonName, button, record.Name.Length});
  if (record.TechText.Length > TShortString::Capacity)
    problems.push_back({TKind::TechText, button, record.TechText.Length});
  if (record.NextPage > FPageCount) problems.push_back({TKind::NextPage, button, record.NextPage});
  for (const TSheetImages& sheet : FSheets)
    if (record.ImageIndex >= sheet.Count) {
      // One problem per button, however many sheets are too short; Write goes through the sheets
      // again to name them.
      problems.push_back({TKind::ImageIndex, button, record.ImageIndex});
      break;
    }
  return problems;
}

// Going from 3 problems to 1 with a total of 10 leaves a total of 8 and adds -2 at the record's
// position. The old entry is erased first because emplace_hint would not overwrite it, and an
// empty list is not stored.
void TMenuProblems::Replace(TProblemMap& map, int record, std::size_t position, std::vector<TMenuProblem> problems) {
  const auto old = map.find(record);
  const std::size_t before = old == map.end() ? 0 : old->second.size();
  if (old != map.end()) map.erase(old);
  FCount = FCount - before + problems.size();
  // The tree holds counts, not problems, so a list of the same length leaves it as it is even when
  // its contents differ.
  if (problems.size() != before)
    FRows.Add(position, static_cast<std::ptrdiff_t>(problems.size()) - static_cast<std::ptrdiff_t>(before));
  // CheckAll adds the records in order: each goes at the end.
  if (!problems.empty()) map.emplace_hint(map.end(), record, std::move(problems));
}

std::size_t TMenuProblems::CountOf(const TProblemMap& map, int record) {
  const auto found = map.find(record);
  return found == map.end() ? 0 : found->second.size();
}

void TMenuProblems::Start(const TCommButtonMenu& menu) {
  FPageCount = menu.PageCount();
  FButtonCount = menu.ButtonCount();
  FPages.clear();
  FButtons.clear();
  FCount = 0;
  FRows.Reset(static_cast<std::size_t>(FPageCount) + static_cast<std::size_t>(FButtonCount));
}

void TMenuProblems::CheckAll(const TCommButtonMenu& menu) {
  Start(menu);
  for (int p = 0; p < FPageCount; ++p) Replace(FPages, p, static_cast<std::size_t>(p), PageProblems(menu, p));
  for (int b = 0; b < FButtonCount; ++b) Replace(FButtons, b, ButtonPosition(b), ButtonProblems(menu, b));
}

// Other counts move the bounds of the references and, when pages come or go, the position of every
// button, so a check of one record would not be enough.
void TMenuProblems::CheckPage(const TCommButtonMenu& menu, int page) {
  if (SameCounts(menu))
    Replace(FPages, page, static_cast<std::size_t>(page), PageProblems(menu, page));
  else
    CheckAll(menu);
}

void TMenuProblems::CheckButton(const TCommButtonMenu& menu, int button) {
  if (SameCounts(menu))
    Replace(FButtons, button, ButtonPosition(button), ButtonProblems(menu, button));
  else
    CheckAll(menu);
}

const TMenuProblem& TMenuProblems::At(std::size_t index) const {
  // Position is the record's place in the tree and Offset the problem's place within that record.
  // With 3 pages, position 5 is button 2.
  const TCountTree::TFound found = FRows.Find(index);
  const auto page = static_cast<std::size_t>(FPageCount);
  if (found.Position < page) return FPages.at(static_cast<int>(found.Position))[found.Offset];
  return FButtons.at(static_cast<int>(found.Position - page))[found.Offset];
}

TMenuProblems::TRows TMenuProblems::PageRows(int page) const {
  return {FRows.Before(static_cast<std::size_t>(page)), CountOf(FPages, page)};
}

// The rows before a button include the problems of all the pages.
TMenuProblems::TRows TMenuProblems::ButtonRows(int button) const {
  return {FRows.Before(ButtonPosition(button)), CountOf(FButtons, button)};
}

std::vector<TMenuProblem> TMenuProblems::All() const {
  std::vector<TMenuProblem> all;
  all.reserve(FCount);
  for (const TProblemMap* map : {&FPages, &FButtons})
    for (const auto& [record, problems] : *map) all.insert(all.end(), problems.begin(), problems.end());
  return all;
}

void TMenuProblems::Write(std::ostream& out) const {
  for (const TMenuProblem& problem : All()) Write(out, problem);
}

// The ranges and sheets come from the current state, not from the problem, so a problem must be
// written before a check with other counts replaces them.
void TMenuProblems::Write(std::ostream& out, const TMenuProblem& problem) const {
  // Records are stored from 0 but named from 1, as the references in the menu number them.
  const int n = problem.Record + 1;
  const TCellPlace place{problem.Record, problem.Variant, problem.Cell, problem.Slot};
  const auto length = [&](const char* record, const char* field) {
    out << record << ' ' << n << ' ' << field << ": length byte " << problem.Value << " is above "
        << TShortString::Capacity << '\n';
  };
  switch (problem.Kind) {
    case TKind::Parent:
      out << "page " << n << " Parent: page " << problem.Value << " is outside 0.." << FPageCount << '\n';
      break;
    case TKind::PageName: length("page", "Name"); break;
    case TKind::CellButton:
      out << place << ": button " << problem.Value << " is outside 0.." << FButtonCount << '\n';
      break;
    case TKind::PlacedTwice:
      out << place << ": button " << problem.Value << " is also in cell " << problem.FirstCell << " slot "
          << problem.FirstSlot << '\n';
      break;
    case TKind::WholeCell: out << place << ": button " << problem.Value << " takes a whole cell (Half 0)\n"; break;
    case TKind::ButtonName: length("button", "Name"); break;
    case TKind::TechText: length("button", "TechText"); break;
    case TKind::NextPage:
      out << "button " << n << " NextPage: page " << problem.Value << " is outside 0.." << FPageCount << '\n';
      break;
    case TKind::ImageIndex: {
      out << "button " << n << " ImageIndex: image " << problem.Value << " is past the images of ";
      const char* separator = "";
      // Names just the sheets that are too short: image 45 with sheets of 40 and 60 images lists
      // the first alone.
      for (const TSheetImages& sheet : FSheets)
        if (problem.Value >= sheet.Count) {
          out << separator << sheet.Name << " (" << sheet.Count << ')';
          separator = ", ";
        }
      out << '\n';
      break;
    }
  }
}
