/*
 * Turns cell edits, record edits and saves into binary records that end in a CRC, appends them to
 * a locked file, and reads such a file back. A journal is one header and then records in the order
 * they happened. Append only writes and sets FDirty; Sync later brings the data and the file's
 * name to the disk, while MarkSaved syncs at once. Reading stops at the first record that is cut
 * short or damaged and reports the length up to there, the kind of length to which the second
 * constructor cuts a file before more is appended.
 */
#include "MenuJournal.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "CommButtonMenu.h"
#include "MemoryReadBuf.h"
#include "StateFolder.h"
#include "SystemCalls.h"

namespace {

constexpr char Magic[] = "TavrinJ1";
// Without the terminating zero: 8 bytes, which makes the fixed part of the header 36.
constexpr std::size_t MagicSize = sizeof Magic - 1;
// magic, two counts, whether the file existed, its size and CRC, path length
constexpr std::size_t HeaderFixedSize = MagicSize + 4 + 4 + 4 + 8 + 4 + 4;

// The kinds of record, in the eighth byte of each.
constexpr std::size_t KindAt = 7;
constexpr std::uint8_t CellKind = 0, SaveKind = 1;
// Both include the check. The reader takes 16 bytes before it knows the kind, so no kind of record
// may be shorter than CellRecordSize.
constexpr std::size_t CellRecordSize = 16, SaveRecordSize = 32;
// The record edits' kinds: 2 + 2 * action + kind, action and kind as
// TRecordEdit numbers them. A set or an append carries its record after the
// kind's byte.
constexpr std::uint8_t FirstRecordKind = 2, LastRecordKind = 7;
constexpr std::size_t RecordDataAt = 8;

// Action 1 with kind 1 gives 2 + 2 + 1 = 5; the reader gets them back as (5 - 2) / 2 and (5 - 2) %
// 2.
std::uint8_t RecordKindOf(const TRecordEdit& edit) {
  return static_cast<std::uint8_t>(FirstRecordKind + 2 * static_cast<int>(edit.Action) + static_cast<int>(edit.Kind));
}

// The size of a record edit's record in the journal, its check included.
std::size_t RecordEditSize(TRecordEdit::TAction action, TRecordEdit::TKind kind) {
  if (action == TRecordEdit::TAction::RemoveLast) return CellRecordSize;
  // 8 + 199 + 4 = 211 bytes for a page, 8 + 117 + 4 = 129 for a button.
  return RecordDataAt + (kind == TRecordEdit::TKind::Page ? sizeof(TCommPage) : sizeof(TCommButton)) + 4;
}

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
  // Copied, not read through a cast pointer, because fields may lie unaligned: the header's 64-bit
  // file size starts at byte 20.
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// A record's bytes with its check appended.
std::string Checked(std::string bytes) {
  // The CRC is computed before Put appends it, so it covers only the bytes in front of it.
  Put(bytes, Crc(bytes));
  return bytes;
}

// Whether the record's last four bytes are the CRC of the others, and the
// bytes that must be zero are.
bool Sound(std::string_view record, std::initializer_list<std::size_t> zeros) {
  for (std::size_t at : zeros)
    if (record[at] != 0) return false;
  const std::size_t checkAt = record.size() - 4;
  return Get<std::uint32_t>(record, checkAt) == Crc(record.substr(0, checkAt));
}

// Reads exactly n bytes into out; false when the input ends first.
bool ReadExactly(std::streambuf& in, std::string& out, std::size_t n) {
  const std::size_t at = out.size();
  // Appends to what out holds. After a short read out keeps the full new length with zeros at its
  // end, so a caller has to drop it on false.
  out.resize(at + n);
  return static_cast<std::size_t>(in.sgetn(out.data() + at, static_cast<std::streamsize>(n))) == n;
}

}  // namespace

bool TCellEdit::FitsIn(const TCommButtonMenu& menu) const { return FitsIn(menu.PageCount()); }

// Button is an int here but 16 bits in the journal and in a page, so its range is checked too:
// 40000 would come back as -25536.
bool TCellEdit::FitsIn(int pageCount) const {
  return Page >= 0 && Page < pageCount && Variant >= 0 && Variant < VariantCount && Cell >= 0 && Cell < CellCount &&
         Slot >= 0 && Slot < SlotCount && Button >= std::numeric_limits<std::int16_t>::min() &&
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
  return Checked(std::move(out));
}

// Page 3, variant 1, cell 4, slot 0, button 25 gives the bytes 3 0 0 0, 1, 4, 0, kind 0, 25 0, 0 0
// and the check: 16 in all. The casts narrow without checking, so the edit must already pass
// FitsIn.
std::string JournalRecordBytes(const TCellEdit& edit) {
  std::string out;
  Put(out, static_cast<std::uint32_t>(edit.Page));
  Put(out, static_cast<std::uint8_t>(edit.Variant));
  Put(out, static_cast<std::uint8_t>(edit.Cell));
  Put(out, static_cast<std::uint8_t>(edit.Slot));
  Put(out, CellKind);
  Put(out, static_cast<std::int16_t>(edit.Button));
  Put(out, std::uint16_t{0});
  return Checked(std::move(out));
}

std::string JournalRecordBytes(const TRecordEdit& edit) {
  std::string out;
  Put(out, static_cast<std::uint32_t>(edit.Record));
  // The position takes 4 bytes; three zeros bring the kind to byte 7, where every record has it.
  out.append(KindAt - out.size(), '\0');
  Put(out, RecordKindOf(edit));
  // A removal carries no record and is filled with zeros to byte 12, so that it is 16 bytes long
  // with its check.
  if (edit.Action == TRecordEdit::TAction::RemoveLast)
    out.append(CellRecordSize - 4 - out.size(), '\0');
  else if (edit.Kind == TRecordEdit::TKind::Page)
    out.append(reinterpret_cast<const char*>(&edit.Page), sizeof edit.Page);
  else
    out.append(reinterpret_cast<const char*>(&edit.Button), sizeof edit.Button);
  return Checked(std::move(out));
}

// Zeros in 0 to 6, kind at 7, size at 8, CRC at 16, the exists flag at 20, zeros in 21 to 27,
// check at 28. ReadMenuJournal relies on these offsets.
std::string JournalSaveBytes(const TFileFingerprint& file) {
  std::string out(KindAt, '\0');
  Put(out, SaveKind);
  Put(out, file.Size);
  Put(out, file.Crc);
  Put(out, static_cast<std::uint8_t>(file.Exists ? 1 : 0));
  out.append(7, '\0');
  return Checked(std::move(out));
}

// A damaged header gives nullopt, since nothing after it can be placed; a damaged record only ends
// the loop, and what was read before it is kept.
std::optional<TJournalContents> ReadMenuJournal(std::streambuf& in) {
  std::string bytes;
  if (!ReadExactly(in, bytes, HeaderFixedSize) || bytes.substr(0, MagicSize) != std::string_view(Magic, MagicSize))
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
  // The path's length decides where the check lies, so it is limited before the check can be
  // verified; otherwise a damaged length could ask for gigabytes. The 4 extra bytes are the check.
  if (existed > 1 || pathSize > JournalPathLimit || !ReadExactly(in, bytes, pathSize + std::size_t{4}))
    return std::nullopt;
  header.Start.Exists = existed == 1;
  header.MenuFile.assign(bytes, HeaderFixedSize, pathSize);
  if (!Sound(bytes, {})) return std::nullopt;
  journal.ValidBytes = bytes.size();

  for (std::string record;; record.clear()) {
    // The end of the file, at a record's border or inside one, leaves the loop here. The kind in
    // these 16 bytes tells how many more belong to the record.
    if (!ReadExactly(in, record, CellRecordSize)) break;
    const auto kind = static_cast<std::uint8_t>(record[KindAt]);
    if (kind == CellKind) {
      if (!Sound(record, {10, 11})) break;
      // A page beyond the signed 32 bits comes out negative: it fits no store.
      journal.Edits.push_back({static_cast<int>(Get<std::uint32_t>(record, 0)), Get<std::uint8_t>(record, 4),
                               Get<std::uint8_t>(record, 5), Get<std::uint8_t>(record, 6),
                               Get<std::int16_t>(record, 8)});
    } else if (kind == SaveKind) {
      if (!ReadExactly(in, record, SaveRecordSize - CellRecordSize) ||
          !Sound(record, {0, 1, 2, 3, 4, 5, 6, 21, 22, 23, 24, 25, 26, 27}) || record[20] > 1)
        break;
      // A save notes how many cell edits and record edits came before it, which gives its place
      // among both lists.
      journal.Saves.push_back({journal.Edits.size(),
                               {record[20] == 1, Get<std::uint64_t>(record, 8), Get<std::uint32_t>(record, 16), {}},
                               journal.Records.size()});
    } else if (kind >= FirstRecordKind && kind <= LastRecordKind) {
      TRecordEdit edit;
      edit.Action = static_cast<TRecordEdit::TAction>((kind - FirstRecordKind) / 2);
      edit.Kind = static_cast<TRecordEdit::TKind>((kind - FirstRecordKind) % 2);
      const std::size_t size = RecordEditSize(edit.Action, edit.Kind);
      if (!ReadExactly(in, record, size - CellRecordSize)) break;
      const bool removal = edit.Action == TRecordEdit::TAction::RemoveLast;
      // Byte 7 is the kind and is left out. From byte 8 on a removal has zeros, while a set or an
      // append has its record there.
      const bool sound = removal ? Sound(record, {4, 5, 6, 8, 9, 10, 11}) : Sound(record, {4, 5, 6});
      if (!sound) break;
      // A position beyond the signed 32 bits comes out negative: it fits no
      // store.
      edit.Record = static_cast<int>(Get<std::uint32_t>(record, 0));
      if (!removal && edit.Kind == TRecordEdit::TKind::Page)
        std::memcpy(&edit.Page, record.data() + RecordDataAt, sizeof edit.Page);
      else if (!removal)
        std::memcpy(&edit.Button, record.data() + RecordDataAt, sizeof edit.Button);
      // The count of cell edits so far keeps the order between the two lists: after cell, cell,
      // record, cell the record edit holds 2.
      journal.Records.push_back({journal.Edits.size(), edit});
    } else {
      // The length of an unknown kind is unknown, so there is no way to step over it to the next
      // record.
      break;
    }
    // Not reached by the breaks above, so only whole records with a matching check are counted.
    journal.ValidBytes += record.size();
  }
  return journal;
}

std::optional<TJournalContents> ReadMenuJournal(std::string_view bytes) {
  TMemoryReadBuf in(bytes);
  return ReadMenuJournal(in);
}

std::filesystem::path TMenuJournal::PathFor(const std::string& menuFile) {
  const std::filesystem::path state = UserStateDir();
  if (state.empty()) return {};
  // Two checksums of different kinds, 64 bits together: two menu files that
  // share a journal's name are not to be met.
  const auto bytes = reinterpret_cast<const Bytef*>(menuFile.data());
  // 25 bytes are used: "journal-", 16 hex digits and the terminating zero.
  char name[32];
  std::snprintf(name, sizeof name, "journal-%08lx%08lx", ::crc32_z(0, bytes, menuFile.size()),
                ::adler32_z(1, bytes, menuFile.size()));
  return state / name;
}

TMenuJournal::TMenuJournal(const std::filesystem::path& path, const TJournalHeader& header) : FPath(path) {
  // PathFor gives an empty path when there is no state folder.
  if (FPath.empty()) Fail(ENOENT);
  MakeUserFolder(FPath.parent_path());
  // Open takes the lock before the file is emptied, so a journal that another run is writing fails
  // here with its contents intact.
  Open(true);
  const std::string bytes = JournalHeaderBytes(header);
  if (!TruncateFile(FFile.Get(), 0)) Fail(errno);
  const ssize_t written = ::write(FFile.Get(), bytes.data(), bytes.size());
  // A short write sets no errno, so a full disk is given as the reason.
  if (written != static_cast<ssize_t>(bytes.size())) Fail(written < 0 ? errno : ENOSPC);
  FDirty = true;
}

TMenuJournal::TMenuJournal(const std::filesystem::path& path, std::size_t validBytes) : FPath(path) {
  Open(false);
  // Anything after the valid part has to go: the reader stops at a bad record, so records appended
  // behind it would never be read.
  if (!TruncateFile(FFile.Get(), validBytes)) Fail(errno);
  FFolderSynced = true;
}

void TMenuJournal::Open(bool create) {
  FFile = OpenForAppend(FPath, create);
  if (!FFile) Fail(errno);
  struct stat info;
  if (::fstat(FFile.Get(), &info) != 0) Fail(errno);
  if (!S_ISREG(info.st_mode)) Fail(ENXIO);
  if (!TryLockFile(FFile.Get(), true)) Fail(errno);
}

void TMenuJournal::Append(const TCellEdit& edit) { Write(JournalRecordBytes(edit)); }

void TMenuJournal::Append(const TRecordEdit& edit) { Write(JournalRecordBytes(edit)); }

// Not synced here: a written record outlives the death of the program, but a power failure only
// after Sync or MarkSaved.
void TMenuJournal::Write(const std::string& record) {
  const ssize_t written = ::write(FFile.Get(), record.data(), record.size());
  if (written != static_cast<ssize_t>(record.size())) Fail(written < 0 ? errno : ENOSPC);
  FDirty = true;
}

// Reports failure by its result and does not throw. The sync also covers edits written earlier, as
// they are in the same file.
bool TMenuJournal::MarkSaved(const TFileFingerprint& file) {
  const std::string bytes = JournalSaveBytes(file);
  return ::write(FFile.Get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
         SyncFileData(FFile.Get());
}

// Each flag changes only on success, so a failed sync is tried again at the next call. The folder
// is synced once, for the name of a newly created file.
void TMenuJournal::Sync() {
  if (FDirty && SyncFileData(FFile.Get())) FDirty = false;
  if (!FFolderSynced) FFolderSynced = SyncFolder(FPath.parent_path());
}

// Does not return: callers go on after it as if the failed step had succeeded.
void TMenuJournal::Fail(int error) const {
  std::string reason;
  switch (error) {
    case EWOULDBLOCK: reason = "Another run of the editor is writing it."; break;
    case ENXIO: reason = "Something other than a file is at its name."; break;
    default: reason = SystemReason(error);
  }
  throw EMenuError(TMenuErrorCode::CannotWriteJournal, FPath,
                   reason + " Edits from now on are not protected against a crash until they are saved.");
}

// Tests by taking the lock and giving it back at once. A failure other than EWOULDBLOCK counts as
// not in use.
bool JournalInUse(int fd) {
  if (!TryLockFile(fd, false)) return errno == EWOULDBLOCK;
  UnlockFile(fd);
  return false;
}
