#include "PagePreview.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

void ClearPreview(TPreviewImage& canvas) { std::memset(&canvas, 0, sizeof canvas); }

void HalveAlpha(std::uint8_t* dst, const std::uint8_t* src, int count) {
  // Eight samples at a time: shift the word, then drop the bit that each
  // byte took over from its neighbour.
  int j = 0;
  for (; j + 8 <= count; j += 8) {
    std::uint64_t word;
    std::memcpy(&word, src + j, 8);
    word = word >> 1 & 0x7F7F7F7F7F7F7F7F;
    std::memcpy(dst + j, &word, 8);
  }
  for (; j < count; ++j) dst[j] = static_cast<std::uint8_t>(src[j] >> 1);
}

void BlitIcon(const TIconImage& icon, TPreviewImage& canvas, int x, int y, bool halve) {
  const int first = std::max(0, -x);
  const int n = std::min(IconSize, PreviewSize - x) - first;
  if (n < 1) return;
  const int top = std::max(0, -y), bottom = std::min(IconSize, PreviewSize - y);
  // The row copies, with the width fixed at compile time for whole rows,
  // the common case.
  auto copyRows = [&](auto width) {
    for (int k = top; k < bottom; ++k) {
      std::memcpy(&canvas.Color[y + k][3 * (x + first)], &icon.Color[k][3 * first],
                  3 * static_cast<std::size_t>(width));
      if (halve)
        HalveAlpha(&canvas.Alpha[y + k][x + first], &icon.Alpha[k][first], width);
      else
        std::memcpy(&canvas.Alpha[y + k][x + first], &icon.Alpha[k][first], static_cast<std::size_t>(width));
    }
  };
  if (n == IconSize)
    copyRows(std::integral_constant<int, IconSize>());
  else
    copyRows(n);
}

namespace {

// The icon that a slot of a page shows, or none when the slot is empty or
// its button or image does not exist.
const TIconImage* SlotIcon(const TCommButtonMenu& menu, const TCommPage& page, int variant, int cell, int slot,
                           const TPngImageList& list) {
  const int button = page.Cells[variant][cell][slot];
  if (button <= 0 || button > menu.ButtonCount()) return nullptr;
  const int image = menu.Buttons(button - 1).ImageIndex;
  return list.Has(image) ? &list.Image(image) : nullptr;
}

// Draws the cells of a page, leaving out the slots where the page cover,
// drawn next, shows an icon: that icon replaces every pixel of the slot's.
void DrawCells(TPreviewImage& canvas, const TCommButtonMenu& menu, const TCommPage& page, int variant, bool halve,
               const TPngImageList& list, const TCommPage* cover) {
  if (variant < 0 || variant >= VariantCount) return;
  for (int cell = 0; cell < CellCount; ++cell)
    for (int slot = 0; slot < SlotCount; ++slot) {
      const TIconImage* icon = SlotIcon(menu, page, variant, cell, slot, list);
      if (icon && !(cover && SlotIcon(menu, *cover, variant, cell, slot, list)))
        BlitIcon(*icon, canvas, cell % GridColumns * IconSize + slot * SlotOffset, cell / GridColumns * IconSize,
                 halve);
    }
}

}  // namespace

void DrawPageCells(TPreviewImage& canvas, const TCommButtonMenu& menu, const TCommPage& page, int variant, bool halve,
                   const TPngImageList& list) {
  DrawCells(canvas, menu, page, variant, halve, list, nullptr);
}

const TPngImageList& VariantImageList(int variant, const TPngImageList& amer, const TPngImageList& arab,
                                      const TPngImageList& rus) {
  switch (variant) {
    case VariantIndex(TVariant::Nature):
    case VariantIndex(TVariant::Russian): return rus;
    case VariantIndex(TVariant::American): return amer;
    case VariantIndex(TVariant::Arabian): return arab;
  }
  throw std::out_of_range("VariantImageList: no variant " + std::to_string(variant));
}

void ComposePreview(TPreviewImage& canvas, const TCommButtonMenu& menu, const TCommPage& page, int variant,
                    const TPngImageList& list) {
  ClearPreview(canvas);
  if (page.Parent >= 1 && page.Parent <= menu.PageCount())
    DrawCells(canvas, menu, menu.Pages(page.Parent - 1), variant, true, list, &page);
  DrawPageCells(canvas, menu, page, variant, false, list);
}
