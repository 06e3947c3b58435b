// Composing the 123x123 preview of a menu page for one variant: the parent
// page's icons at half alpha, then the page's own icons over them. Pixels
// are copied, colour and alpha together; nothing is blended here.
#pragma once

#include <cstdint>

#include "CommPanelButtons.h"
#include "IconImage.h"

constexpr int PreviewSize = GridColumns * IconSize;  // 123
// Slot 1 of a cell is drawn this many pixels right of slot 0.
constexpr int SlotOffset = 20;

// Two planes like TIconImage: blue, green, red rows and alpha rows.
struct TPreviewImage {
  std::uint8_t Color[PreviewSize][PreviewSize * 3];
  std::uint8_t Alpha[PreviewSize][PreviewSize];
};

// Makes the whole canvas transparent black.
void ClearPreview(TPreviewImage& canvas);

// dst[j] = src[j] >> 1 for j < count; a count of 0 or less writes nothing.
void HalveAlpha(std::uint8_t* dst, const std::uint8_t* src, int count);

// Replaces the canvas pixels under the icon placed at x, y (its top-left
// corner), colour and alpha alike, with the alpha halved when asked. The
// parts of the icon outside the canvas are cut off.
void BlitIcon(const TIconImage& icon, TPreviewImage& canvas, int x, int y, bool halve);

// Draws the cells of one variant of a page, cell 0 to 8, slot 0 before slot
// 1, each button's icon taken from the list by its ImageIndex. References a
// damaged menu can break draw nothing: a cell value of 0 or less or above
// the button count, an image index the list does not hold, a variant
// outside 0..3.
void DrawPageCells(TPreviewImage& canvas, const TCommButtonMenu& menu, const TCommPage& page, int variant, bool halve,
                   const TPngImageList& list);

// The image list a variant draws from: American for 1, Arabian for 2,
// Russian for 0 (Nature) and 3. Other variants throw std::out_of_range.
const TPngImageList& VariantImageList(int variant, const TPngImageList& amer, const TPngImageList& arab,
                                      const TPngImageList& rus);

// The whole preview: cleared, then the parent page (when Parent is a page
// number of the menu) with halved alpha, then the page itself.
void ComposePreview(TPreviewImage& canvas, const TCommButtonMenu& menu, const TCommPage& page, int variant,
                    const TPngImageList& list);
