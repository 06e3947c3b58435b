#include "MenuJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "CommButtonMenu.h"
#include "StateFolder.h"

namespace {

constexpr char Magic[] = "TavrinJ1";
constexpr std::size_t MagicSize = sizeof Magic - 1;
// magic, two counts, whether the file existed, its size and CRC, path length
constexpr std::size_t HeaderFixedSize = MagicSize + 4 + 4 + 4 + 8 + 4 + 4;
constexpr std::size_t RecordSize = 16;
constexpr std::size_t RecordCheckAt = 12;

std::uint32_t Crc(std::string_view bytes) {
  return static_cast<std::uint32_t>(::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

template <class T>
void Put(std::string& out, T value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);  // the records are little-endian, as the machine
  out.append(bytes, sizeof value);
}

template <class T>
T Get(std::string_view bytes, std::size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

}  // namespace

bool TCellEdit::FitsIn(const TCommButtonMenu& menu) const {
  return Page >= 0 && Page < menu.PageCount() && Variant >= 0 && Variant < VariantCount && Cell >= 0 &&
         Cell < CellCount && Slot >= 0 && Slot < SlotCount && Button >= std::numeric_limits<std::int16_t>::min() &&
         Button <= std::numeric_limits<std::int16_t>::max();
}

std::string JournalHeaderBytes(const TJournalHeader& header) {
  std::string out(Magic, MagicSize);
  Put(out, header.PageCount);
  Put(out, header.ButtonCount);
  Put(out, static_cast<std::uint32_t>(header.Start.Exists ? 1 : 0));
  Put(out, header.Start.Size);
  Put(out, header.Start.Crc);
  Put(out, static_cast<std::uint32_t>(header.MenuFile.size()));
  out += header.MenuFile;
  Put(out, Crc(out));
  return out;
}

std::string JournalRecordBytes(const TCellEdit& edit) {
  std::string out;
  Put(out, static_cast<std::uint32_t>(edit.Page));
  Put(out, static_cast<std::uint8_t>(edit.Variant));
  Put(out, static_cast<std::uint8_t>(edit.Cell));
  Put(out, static_cast<std::uint8_t>(edit.Slot));
  Put(out, std::uint8_t{0});
  Put(out, static_cast<std::int16_t>(edit.Button));
  Put(out, std::uint16_t{0});
  Put(out, Crc(out));
  return out;
}

std::optional<TJournalContents> ReadMenuJournal(std::string_view bytes) {
  if (bytes.size() < HeaderFixedSize || bytes.substr(0, MagicSize) != std::string_view(Magic, MagicSize))
    return std::nullopt;
  TJournalContents journal;
  TJournalHeader& header = journal.Header;
  std::size_t at = MagicSize;
  header.PageCount = Get<std::int32_t>(bytes, at);
  header.ButtonCount = Get<std::int32_t>(bytes, at + 4);
  const auto existed = Get<std::uint32_t>(bytes, at + 8);
  header.Start.Size = Get<std::uint64_t>(bytes, at + 12);
  header.Start.Crc = Get<std::uint32_t>(bytes, at + 20);
  const auto pathSize = Get<std::uint32_t>(bytes, at + 24);
  at = HeaderFixedSize;
  if (existed > 1 || pathSize > JournalPathLimit || bytes.size() - at < pathSize + std::size_t{4}) return std::nullopt;
  header.Start.Exists = existed == 1;
  header.MenuFile.assign(bytes.substr(at, pathSize));
  at += pathSize;
  if (Get<std::uint32_t>(bytes, at) != Crc(bytes.substr(0, at))) return std::nullopt;
  at += 4;
  for (; bytes.size() - at >= RecordSize; at += RecordSize) {
    const std::string_view record = bytes.substr(at, RecordSize);
    if (Get<std::uint32_t>(record, RecordCheckAt) != Crc(record.substr(0, RecordCheckAt)) || record[7] != 0 ||
        record[10] != 0 || record[11] != 0)
      break;
    // A page beyond the signed 32 bits comes out negative: it fits no store.
    journal.Edits.push_back({static_cast<int>(Get<std::uint32_t>(record, 0)), Get<std::uint8_t>(record, 4),
                             Get<std::uint8_t>(record, 5), Get<std::uint8_t>(record, 6), Get<std::int16_t>(record, 8)});
  }
  journal.ValidBytes = at;
  return journal;
}

std::filesystem::path TMenuJournal::PathFor(const std::string& menuFile) {
  const std::filesystem::path state = UserStateDir();
  if (state.empty()) return {};
  // Two checksums of different kinds, 64 bits together: two menu files that
  // share a journal's name are not to be met.
  const auto bytes = reinterpret_cast<const Bytef*>(menuFile.data());
  char name[32];
  std::snprintf(name, sizeof name, "journal-%08lx%08lx", ::crc32_z(0, bytes, menuFile.size()),
                ::adler32_z(1, bytes, menuFile.size()));
  return state / name;
}

TMenuJournal::TMenuJournal(const std::filesystem::path& path, const TJournalHeader& header) : FPath(path) {
  if (FPath.empty()) Fail();
  MakeUserFolder(FPath.parent_path());
  FFile = TFileHandle(::open(FPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!FFile) Fail();
  const std::string bytes = JournalHeaderBytes(header);
  if (::write(FFile.Get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Fail();
  FDirty = true;
}

TMenuJournal::TMenuJournal(const std::filesystem::path& path, std::size_t validBytes) : FPath(path) {
  FFile = TFileHandle(::open(FPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW));
  if (!FFile || ::ftruncate(FFile.Get(), static_cast<off_t>(validBytes)) != 0) Fail();
  FFolderSynced = true;
}

void TMenuJournal::Append(const TCellEdit& edit) {
  const std::string bytes = JournalRecordBytes(edit);
  if (::write(FFile.Get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Fail();
  FDirty = true;
}

void TMenuJournal::Sync() {
  if (FDirty && ::fdatasync(FFile.Get()) == 0) FDirty = false;
  if (FFolderSynced) return;
  const TFileHandle folder(::open(FPath.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  FFolderSynced = folder && ::fsync(folder.Get()) == 0;
}

void TMenuJournal::Fail() const { throw EMenuError(TMenuErrorCode::CannotWriteJournal, FPath); }
