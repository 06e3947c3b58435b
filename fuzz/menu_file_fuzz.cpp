// The menu file as the editor takes it: loaded, saved back, and every page
// drawn in every variant, so that no damaged count or reference is followed
// outside the store or the image lists.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <streambuf>
#include <string>

#include "CommPanelButtons.h"
#include "FuzzCheck.h"
#include "MemoryReadBuf.h"
#include "MenuBytes.h"
#include "PagePreview.h"
#include "TestSupport.h"

namespace {

// Image lists of different lengths, so that an image index can lie inside
// one list and past another.
struct TLists {
  TPngImageList Amer, Arab, Rus;
  TLists() {
    TIconImage icon;
    for (int k = 0; k < 3; ++k) {
      std::memset(&icon, 40 * k + 1, sizeof icon);
      Amer.Add(icon);
      if (k == 0) Rus.Add(icon);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TLists lists;
  std::string bytes(reinterpret_cast<const char*>(data), size);

  TCommButtonMenu menu;
  std::istringstream file(bytes);
  const std::string error = test::ErrorText([&] { menu.LoadFromStream(file); });
  const std::string saved = test::Save(menu);

  // Through a stream that cannot tell its size, as a pipe cannot, so that
  // the load takes its memory in steps: the same error, the same store.
  TCommButtonMenu piped;
  TMemoryReadBuf pipeBuf(bytes);
  std::istream pipe(&pipeBuf);
  Expect(test::ErrorText([&] { piped.LoadFromStream(pipe); }) == error);
  Expect(test::Save(piped) == saved);

  // The store holds the file's records as they lie: a complete file comes
  // back byte for byte, without what follows its last record; a damaged one
  // keeps the records that were complete.
  if (error.empty()) {
    Expect(bytes.compare(0, saved.size(), saved) == 0);
  } else {
    Expect(error == "Stream read error" || error == "Range check error");
    std::int32_t pages = 0;
    if (size >= 4) std::memcpy(&pages, data, 4);
    const std::size_t buttonsAt = 8 + 199 * static_cast<std::size_t>(pages);
    for (int i = 0; i < menu.PageCount(); ++i) Expect(std::memcmp(&menu.Pages(i), data + 8 + 199 * i, 199) == 0);
    for (int i = 0; i < menu.ButtonCount(); ++i)
      Expect(std::memcmp(&menu.Buttons(i), data + buttonsAt + 117 * std::size_t(i), 117) == 0);
  }

  // What the window shows: every name, kept to its 50 bytes whatever its
  // length byte says, and every preview.
  for (int i = 0; i < menu.PageCount(); ++i) Expect(menu.Pages(i).Name.Text().size() <= TShortString::Capacity);
  for (int i = 0; i < menu.ButtonCount(); ++i) Expect(menu.Buttons(i).Name.Text().size() <= TShortString::Capacity);
  TPreviewImage canvas;
  for (int i = 0; i < menu.PageCount(); ++i)
    for (int variant = 0; variant < VariantCount; ++variant)
      ComposePreview(canvas, menu, menu.Pages(i), variant,
                     VariantImageList(variant, lists.Amer, lists.Arab, lists.Rus));
  return 0;
}
