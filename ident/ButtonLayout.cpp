// The reader of the game's layout list "Buttons.txt": one line per
// command icon with its position, kind, image index and name. It follows the
// rules of a Pascal text file read: blanks (bytes 0..32) are skipped before
// each integer across line ends, an integer is at most 32 non-blank
// characters, the name is the rest of the line, and a Ctrl-Z byte ends the
// file.
#include <cerrno>
#include <istream>
#include <streambuf>
#include <string>
#include <utility>

#include "FileHandle.h"
#include "FileReadBuf.h"
#include "Ident.h"
#include "MemoryReadBuf.h"
#include "Utf8Path.h"

bool LayoutLoaded = false;

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

namespace {

std::string InOutErrorText(int code) {
  switch (code) {
    case InOutFileNotFound: return "File not found";
    case InOutPathNotFound: return "Invalid filename";
    case InOutAccessDenied: return "File access denied";
    case InOutInvalidNumericInput: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
  }
}

}  // namespace

EInOutError::EInOutError(int code, std::string detail)
    : EDetailedError(InOutErrorText(code), std::move(detail)), ErrorCode(code) {}

namespace {

using Traits = std::streambuf::traits_type;

constexpr int EndOfInput = -1;
constexpr int CtrlZ = 26;
constexpr std::size_t MaxNumberLength = 32;
// Icon names have at most 20 characters. A trimmed name longer than this can
// never match one, so only the fact that it is longer is kept.
constexpr std::size_t MaxNameKept = 64;

constexpr bool IsBlank(int c) { return c >= 0 && c <= ' '; }

// The text of one integer: a decimal number with an optional sign in the
// signed 32-bit range, or "$" / "0x" (a small x only) and one to eight
// hexadecimal digits without a sign, whose 32 bits are read as a signed value.
bool ParseInteger(std::string_view text, std::int32_t& value) {
  const bool dollar = text.starts_with('$');
  const bool zeroX = text.starts_with("0x");
  if (dollar || zeroX) {
    const std::string_view digits = text.substr(dollar ? 1 : 2);
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t bits = 0;
    for (char c : digits) {
      const int digit = HexDigitValue(c);
      if (digit < 0) return false;
      bits = bits << 4 | static_cast<std::uint32_t>(digit);
    }
    value = static_cast<std::int32_t>(bits);
    return true;
  }

  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  std::int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > std::int64_t{1} << 31) return false;  // 32 digits could overflow 64 bits
  }
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > INT32_MAX) return false;
  value = static_cast<std::int32_t>(signedValue);
  return true;
}

// One reading of the list: the position in the input, and the name of the
// line being read, kept in bounded memory.
class TLayoutReader {
 public:
  explicit TLayoutReader(std::streambuf& buf) : FBuf(buf) { FName.reserve(MaxNameKept); }

  void Run() {
    // The end-of-file test skips nothing: a single blank still makes a line.
    while (Peek() != EndOfInput) {
      std::int32_t position = 0, kind = 0, imageIndex = 0;
      // Nothing of a line whose numbers do not read is applied, and reading
      // stops there.
      if (!ReadInteger(position) || !ReadInteger(kind) || !ReadInteger(imageIndex))
        throw EInOutError(InOutInvalidNumericInput);
      const bool kept = ReadName();
      const std::int32_t row = kept ? FindIconByName(FName) : -1;
      if (row >= 0) Apply(IconTable[static_cast<std::size_t>(row)], position, kind, imageIndex);
    }
  }

 private:
  // The next byte 0..255, or EndOfInput at the end or at a Ctrl-Z, which is
  // never consumed, so the end stays.
  int Peek() {
    if (FAtEnd) return EndOfInput;
    const Traits::int_type c = FBuf.sgetc();
    if (Traits::eq_int_type(c, Traits::eof()) || c == CtrlZ) {
      FAtEnd = true;
      return EndOfInput;
    }
    return static_cast<int>(c);
  }
  void Consume() { FBuf.sbumpc(); }

  // Skips blanks, line ends included, then takes at most 32 non-blank
  // characters; the blank after them stays. At the end of the input the
  // value is 0 and there is no error.
  bool ReadInteger(std::int32_t& value) {
    int c;
    while ((c = Peek()) != EndOfInput && IsBlank(c)) Consume();
    if (c == EndOfInput) {
      value = 0;
      return true;
    }
    char text[MaxNumberLength];
    std::size_t length = 0;
    while (length < MaxNumberLength && (c = Peek()) != EndOfInput && !IsBlank(c)) {
      text[length++] = static_cast<char>(c);
      Consume();
    }
    return ParseInteger({text, length}, value);
  }

  // Reads the rest of the line into FName, leaving out every CR and trimming
  // the blanks at both ends, then consumes the LF. Returns false when the
  // trimmed name is longer than MaxNameKept: FName then holds only a part.
  bool ReadName() {
    FName.clear();
    std::string blanks;          // blanks after the last non-blank kept...
    std::size_t blankCount = 0;  // ...and how many there were
    bool tooLong = false;
    int c;
    while ((c = Peek()) != EndOfInput && c != '\n') {
      Consume();
      if (c == '\r' || tooLong) continue;
      if (IsBlank(c)) {
        if (!FName.empty()) {
          ++blankCount;
          if (blanks.size() < MaxNameKept) blanks.push_back(static_cast<char>(c));
        }
        continue;
      }
      if (FName.size() + blankCount + 1 > MaxNameKept) {
        tooLong = true;
        continue;
      }
      FName += blanks;  // all of them: blankCount < MaxNameKept here
      blanks.clear();
      blankCount = 0;
      FName.push_back(static_cast<char>(c));
    }
    if (c == '\n') Consume();
    return !tooLong;
  }

  static void Apply(TIconEntry& icon, std::int32_t position, std::int32_t kind, std::int32_t imageIndex) {
    // Truncating division and remainder, in 64 bits so that no position
    // overflows.
    const std::int64_t cell = std::int64_t{position} - 1;
    const bool rightHalf = kind == static_cast<std::int32_t>(TLayoutKind::RightHalf);
    const bool wholeCell = kind == static_cast<std::int32_t>(TLayoutKind::WholeCell);
    icon.Col = static_cast<std::int32_t>(cell % GridColumns) + (rightHalf ? TIconEntry::RightHalfColumn : 0);
    icon.Row = static_cast<std::int32_t>(cell / GridColumns);
    icon.Width = wholeCell ? TIconEntry::FullWidth : TIconEntry::HalfWidth;
    icon.Height = TIconEntry::PlacedHeight;
    icon.ImageIndex = imageIndex;
    icon.State.Defined = true;
  }

  std::streambuf& FBuf;
  bool FAtEnd = false;
  std::string FName;
};

// The code of a failed open: the system's reason (errno) as the I/O error
// codes have it. A folder, a pipe or a device in place of the file is
// refused as "File access denied".
int OpenErrorCode(int error, const std::filesystem::path& file) {
  switch (error) {
    case ENOENT: {
      // "File not found" when the folder is there, else "Invalid filename".
      std::error_code ignored;
      return std::filesystem::is_directory(file.has_parent_path() ? file.parent_path() : ".", ignored)
                 ? InOutFileNotFound
                 : InOutPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return InOutPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENXIO: return InOutAccessDenied;
    case EMFILE:
    case ENFILE: return InOutTooManyOpenFiles;
    case ENOMEM: return InOutNotEnoughMemory;
    default: return InOutReadFault;
  }
}

}  // namespace

void ReadButtonLayout(std::istream& in) {
  std::streambuf* buf = in.rdbuf();
  if (buf == nullptr) throw EInOutError(InOutReadFault);
  TLayoutReader reader(*buf);
  try {
    reader.Run();
  } catch (const std::ios_base::failure&) {
    throw EInOutError(InOutReadFault);
  }
}

void ReadButtonLayout(std::string_view bytes) {
  TMemoryReadBuf buf(bytes);
  TLayoutReader(buf).Run();
}

void LoadButtonLayout(const std::filesystem::path& layoutFile) {
  if (LayoutLoaded) return;
  LayoutLoaded = true;  // before the file is opened: a failed attempt is never repeated
  TFileHandle file = OpenRegularFile(layoutFile);
  if (!file) {
    const int error = errno, code = OpenErrorCode(error, layoutFile);
    if (error != ENOENT || code != InOutPathNotFound)
      throw EInOutError(code, Utf8Of(layoutFile) + ": " + SystemReason(error));
    throw EInOutError(code, "There is no folder " + Utf8Of(layoutFile.parent_path()) +
                                ". A game folder holds the folder \"interface\", with the layout list " +
                                Utf8Of(layoutFile.filename()) +
                                " and the icon sheets in it: start the editor in the game's folder, or name "
                                "that folder: tavrin GAME_FOLDER.");
  }
  TFileReadBuf buf(file.Get());
  std::istream in(&buf);
  ReadButtonLayout(in);
  if (!file.Close()) throw EInOutError(InOutReadFault);
}

void ClearButtonLayout() {
  for (TIconEntry& icon : IconTable) {
    icon.Col = 0;
    icon.Row = 0;
    icon.Width = 0;
    icon.Height = 0;
    icon.ImageIndex = 0;
    icon.State.Defined = false;
  }
}
