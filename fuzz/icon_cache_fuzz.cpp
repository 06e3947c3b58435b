// An icon cache file as a start-up reads it, for the key of one sheet. A
// file that is taken must be exactly the one the cache's own writer makes
// of its icons: nothing else is ever trusted over the sheet.
#include <cstdint>
#include <sstream>
#include <string_view>

#include "FuzzCheck.h"
#include "IconCache.h"
#include "MemoryReadBuf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The key of the seeds in fuzz/corpus/icon_cache.
  const TSheetKey key{"/game/interface/SGUI/Amer/buttons.png", 260177, 1'700'000'000'123'456'789, 0x0123456789abcdef};
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TMemoryReadBuf file(bytes);
  const auto icons = ReadCachedIcons(file, key);
  if (!icons) return 0;
  std::ostringstream written;
  WriteCachedIcons(written, key, *icons);
  Expect(icons->size() % 2 == 0 && written.str() == bytes);
  return 0;
}
