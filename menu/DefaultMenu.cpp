// The default menu: one button per icon row and one page per page
// row, in table order, each page's icons placed where the layout list puts
// them, the four variants of a page equal.
#include <string>

#include "CommPanelButtons.h"

namespace {

TCommButton DefaultButton(const TIconEntry& icon) {
  TCommButton button{};  // zero-filled: the bytes after each text stay zero
  button.Name.Assign(icon.Name);
  button.Param1 = static_cast<std::int16_t>(icon.Param1);
  button.Param2 = static_cast<std::int16_t>(icon.Param2);
  button.IconId = icon.Id;
  button.NextPage = icon.NextPageId != 0 ? static_cast<std::uint16_t>(PageIndexById(icon.NextPageId)) : 0;
  button.Half = icon.Width == TIconEntry::HalfWidth ? 1 : 0;
  button.ImageIndex = static_cast<std::uint16_t>(icon.ImageIndex);
  if (icon.Tech > 0) button.TechText.Assign(std::to_string(icon.Tech));
  button.Tech = static_cast<std::int16_t>(icon.Tech);
  button.TechReq = 0;
  return button;
}

}  // namespace

void TCommButtonMenu::PlaceIcons(TCommPage& page, const TIconSet& icons) {
  for (int id = 0; id <= TIconEntry::LastId; ++id) {
    if (!icons.Contains(id)) continue;
    const std::int32_t button = IconIndexById(static_cast<std::uint8_t>(id));
    if (button == 0) continue;
    const TIconEntry& icon = IconTable[static_cast<std::size_t>(button - 1)];
    const bool rightHalf = icon.Col >= TIconEntry::RightHalfColumn;
    const std::int32_t column = rightHalf ? icon.Col - TIconEntry::RightHalfColumn : icon.Col;
    // Only positions 1..9 of the layout list give a cell of the grid; any
    // other placement is skipped.
    if (icon.Row < 0 || icon.Row > 2 || column < 0 || column > 2) continue;
    page.Cells[0][icon.Row * 3 + column][rightHalf ? 1 : 0] = static_cast<std::int16_t>(button);
  }
}

void TCommButtonMenu::BuildDefault(const std::filesystem::path& layoutFile) {
  FPages.clear();
  FPages.shrink_to_fit();
  FButtons.clear();
  FButtons.shrink_to_fit();

  LoadButtonLayout(layoutFile);

  // Zero-filled: a page's cells and the bytes after each text stay zero
  // where nothing is placed.
  FButtons.resize(IconTableSize, TCommButton{});
  FPages.resize(PageTableSize, TCommPage{});

  for (std::size_t i = 0; i < IconTableSize; ++i) FButtons[i] = DefaultButton(IconTable[i]);

  for (std::size_t j = 0; j < PageTableSize; ++j) {
    const TPageEntry& row = PageTable[j];
    TCommPage& page = FPages[j];
    page.Id = row.Id;
    page.Name.Assign(row.Name);
    page.Parent =
        row.ParentId == 0 || row.ParentId == RootPageId ? 0 : static_cast<std::uint16_t>(PageIndexById(row.ParentId));
    PlaceIcons(page, row.Icons | row.ExtraIcons);
    for (int variant = 1; variant < VariantCount; ++variant)
      for (int cell = 0; cell < CellCount; ++cell)
        for (int slot = 0; slot < SlotCount; ++slot) page.Cells[variant][cell][slot] = page.Cells[0][cell][slot];
  }
}
