// The layout list as the editor takes it: read into the icon table through
// the program's own reader, then the default menu built on what it placed.
#include <cstdint>
#include <sstream>
#include <string_view>

#include "CommPanelButtons.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ClearButtonLayout();
  try {
    ReadButtonLayout(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const EInOutError& e) {
    Expect(e.ErrorCode == InOutInvalidNumericInput);
  }
  for (const TIconEntry& icon : IconTable)
    if (icon.State.Defined) Expect((icon.Width == 36 || icon.Width == 18) && icon.Height == 36);

  // The list above stands for the file, which BuildDefault then does not read.
  LayoutLoaded = true;
  TCommButtonMenu menu;
  menu.BuildDefault({});
  Expect(menu.PageCount() == 68 && menu.ButtonCount() == 239);
  for (int i = 0; i < menu.PageCount(); ++i)
    for (int variant = 0; variant < VariantCount; ++variant)
      for (int cell = 0; cell < CellCount; ++cell)
        for (int slot = 0; slot < SlotCount; ++slot) {
          const int button = menu.Pages(i).Cells[variant][cell][slot];
          Expect(button >= 0 && button <= menu.ButtonCount());
        }
  std::ostringstream out;
  menu.SaveToStream(out);
  Expect(out.str().size() == 41503);
  return 0;
}
