/*
 * Saves the icons cut from sheets and restores them under a key that includes a checksum of the
 * sheet's bytes. Load opens the sheet, has ReadSheetKey hash it and offers the key to
 * ReadCachedIcons; on a miss it decodes through the same open file and queues a copy in FDecoded.
 * Store later writes that queue with WriteCachedIcons and empties it, so it has work only after a
 * Load that decoded. Writer and reader both build the header with HeaderBytes, which keeps their
 * layouts in step.
 */
#include "IconCache.h"

#include <xxhash.h>
#if defined(__x86_64__) || defined(__i386__)
#include <xxh_x86dispatch.h>  // the checksums with the widest vectors the processor has
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ios>
#include <memory>
#include <new>
#include <utility>

#include "FileFingerprint.h"
#include "FileHandle.h"
#include "FileReadBuf.h"
#include "IconSheet.h"
#include "Interruption.h"
#include "SaveFile.h"
#include "StateFolder.h"
#include "SystemCalls.h"
#include "Utf8Path.h"

namespace {

// The planes take 41 * 41 * 3 and 41 * 41 bytes, 6724 together, which leaves no room for padding
// that would reach the file and its checksum.
static_assert(sizeof(TIconImage) == IconSize * IconSize * 4, "a cache file holds the icons' bytes as they lie");

constexpr char Magic[] = "TavrinI1";
// Leaves out the terminating NUL: 9 - 1 = 8 bytes, so HeaderStart is 12.
constexpr std::size_t MagicSize = sizeof Magic - 1;
// The magic and the number of icons, which the rest of the header follows.
constexpr std::size_t HeaderStart = MagicSize + 4;
// The most icons a sheet that is not refused as too large yields.
constexpr std::uint64_t MaxSheetIcons = SheetColumns * (MaxSheetBytes / (std::uint64_t{MinSheetWidth} * 4) / IconSize);

// An XXH3-64 of bytes given in pieces.
class TChecksum {
 public:
  TChecksum() : FState(XXH3_createState()) {
    if (!FState) throw std::bad_alloc();
    // A newly created state is not ready for use; the reset must come before the first Add.
    XXH3_64bits_reset(FState.get());
  }
  void Add(const void* data, std::size_t size) { XXH3_64bits_update(FState.get(), data, size); }
  std::uint64_t Value() const { return XXH3_64bits_digest(FState.get()); }

 private:
  struct TFree {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
  };
  std::unique_ptr<XXH3_state_t, TFree> FState;
};

// Lowest byte first: 0x0102 in 4 bytes gives 02 01 00 00. Bits of value beyond the given bytes are
// dropped silently.
void PutLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
}

std::uint64_t GetLe(const char* in, int bytes) {
  std::uint64_t value = 0;
  // Starts at the highest byte. The cast to uint8_t matters where char is signed: without it a
  // byte such as 0xFF would sign-extend and overwrite the bits gathered so far.
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(in[i]);
  return value;
}

// Everything before the icons.
std::string HeaderBytes(const TSheetKey& key, std::uint64_t iconCount) {
  std::string header(Magic, MagicSize);
  PutLe(header, iconCount, 4);
  PutLe(header, key.Path.size(), 4);
  header += key.Path;
  PutLe(header, key.Size, 8);
  PutLe(header, static_cast<std::uint64_t>(key.Modified), 8);
  PutLe(header, key.Checksum, 8);
  return header;
}

bool ReadExactly(std::streambuf& in, void* to, std::size_t size) {
  return static_cast<std::size_t>(in.sgetn(static_cast<char*>(to), static_cast<std::streamsize>(size))) == size;
}

// Whether the sheet open at fd still has the size and time of key.
bool Unchanged(int fd, const TSheetKey& key) {
  const std::optional<TFileStamp> stamp = StampOf(fd);
  return stamp && stamp->Size == key.Size && stamp->ModifiedNs == key.Modified;
}

// A name that the cache gives its files: "icons-" and 16 hex digits.
bool IsCacheFileName(const std::string& name) {
  return name.size() == 22 && name.starts_with("icons-") &&
         std::all_of(name.begin() + 6, name.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

void WriteCachedIcons(std::ostream& out, const TSheetKey& key, const std::vector<TIconImage>& icons) {
  const std::string header = HeaderBytes(key, icons.size());
  const std::size_t iconBytes = icons.size() * sizeof(TIconImage);
  // Header first, then icons: ReadCachedIcons must add them in the same order to reach the same
  // value.
  TChecksum checksum;
  checksum.Add(header.data(), header.size());
  checksum.Add(icons.data(), iconBytes);
  std::string end;
  PutLe(end, checksum.Value(), 8);
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  out.write(reinterpret_cast<const char*>(icons.data()), static_cast<std::streamsize>(iconBytes));
  out.write(end.data(), static_cast<std::streamsize>(end.size()));
}

std::optional<std::vector<TIconImage>> ReadCachedIcons(std::streambuf& in, const TSheetKey& key) try {
  char start[HeaderStart];
  if (!ReadExactly(in, start, sizeof start) || std::memcmp(start, Magic, MagicSize) != 0) return std::nullopt;
  const std::uint64_t count = GetLe(start + MagicSize, 4);
  // The count is still unchecked file data here, so it is bounded before it sizes the vector
  // below. CutIcons yields SheetColumns icons per band, hence the multiple.
  if (count % SheetColumns != 0 || count > MaxSheetIcons) return std::nullopt;
  // The expected header is rebuilt from the key and compared as bytes, so the file's own path
  // length is never used to size a read; a different length simply fails the comparison.
  const std::string header = HeaderBytes(key, count);
  std::string found(header.size() - HeaderStart, '\0');
  if (!ReadExactly(in, found.data(), found.size()) || header.compare(HeaderStart, std::string::npos, found) != 0)
    return std::nullopt;
  std::vector<TIconImage> icons(count);
  char end[8];
  if (!ReadExactly(in, icons.data(), icons.size() * sizeof(TIconImage)) || !ReadExactly(in, end, sizeof end) ||
      in.sgetc() != std::streambuf::traits_type::eof())
    return std::nullopt;
  // The rebuilt header can stand in for the bytes read, as the comparison above found them equal.
  TChecksum checksum;
  checksum.Add(header.data(), header.size());
  checksum.Add(icons.data(), icons.size() * sizeof(TIconImage));
  if (checksum.Value() != GetLe(end, 8)) return std::nullopt;
  return icons;
} catch (const std::ios_base::failure&) {
  return std::nullopt;
}

std::optional<TSheetKey> ReadSheetKey(int fd, const std::string& path) {
  // The stamp is taken before the bytes are read. Growth or shrinkage meanwhile shows in the size
  // test at the end; a rewrite of equal size is left to Unchanged, which Load calls after
  // decoding.
  const std::optional<TFileStamp> stamp = StampOf(fd);
  if (!stamp) return std::nullopt;
  TChecksum checksum;
  constexpr std::size_t ChunkSize = 1 << 16;
  const auto chunk = std::make_unique_for_overwrite<char[]>(ChunkSize);
  std::uint64_t size = 0;
  for (;;) {
    ThrowIfInterrupted();
    const std::int64_t n = ReadAt(fd, chunk.get(), ChunkSize, size);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    checksum.Add(chunk.get(), static_cast<std::size_t>(n));
    size += static_cast<std::uint64_t>(n);
  }
  if (size != stamp->Size) return std::nullopt;
  return TSheetKey{path, size, stamp->ModifiedNs, checksum.Value()};
}

std::filesystem::path TIconCache::FileOf(const std::string& sheetPath) const {
  char name[32];
  // The name takes 6 + 16 characters and a NUL, 23 of the 32. Paths whose hashes collide would
  // share a file, but the full path in the header keeps one from being served the other's icons.
  std::snprintf(name, sizeof name, "icons-%016llx",
                static_cast<unsigned long long>(XXH3_64bits(sheetPath.data(), sheetPath.size())));
  return FFolder / name;
}

void TIconCache::Load(const std::filesystem::path& sheet, TPngImageList& list) {
  if (FFolder.empty()) return LoadIconSheet(sheet, list);
  const TFileHandle file = OpenIconSheet(sheet);
  const std::string name = SheetName(sheet);
  const std::optional<TSheetKey> key = ReadSheetKey(file.Get(), name);
  // Without a key the handle is empty, and control falls through to decoding, as it does when the
  // cached icons are refused.
  if (const TFileHandle cached = key ? OpenRegularFile(FileOf(name)) : TFileHandle()) {
    TFileReadBuf in(cached.Get());
    if (auto icons = ReadCachedIcons(in, *key)) {
      list.Append(std::move(*icons));
      return;
    }
  }
  TFileReadBuf in(file.Get());
  in.pubseekpos(0);
  std::vector<TIconImage> icons = CutIcons(ReadIconSheet(in, name));
  // A sheet written while it was read may have given other bytes to the
  // decoder than to the checksum.
  if (key && Unchanged(file.Get(), *key)) FDecoded.push_back({*key, icons});
  // Comes last because it gives the icons away; FDecoded has its own copy by then.
  list.Append(std::move(icons));
}

void TIconCache::Store() {
  if (FDecoded.empty()) return;
  MakeUserFolder(FFolder);
  for (const TDecoded& decoded : FDecoded) {
    // Written in place, a file could be torn: only a new file takes its place.
    TSaveFile save(FileOf(decoded.Key.Path));
    if (!save.IsOpen() || save.InPlace()) continue;
    WriteCachedIcons(save.Stream(), decoded.Key, decoded.Icons);
    save.Commit();
  }
  // Sheets whose file was skipped above are dropped too, so they are not tried again until another
  // Load decodes them.
  FDecoded.clear();

  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
  std::error_code error;
  for (auto entry = std::filesystem::directory_iterator(FFolder, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error))
    if (IsCacheFileName(Utf8Of(entry->path().filename())) && entry->is_regular_file(error))
      files.emplace_back(entry->last_write_time(error), entry->path());
  if (files.size() <= MaxCacheFiles) return;
  // Newest first, with equal times ordered by path. With 15 files, indices 12 to 14, the oldest,
  // are removed.
  std::sort(files.begin(), files.end(), std::greater<>());
  for (std::size_t i = MaxCacheFiles; i < files.size(); ++i) std::filesystem::remove(files[i].second, error);
}
