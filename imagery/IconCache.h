// The icons cut from each icon sheet, kept in the user's cache folder so
// that a start-up whose sheets have not changed reads them instead of
// decoding the sheets, which is most of the start-up's work. The cache is
// never trusted over a sheet: its icons are taken only for a sheet whose
// path, size, modification time and checksum of its bytes are those they
// were cut from, from a file that is whole and passes its own checksum;
// anything else, and any doubt, decodes the sheet, which gives the same
// icons and the same errors. Writing the cache is left to the caller's
// convenience (Store), apart from the loading, and its failures are
// ignored: without a cache folder, in a read-only one or on a full disk,
// the sheets are decoded every time.
//
// One file per sheet, "icons-<16 hex digits>" named after the sheet's path:
// the magic "TavrinI1", the number of icons (32 bits), the sheet's path
// (its length in 32 bits, then its bytes), size, modification time (in
// nanoseconds) and checksum of its bytes (64 bits each), then the icons as
// TIconImage holds them, column by column, then an XXH3-64 of everything
// before it. Numbers little-endian.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "IconImage.h"

// What the icons of a cache file were cut from.
struct TSheetKey {
  std::string Path;  // the sheet's full path, as its messages name it
  std::uint64_t Size = 0;
  std::int64_t Modified = 0;   // nanoseconds since the epoch
  std::uint64_t Checksum = 0;  // XXH3-64 of the sheet's bytes
  bool operator==(const TSheetKey&) const = default;
};

// The key of the sheet open at fd, named path, its bytes read from the
// start; nothing when they cannot be read or change meanwhile.
std::optional<TSheetKey> ReadSheetKey(int fd, const std::string& path);

// The cache files that a cache folder keeps at most: those written last.
constexpr int MaxCacheFiles = 12;

// A cache file's bytes, for the icons cut from the sheet of key.
void WriteCachedIcons(std::ostream& out, const TSheetKey& key, const std::vector<TIconImage>& icons);
// The icons in a cache file, read from its start to its end, when they are
// those of the sheet of key and the file is whole and sound: else nothing
// (also when the buffer's read fails).
std::optional<std::vector<TIconImage>> ReadCachedIcons(std::streambuf& in, const TSheetKey& key);

class TIconCache {
 public:
  // The cache in folder, made when a file is first written there; an empty
  // path keeps nothing, and every sheet is decoded.
  explicit TIconCache(std::filesystem::path folder) : FFolder(std::move(folder)) {}

  // The cache file of the sheet whose full path is sheetPath.
  std::filesystem::path FileOf(const std::string& sheetPath) const;

  // Appends the sheet's icons to the list, as LoadIconSheet does and with
  // its errors: from the sheet's cache file when it holds them for the
  // sheet as it is, else decoded, the sheet then kept for Store.
  void Load(const std::filesystem::path& sheet, TPngImageList& list);
  // Writes the cache file of each sheet that Load decoded since, each
  // atomically, then removes the oldest files beyond MaxCacheFiles. A file
  // that cannot be written is left out.
  void Store();

 private:
  struct TDecoded {
    TSheetKey Key;
    std::vector<TIconImage> Icons;
  };

  std::filesystem::path FFolder;
  std::vector<TDecoded> FDecoded;
};
