// An icon sheet as the editor takes it: decoded from a file by the program's
// own loader and cut into icons.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "IconSheet.h"

namespace {

void Expect(bool condition) {
  if (!condition) std::abort();
}

struct TFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // fmemopen takes no empty buffer (the tests try an empty sheet file).
  if (size == 0) return 0;
  const std::unique_ptr<std::FILE, TFileCloser> file(fmemopen(const_cast<std::uint8_t*>(data), size, "rb"));
  Expect(file != nullptr);
  TIconSheet sheet;
  try {
    sheet = ReadIconSheet(file.get(), "buttons.png");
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
