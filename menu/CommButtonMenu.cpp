// Reading and writing the menu file's body: two counts, then the page
// records, then the button records, exactly as they lie in memory.
#include <algorithm>
#include <cstring>
#include <istream>
#include <limits>
#include <new>
#include <optional>
#include <ostream>
#include <string>

#include "CommPanelButtons.h"
#include "Interruption.h"

namespace {

std::string MenuErrorText(int code, const std::filesystem::path& file) {
  switch (code) {
    case MenuStreamReadError: return "Stream read error";
    case MenuStreamWriteError: return "Stream write error";
    case MenuRangeCheckError: return "Range check error";
    case MenuOutOfMemory: return "Out of memory";
    case MenuCannotOpenFile: return "Cannot open file " + file.string();
    case MenuCannotCreateFile: return "Cannot create file " + file.string();
    case MenuNoProgramFolder: return "Cannot find the program's folder";
    case MenuCannotWriteJournal: return "Cannot write the recovery journal " + file.string();
    case MenuChangedOnDisk: return "The menu file " + file.string() + " was changed by another program";
  }
  return "Menu error " + std::to_string(code);
}

}  // namespace

EMenuError::EMenuError(int code, const std::filesystem::path& file)
    : std::runtime_error(MenuErrorText(code, file)), ErrorCode(code) {}

namespace {

[[noreturn]] void ReadError() { throw EMenuError(MenuStreamReadError); }

std::int32_t ReadCount(std::istream& stream) {
  char bytes[4];
  stream.read(bytes, sizeof bytes);
  if (stream.gcount() != sizeof bytes) ReadError();
  std::int32_t count;
  std::memcpy(&count, bytes, sizeof count);
  return count;
}

// A count is valid when its records fit a byte size of a signed 32-bit
// integer, the limit the file format was made with.
template <class T>
void CheckCount(std::int32_t count) {
  if (count < 0 || count > std::numeric_limits<std::int32_t>::max() / static_cast<std::int32_t>(sizeof(T)))
    throw EMenuError(MenuRangeCheckError);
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

// Grows the array by records the caller fills.
template <class T>
void Grow(TRecords<T>& records, std::size_t size) {
  try {
    records.resize(size);
  } catch (const std::bad_alloc&) {
    throw EMenuError(MenuOutOfMemory);
  } catch (const std::length_error&) {
    throw EMenuError(MenuOutOfMemory);
  }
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

void TCommButtonMenu::LoadFromStream(std::istream& stream) {
  FPages.clear();
  FPages.shrink_to_fit();
  FButtons.clear();
  FButtons.shrink_to_fit();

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
  if (!stream) throw EMenuError(MenuStreamWriteError);
}

void TCommButtonMenu::SetCell(TCommPage& page, int variant, int cell, int slot, int button) {
  if (button < std::numeric_limits<std::int16_t>::min() || button > std::numeric_limits<std::int16_t>::max())
    throw EMenuError(MenuRangeCheckError);
  page.Cells[variant][cell][slot] = static_cast<std::int16_t>(button);
}
