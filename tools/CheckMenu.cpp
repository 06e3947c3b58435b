/*
 * Walks through the pages of a menu and then its buttons, and writes a line for each value that
 * lies outside its range. CheckMenu does the walking and gives the values to a TReport, which
 * writes the lines and counts them, so the count returned matches the text written. The menu is
 * only read, and a bad value does not stop the walk.
 */
#include "CheckMenu.h"

#include <ostream>
#include <string>
#include <string_view>

#include "MenuTextFormat.h"

namespace {

class TReport {
 public:
  explicit TReport(std::ostream& out) : FOut(out) {}

  // Begins a line about a record: "page 3 Name: ", "button 5 NextPage: ".
  std::ostream& Line(std::string_view kind, int index, std::string_view field) {
    // Counted when a line begins, so whoever calls this has to finish exactly one line. Indexes
    // are from 0, but the text counts from 1.
    ++FCount;
    return FOut << kind << ' ' << index + 1 << ' ' << field << ": ";
  }

  void Length(std::string_view kind, int index, std::string_view field, const TShortString& text) {
    if (text.Length > TShortString::Capacity)
      Line(kind, index, field) << "length byte " << int{text.Length} << " is above " << TShortString::Capacity << '\n';
  }

  void PageNumber(std::string_view kind, int index, std::string_view field, int value, int pageCount) {
    // The page count itself is valid, as pages are numbered from 1 and 0 means none: with 3 pages,
    // 3 passes and 4 is reported.
    if (value > pageCount) Line(kind, index, field) << "page " << value << " is outside 0.." << pageCount << '\n';
  }

  std::size_t Count() const { return FCount; }

 private:
  std::ostream& FOut;
  std::size_t FCount = 0;
};

}  // namespace

std::size_t CheckMenu(const TCommButtonMenu& menu, const std::vector<TSheetImages>& sheets, std::ostream& out) {
  TReport report(out);
  for (int i = 0; i < menu.PageCount(); ++i) {
    const TCommPage& page = menu.Pages(i);
    report.PageNumber("page", i, "Parent", page.Parent, menu.PageCount());
    report.Length("page", i, "Name", page.Name);
    for (int variant = 0; variant < VariantCount; ++variant)
      for (int cell = 0; cell < CellCount; ++cell)
        for (int slot = 0; slot < SlotCount; ++slot) {
          const int value = page.Cells[variant][cell][slot];
          if (value < 0 || value > menu.ButtonCount())
            report.Line(
                "page", i,
                std::string(VariantNames[variant]) + " cell " + std::to_string(cell) + " slot " + std::to_string(slot))
                << "button " << value << " is outside 0.." << menu.ButtonCount() << '\n';
        }
  }
  for (int i = 0; i < menu.ButtonCount(); ++i) {
    const TCommButton& button = menu.Buttons(i);
    report.Length("button", i, "Name", button.Name);
    report.Length("button", i, "TechText", button.TechText);
    report.PageNumber("button", i, "NextPage", button.NextPage, menu.PageCount());
    // Gathers the sheets that are too short, so a button gets one line however many sheets fail. A
    // sheet with 10 images has indexes 0 to 9, so index 10 is past it. With no sheets given,
    // images are not checked.
    std::string missing;
    for (const TSheetImages& sheet : sheets)
      if (button.ImageIndex >= sheet.Count)
        missing += (missing.empty() ? "" : ", ") + sheet.Name + " (" + std::to_string(sheet.Count) + ")";
    if (!missing.empty())
      report.Line("button", i, "ImageIndex")
          << "image " << button.ImageIndex << " is past the images of " << missing << '\n';
  }
  return report.Count();
}
