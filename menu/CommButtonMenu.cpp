// The menu store: the menu file's body (two counts, then the page records,
// then the button records, exactly as they lie in memory), the default menu
// built from the tables, and the menu file read and written whole.
#include "CommButtonMenu.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <limits>
#include <new>
#include <optional>
#include <ostream>
#include <string>

#include "FileHandle.h"
#include "FileReadBuf.h"
#include "IdLookups.h"
#include "Interruption.h"
#include "ProgramsFolder.h"
#include "SaveFile.h"
#include "Utf8Path.h"

namespace {

// What becomes of a menu file that the start-up could not read.
constexpr char KeptDetail[] = " It is left as it is, and nothing is saved in this run.";

[[noreturn]] void ReadError() { throw EMenuError(TMenuErrorCode::StreamRead); }

// Why a save could not put the file in place; where the user may not
// change the folder of installed programs that holds it, with the way out.
std::string RefusalReason(int error, const std::filesystem::path& path) {
  std::string reason = SystemReason(error);
  if (error != EACCES) return reason;
  if (const std::filesystem::path programs = ProgramsFolderHolding(path); !programs.empty())
    reason += " Only an administrator may change the files under " + Utf8Of(programs) +
              ": copy the game folder to a folder of your own, such as Documents, and run Tavrin there.";
  return reason;
}

std::int32_t ReadCount(std::istream& stream) {
  char bytes[4];
  stream.read(bytes, sizeof bytes);
  if (stream.gcount() != sizeof bytes) ReadError();
  std::int32_t count;
  std::memcpy(&count, bytes, sizeof count);
  return count;
}

template <class T>
void CheckCount(std::int32_t count) {
  if (count < 0 || count > TCommButtonMenu::MaxCount<T>) throw EMenuError(TMenuErrorCode::RangeCheck);
}

// The bytes left in the stream, when the stream can tell.
std::optional<std::size_t> RemainingBytes(std::istream& stream) {
  const auto here = stream.tellg();
  if (here < 0) return std::nullopt;
  stream.seekg(0, std::ios::end);
  const auto end = stream.tellg();
  stream.seekg(here);
  if (!stream || end < here) {
    stream.clear();
    return std::nullopt;
  }
  return static_cast<std::size_t>(end - here);
}

// Runs the growth of an array: memory that cannot be had is "Out of
// memory".
template <class F>
void Growing(F&& grow) {
  try {
    grow();
  } catch (const std::bad_alloc&) {
    throw EMenuError(TMenuErrorCode::OutOfMemory);
  } catch (const std::length_error&) {
    throw EMenuError(TMenuErrorCode::OutOfMemory);
  }
}

// Grows the array by records the caller fills.
template <class T>
void Grow(TRecords<T>& records, std::size_t size) {
  Growing([&] { records.resize(size); });
}

// Reads n records into memory, a piece at a time so that a request to end the
// program is noticed within moments (EInterrupted). Returns the number of
// whole records read; a short stream ends the reading.
template <class T>
std::size_t ReadInto(std::istream& stream, T* records, std::size_t n) {
  constexpr std::size_t Piece = std::size_t{8} << 20;
  char* const bytes = reinterpret_cast<char*>(records);
  const std::size_t total = n * sizeof(T);
  std::size_t done = 0;
  while (done < total) {
    ThrowIfInterrupted();
    const std::size_t wanted = std::min(Piece, total - done);
    stream.read(bytes + done, static_cast<std::streamsize>(wanted));
    const auto got = static_cast<std::size_t>(stream.gcount());
    done += got;
    if (got < wanted) break;
  }
  return done / sizeof(T);
}

// Reads count records. Memory is taken only for records that the stream
// really holds: all at once when the stream's remaining size (left, which
// the read takes its bytes off) is known, else in growing steps. A short
// stream keeps the complete records read and fails; a record it leaves
// incomplete is dropped again, so every record kept was read whole.
template <class T>
void ReadRecords(std::istream& stream, TRecords<T>& records, std::int32_t count, std::optional<std::size_t>& left) {
  constexpr std::size_t FirstStep = (1 << 20) / sizeof(T);
  const std::size_t wanted = static_cast<std::size_t>(count);
  const std::size_t reachable = left ? std::min(wanted, *left / sizeof(T)) : wanted;
  const std::size_t step = left ? reachable : std::min(wanted, FirstStep);
  while (records.size() < reachable) {
    const std::size_t have = records.size();
    const std::size_t n = std::min(reachable - have, std::max(step, have));
    Grow(records, have + n);
    const std::size_t whole = ReadInto(stream, records.data() + have, n);
    if (whole < n) {
      records.resize(have + whole);
      break;
    }
  }
  if (left) *left -= records.size() * sizeof(T);
  // A read that a request to end the program cut short is no damage.
  if (records.size() < wanted) ThrowIfInterrupted();
  if (records.size() < wanted) ReadError();
}

template <class T>
void WriteRecords(std::ostream& stream, const TRecords<T>& records) {
  if (!records.empty())
    stream.write(reinterpret_cast<const char*>(records.data()),
                 static_cast<std::streamsize>(records.size() * sizeof(T)));
}

void WriteCount(std::ostream& stream, std::int32_t count) {
  char bytes[4];
  std::memcpy(bytes, &count, sizeof bytes);
  stream.write(bytes, sizeof bytes);
}

}  // namespace

void TCommButtonMenu::Clear() {
  FPages.clear();
  FPages.shrink_to_fit();
  FButtons.clear();
  FButtons.shrink_to_fit();
}

void TCommButtonMenu::LoadFromStream(std::istream& stream) {
  Clear();

  const std::int32_t pageCount = ReadCount(stream);
  CheckCount<TCommPage>(pageCount);
  const std::int32_t buttonCount = ReadCount(stream);
  CheckCount<TCommButton>(buttonCount);

  std::optional<std::size_t> left = RemainingBytes(stream);
  ReadRecords(stream, FPages, pageCount, left);
  ReadRecords(stream, FButtons, buttonCount, left);
}

void TCommButtonMenu::SaveToStream(std::ostream& stream) const {
  WriteCount(stream, PageCount());
  WriteCount(stream, ButtonCount());
  WriteRecords(stream, FPages);
  WriteRecords(stream, FButtons);
  stream.flush();
  if (!stream) throw EMenuError(TMenuErrorCode::StreamWrite);
}

TCommPage TCommButtonMenu::NewPage(std::string_view name) const {
  std::uint16_t highest = 0;
  for (const TCommPage& page : FPages)
    if (page.Id > highest) highest = page.Id;
  if (!FPages.empty() && highest == std::numeric_limits<std::uint16_t>::max())
    throw EMenuError(TMenuErrorCode::RangeCheck);
  TCommPage page{};  // zero-filled: the bytes after the name stay zero
  page.Id = FPages.empty() ? 0 : static_cast<std::uint16_t>(highest + 1);
  page.Name.Assign(name);
  return page;
}

void TCommButtonMenu::Append(const TCommPage& page) {
  Growing([&] { FPages.push_back(page); });
}

void TCommButtonMenu::Append(const TCommButton& button) {
  Growing([&] { FButtons.push_back(button); });
}

void TCommButtonMenu::SetCell(TCommPage& page, int variant, int cell, int slot, int button) {
  if (button < std::numeric_limits<std::int16_t>::min() || button > std::numeric_limits<std::int16_t>::max())
    throw EMenuError(TMenuErrorCode::RangeCheck);
  page.Cells[variant][cell][slot] = static_cast<std::int16_t>(button);
}

namespace {

// The button of an icon row in the default menu.
TCommButton DefaultButton(const TIconEntry& icon) {
  TCommButton button{};  // zero-filled: the bytes after each text stay zero
  button.Name.Assign(icon.Name);
  button.Param1 = static_cast<std::int16_t>(icon.Param1);
  button.Param2 = static_cast<std::int16_t>(icon.Param2);
  button.IconId = icon.Id;
  button.NextPage = icon.NextPageId != 0 ? static_cast<std::uint16_t>(PageIndexById(icon.NextPageId)) : 0;
  button.Half = icon.Width == TIconEntry::HalfWidth ? 1 : 0;
  button.ImageIndex = static_cast<std::uint16_t>(icon.ImageIndex);
  if (icon.Tech > 0) button.TechText.Assign(std::to_string(icon.Tech));
  button.Tech = static_cast<std::int16_t>(icon.Tech);
  button.TechReq = 0;
  return button;
}

}  // namespace

void TCommButtonMenu::PlaceIcons(TCommPage& page, const TIconSet& icons) {
  for (int id = 0; id <= TIconEntry::LastId; ++id) {
    if (!icons.Contains(id)) continue;
    const std::int32_t button = IconIndexById(static_cast<std::uint8_t>(id));
    if (button == 0) continue;
    const TIconEntry& icon = IconTable[static_cast<std::size_t>(button - 1)];
    const bool rightHalf = icon.Col >= TIconEntry::RightHalfColumn;
    const std::int32_t column = rightHalf ? icon.Col - TIconEntry::RightHalfColumn : icon.Col;
    // Only positions 1..9 of the layout list give a cell of the grid; any
    // other placement is skipped.
    if (icon.Row < 0 || icon.Row >= GridColumns || column < 0 || column >= GridColumns) continue;
    page.Cells[0][icon.Row * GridColumns + column][rightHalf ? 1 : 0] = static_cast<std::int16_t>(button);
  }
}

void TCommButtonMenu::BuildDefault(const std::filesystem::path& layoutFile) {
  Clear();

  LoadButtonLayout(layoutFile);

  // Zero-filled: a page's cells and the bytes after each text stay zero
  // where nothing is placed.
  FButtons.resize(IconTableSize, TCommButton{});
  FPages.resize(PageTableSize, TCommPage{});

  for (std::size_t i = 0; i < IconTableSize; ++i) FButtons[i] = DefaultButton(IconTable[i]);

  for (std::size_t j = 0; j < PageTableSize; ++j) {
    const TPageEntry& row = PageTable[j];
    TCommPage& page = FPages[j];
    page.Id = row.Id;
    page.Name.Assign(row.Name);
    page.Parent =
        row.ParentId == 0 || row.ParentId == RootPageId ? 0 : static_cast<std::uint16_t>(PageIndexById(row.ParentId));
    PlaceIcons(page, row.Icons | row.ExtraIcons);
    for (int variant = 1; variant < VariantCount; ++variant)
      for (int cell = 0; cell < CellCount; ++cell)
        for (int slot = 0; slot < SlotCount; ++slot) page.Cells[variant][cell][slot] = page.Cells[0][cell][slot];
  }
}

TFileFingerprint TCommButtonMenu::LoadFromFile(const std::filesystem::path& path) {
  const TFileHandle file = OpenRegularFile(path);
  if (!file) {
    const int error = errno;
    if (error == EISDIR || error == ENXIO || ((error == ENOENT || error == ENOTDIR) && NothingAt(path))) {
      BuildDefault(path.parent_path() / LayoutFileName);
      return {};
    }
    throw EMenuError(TMenuErrorCode::CannotOpenFile, path, SystemReason(error) + KeptDetail);
  }
  // The fingerprint taken as the file is read, the bytes after the records
  // included: the file is read once.
  TFileFingerprint read;
  read.Add(nullptr, 0);
  read.Stamp = StampOf(file.Get());
  TFileReadBuf buffer(file.Get(), &read);
  std::istream stream(&buffer);
  try {
    LoadFromStream(stream);
  } catch (EMenuError& damaged) {
    damaged.Detail =
        "The menu file " + Utf8Of(path) +
        (damaged.Code == TMenuErrorCode::OutOfMemory ? " is too large for the memory there is." : " is damaged.") +
        KeptDetail + " To start again from the default menu, delete the file or move it away.";
    throw;
  }
  if (!buffer.CountRest())
    throw EMenuError(TMenuErrorCode::StreamRead, path, Utf8Of(path) + ": " + SystemReason(errno) + KeptDetail);
  return read;
}

TFileFingerprint TCommButtonMenu::SaveToFile(const std::filesystem::path& path,
                                             const std::function<void(const TFileFingerprint&)>& beforeReplace) const {
  TSaveFile file(path);
  if (!file.IsOpen()) throw EMenuError(TMenuErrorCode::CannotCreateFile, path, RefusalReason(errno, path));
  try {
    SaveToStream(file.Stream());
  } catch (const EMenuError&) {
    // A short write: the commit fails, telling why.
  }
  const TSaveFile::TCommit commit = file.Commit([&] {
    if (beforeReplace) beforeReplace(file.Written());
  });
  if (commit == TSaveFile::TCommit::WriteFailed)
    throw EMenuError(
        TMenuErrorCode::StreamWrite, path,
        Utf8Of(path) + " cannot be written in full: " + SystemReason(errno) +
            (file.InPlace() ? " It was written in place and may be torn." : " The file is as it was before the save."));
  if (commit == TSaveFile::TCommit::ReplaceFailed)
    throw EMenuError(TMenuErrorCode::CannotCreateFile, path,
                     RefusalReason(errno, path) + " The file is as it was before the save.");
  return file.Written();
}
