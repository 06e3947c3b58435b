// An icon sheet as the editor takes it: decoded from a file by the program's
// own loader and cut into icons.
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "IconSheet.h"
#include "MemoryReadBuf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemoryReadBuf file(std::string_view(reinterpret_cast<const char*>(data), size));
  TIconSheet sheet;
  try {
    sheet = ReadIconSheet(file, "buttons.png");
  } catch (const EImageError&) {
    return 0;
  }
  Expect(sheet.Width >= MinSheetWidth && sheet.Height >= 0 && sheet.Bands == sheet.Height / IconSize);
  Expect(sheet.Rgba.size() == static_cast<std::size_t>(sheet.Bands) * IconSize * TIconSheet::RowBytes);
  TPngImageList list;
  for (int column = 0; column < SheetColumns; ++column)
    for (int band = 0; band < sheet.Bands; ++band) list.Add(CutIcon(sheet, column, band));
  return 0;
}
