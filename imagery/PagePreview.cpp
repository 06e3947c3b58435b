#include "PagePreview.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

void ClearPreview(TPreviewImage& canvas) { std::memset(&canvas, 0, sizeof canvas); }

void HalveAlpha(std::uint8_t* dst, const std::uint8_t* src, int count) {
  for (int j = 0; j < count; ++j) dst[j] = static_cast<std::uint8_t>(src[j] >> 1);
}

void BlitIcon(const TIconImage& icon, TPreviewImage& canvas, int x, int y, bool halve) {
  const int first = std::max(0, -x);
  const int n = std::min(IconSize, PreviewSize - x) - first;
  if (n < 1) return;
  for (int k = std::max(0, -y); k < std::min(IconSize, PreviewSize - y); ++k) {
    const int t = y + k;
    std::memcpy(&canvas.Color[t][3 * (x + first)], &icon.Color[k][3 * first], 3 * static_cast<std::size_t>(n));
    if (halve)
      HalveAlpha(&canvas.Alpha[t][x + first], &icon.Alpha[k][first], n);
    else
      std::memcpy(&canvas.Alpha[t][x + first], &icon.Alpha[k][first], static_cast<std::size_t>(n));
  }
}

void DrawPageCells(TPreviewImage& canvas, const TCommButtonMenu& menu, const TCommPage& page,
                   int variant, bool halve, const TPngImageList& list) {
  if (variant < 0 || variant >= VariantCount) return;
  for (int cell = 0; cell < CellCount; ++cell) {
    for (int slot = 0; slot < SlotCount; ++slot) {
      const int button = page.Cells[variant][cell][slot];
      if (button <= 0 || button > menu.ButtonCount()) continue;
      const int image = menu.Buttons(button - 1).ImageIndex;
      if (!list.Has(image)) continue;
      BlitIcon(list.Image(image), canvas, cell % 3 * IconSize + slot * SlotOffset, cell / 3 * IconSize, halve);
    }
  }
}

const TPngImageList& ListForVariant(int variant, const TPngImageList& amer,
                                    const TPngImageList& arab, const TPngImageList& rus) {
  switch (variant) {
    case 0:
    case 3:
      return rus;
    case 1:
      return amer;
    case 2:
      return arab;
  }
  throw std::out_of_range("ListForVariant: no variant " + std::to_string(variant));
}

void ComposePreview(TPreviewImage& canvas, const TCommButtonMenu& menu, const TCommPage& page,
                    int variant, const TPngImageList& list) {
  ClearPreview(canvas);
  if (page.Parent >= 1 && page.Parent <= menu.PageCount())
    DrawPageCells(canvas, menu, menu.Pages(page.Parent - 1), variant, true, list);
  DrawPageCells(canvas, menu, page, variant, false, list);
}
