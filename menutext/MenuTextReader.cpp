#include "MenuTextReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstring>
#include <istream>

#include "AnsiCodec.h"
#include "MenuTextFormat.h"
#include "MenuTextWriter.h"

namespace {

// The most records of a kind that a menu file can hold and still load: their
// bytes fit a signed 32-bit size.
template <class T>
constexpr std::int64_t MaxRecords = INT32_MAX / static_cast<std::int64_t>(sizeof(T));

// Less text than any page's or button's lines take. A count reserves at
// most one record for this many bytes of the text.
constexpr std::size_t MinPageText = 256;
constexpr std::size_t MinButtonText = 64;

// The buffer's first size, and the size it grows to as the text goes on.
constexpr std::size_t FirstBufferBytes = std::size_t{4} << 10;
constexpr std::size_t ChunkBytes = std::size_t{1} << 20;

// The most of one line the buffer holds: more than the longest line of the
// form with its line end, "\r\n", so that what is held of a longer line is
// too long for any.
constexpr std::size_t HeldLineBytes = MenuTextMaxLineBytes + 2;
static_assert(HeldLineBytes < FirstBufferBytes, "a read always has room");

// The characters of words and numbers: letters, digits, "_" and "-".
constexpr std::array<bool, 256> WordChars = [] {
  std::array<bool, 256> chars{};
  for (int c = 0; c < 256; ++c)
    chars[static_cast<std::size_t>(c)] =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  return chars;
}();

bool IsWordChar(char c) { return WordChars[static_cast<std::uint8_t>(c)]; }

// The bytes that begin a character of a name as it is written: printable
// ASCII but the quote and the backslash, and the bytes of UTF-8 forms.
constexpr std::array<bool, 256> NameChars = [] {
  std::array<bool, 256> chars{};
  for (int c = 0; c < 256; ++c)
    chars[static_cast<std::size_t>(c)] = (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') || c >= 0x80;
  return chars;
}();

// HexDigitValue of each byte, looked up in place of a call: names of escapes
// and tails have many.
const std::array<std::int8_t, 256> HexDigits = [] {
  std::array<std::int8_t, 256> digits{};
  for (int c = 0; c < 256; ++c)
    digits[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(HexDigitValue(static_cast<char>(c)));
  return digits;
}();

int HexDigit(char c) { return HexDigits[static_cast<std::uint8_t>(c)]; }

std::string Quote(std::string_view word) { return "\"" + std::string(word) + "\""; }

}  // namespace

TMenuTextReader::TMenuTextReader(std::istream& in)
    : FIn(in), FStart(static_cast<std::streamoff>(in.tellg())), FSize(-1), FBuffer(FirstBufferBytes) {
  if (FStart < 0) return;
  in.seekg(0, std::ios::end);
  const auto end = static_cast<std::streamoff>(in.tellg());
  in.clear();
  in.seekg(FStart);
  if (end >= FStart) FSize = end - FStart;
}

// Moves the line that begins at FNext, and what follows it, to the front of
// the buffer and reads on until a whole line is held. Of a line longer than
// any of the form only its first HeldLineBytes are held, with a line end put
// after them, and nothing more is read: that is enough to refuse the line,
// or to pass over it as a comment, whose rest the next fill then reads and
// drops. A last line without a line end gets one. False when no line is
// left.
bool TMenuTextReader::Fill() {
  if (FEnd) return false;
  std::size_t held = FText.size() - FNext;
  std::memmove(FBuffer.data(), FBuffer.data() + FNext, held);
  FNext = 0;
  FLastLineEnd = NoLineEnd;
  while (FLastLineEnd == NoLineEnd) {
    if (held > HeldLineBytes) {  // all of it the start of one line
      held = HeldLineBytes;
      FBuffer[held] = '\n';
      FLastLineEnd = held++;
      FCutLine = true;
      break;
    }
    // A long text takes a larger buffer.
    if (FRead >= FBuffer.size() && FBuffer.size() < ChunkBytes) FBuffer.resize(FBuffer.size() * 2);
    char* const first = FBuffer.data() + held;
    FIn.read(first, static_cast<std::streamsize>(FBuffer.size() - held));
    auto got = static_cast<std::size_t>(FIn.gcount());
    if (FIn.bad()) throw EMenuError(TMenuErrorCode::StreamRead);
    if (got == 0) {
      FEnd = true;
      if (held == 0) break;
      FBuffer[held] = '\n';
      FLastLineEnd = held++;
      FAddedLineEnd = true;
      break;
    }
    if (FRead == 0 && std::string_view(first, got).starts_with("\xEF\xBB\xBF")) {  // a byte order mark
      std::memmove(first, first + 3, got - 3);
      FRead = 3;
      got -= 3;
    }
    FRead += got;
    if (FCutLine) {  // the rest of a comment that was cut, dropped
      const void* lineEnd = std::memchr(first, '\n', got);
      if (!lineEnd) continue;
      got -= static_cast<std::size_t>(static_cast<const char*>(lineEnd) - first) + 1;
      std::memmove(first, static_cast<const char*>(lineEnd) + 1, got);
      FCutLine = false;
    }
    const std::size_t lineEnd = std::string_view(first, got).rfind('\n');
    if (lineEnd != std::string_view::npos) FLastLineEnd = held + lineEnd;
    held += got;
  }
  FText = {FBuffer.data(), held};
  return HasLine();
}

bool TMenuTextReader::NextLine() {
  while (HasLine() || Fill()) {
    ++FLine;
    FLineStart = FPos = FNext;
    SkipBlanks();
    if (!AtLineEnd() && Peek() != '#') return true;
    // A blank line, or a comment of any length once its "#" is held.
    if (TooLong(AtLineEnd() ? FPos : FPos + 1)) FailTooLong();
    const void* lineEnd = std::memchr(FText.data() + FPos, '\n', FText.size() - FPos);
    FNext = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - FText.data()) + 1;
  }
  // The end of the text: after its last line, or at the end of a last line
  // that had no line end.
  FTextEnded = true;
  if (FAddedLineEnd) {
    FLine = std::max<std::size_t>(FLine, 1);
    FPos = FText.size() - 1;
  } else {
    ++FLine;
    FLineStart = FPos = FText.size();
  }
  return false;
}

template <class TWhat>
void TMenuTextReader::Line(const TWhat& expected) {
  if (!NextLine()) Fail("the text ends; expected " + expected());
}

std::size_t TMenuTextReader::Column(std::size_t pos) const {
  std::size_t column = 1;
  for (std::size_t i = FLineStart; i < pos; ++i) column += (static_cast<std::uint8_t>(FText[i]) & 0xC0) != 0x80;
  return column;
}

bool TMenuTextReader::TooLong(std::size_t known) const { return known - FLineStart > MenuTextMaxLineBytes; }

void TMenuTextReader::FailTooLong() const {
  throw EMenuTextError(FLine, Column(FLineStart + MenuTextMaxLineBytes),
                       "a line of the text form holds at most " + std::to_string(MenuTextMaxLineBytes) + " bytes");
}

void TMenuTextReader::Fail(const std::string& message) const {
  // A line longer than any of the form is refused as such, wherever its
  // reading failed.
  if (!FTextEnded) {
    auto end = static_cast<std::size_t>(
        static_cast<const char*>(std::memchr(FText.data() + FPos, '\n', FText.size() - FPos)) - FText.data());
    if (end > FLineStart && FText[end - 1] == '\r') --end;
    if (TooLong(end)) FailTooLong();
  }
  throw EMenuTextError(FLine, Column(FPos), message);
}

bool TMenuTextReader::AtLineEnd() const { return Peek() == '\n' || (Peek() == '\r' && FText[FPos + 1] == '\n'); }

void TMenuTextReader::SkipBlanks() {
  while (Peek() == ' ' || Peek() == '\t') ++FPos;
}

void TMenuTextReader::EndOfLine() {
  SkipBlanks();
  if (!AtLineEnd()) Fail("expected the end of the line");
  if (TooLong(FPos)) FailTooLong();
  FNext = FPos + (Peek() == '\r' ? 2 : 1);
}

bool TMenuTextReader::IsWord(std::string_view word) {
  SkipBlanks();
  const std::size_t end = FPos + word.size();
  for (std::size_t i = 0; i < word.size(); ++i)
    if (FText[FPos + i] != word[i]) return false;  // at the latest at the line end
  if (IsWordChar(FText[end])) return false;
  FPos = end;
  return true;
}

void TMenuTextReader::Expect(std::string_view word) {
  if (!IsWord(word)) Fail("expected " + Quote(word));
}

void TMenuTextReader::Expect(char c) {
  SkipBlanks();
  if (Peek() == c) {
    ++FPos;
    return;
  }
  Fail("expected " + Quote(std::string_view(&c, 1)));
}

bool TMenuTextReader::ParseNumber(std::int64_t& value) {
  SkipBlanks();
  const char* const first = FText.data() + FPos;
  const char* end = first + 1;
  if (*first >= '0' && *first <= '9' && !IsWordChar(*end)) {
    value = *first - '0';  // most numbers of a menu are a single digit
  } else {
    const auto result = std::from_chars(first, FText.data() + FText.size(), value);
    if (result.ec != std::errc() || IsWordChar(*result.ptr)) return false;
    end = result.ptr;
  }
  FPos = static_cast<std::size_t>(end - FText.data());
  return true;
}

std::int64_t TMenuTextReader::Number(std::int64_t min, std::int64_t max, std::string_view what) {
  const std::size_t start = FPos;
  std::int64_t value = 0;
  if (!ParseNumber(value) || value < min || value > max) {
    FPos = start;
    SkipBlanks();
    Fail(std::string(what) + ": expected a number in " + std::to_string(min) + ".." + std::to_string(max));
  }
  return value;
}

bool TMenuTextReader::IsNumber(std::int64_t expected) {
  const std::size_t start = FPos;
  std::int64_t value = 0;
  if (ParseNumber(value) && value == expected) return true;
  FPos = start;
  return false;
}

void TMenuTextReader::ExpectNumber(std::int64_t expected, std::string_view what) {
  SkipBlanks();
  if (!IsNumber(expected)) Fail("expected " + std::string(what) + " " + std::to_string(expected));
}

std::size_t TMenuTextReader::String(char (&bytes)[TShortString::Capacity]) {
  SkipBlanks();
  if (Peek() != '"') Fail("expected a name in double quotes");
  // Kept in locals: the bytes written could otherwise be this object's.
  const TAnsiCodec& codec = TAnsiCodec::Windows1252();
  const char* const text = FText.data();
  const std::size_t size = FText.size();
  std::size_t pos = FPos + 1;
  std::size_t count = 0;
  auto fail = [&](const char* message) {
    FPos = pos;
    Fail(message);
  };
  for (;;) {
    const char c = text[pos];
    auto byte = static_cast<std::uint8_t>(c);
    std::size_t length = 1;
    if (NameChars[byte]) {
      const TAnsiCodec::TEncoded encoded = codec.Encode({text + pos, size - pos});
      if (encoded.Length == 0)
        fail("not a Windows-1252 character written in UTF-8; write such a byte as \\x and two hex digits");
      byte = encoded.Byte;
      length = encoded.Length;
    } else if (c == '\\') {
      const char escaped = text[pos + 1];
      int high = -1, low = -1;
      if (escaped == 'x' && (high = HexDigit(text[pos + 2])) >= 0 && (low = HexDigit(text[pos + 3])) >= 0) {
        byte = static_cast<std::uint8_t>(high << 4 | low);
        length = 4;
      } else if (escaped == '"' || escaped == '\\') {
        byte = static_cast<std::uint8_t>(escaped);
        length = 2;
      } else {
        fail("unknown escape; a name knows \\\", \\\\ and \\x with two hex digits");
      }
    } else if (c == '"') {
      break;
    } else {
      if (c == '\n' || (c == '\r' && text[pos + 1] == '\n')) fail("the closing quote is missing");
      fail("a control character in a name; write it as \\x and two hex digits");
    }
    if (count == TShortString::Capacity) fail("a name holds at most 50 bytes");
    bytes[count++] = static_cast<char>(byte);
    pos += length;
  }
  FPos = pos + 1;
  return count;
}

void TMenuTextReader::ShortString(TShortString& text) {
  std::memset(&text, 0, sizeof text);
  text.Length = static_cast<std::uint8_t>(String(text.Chars));
  SkipBlanks();
  const std::size_t start = FPos;
  if (IsWord("length")) {
    if (text.Length != TShortString::Capacity) {
      FPos = start;
      Fail("a length is given only after a name of 50 bytes");
    }
    text.Length = static_cast<std::uint8_t>(Number(TShortString::Capacity + 1, 255, "the length"));
  } else if (IsWord("tail")) {
    SkipBlanks();
    std::size_t at = text.Length;
    if (HexDigit(Peek()) < 0) Fail("expected the tail's bytes in hex");
    while (HexDigit(Peek()) >= 0) {
      if (HexDigit(FText[FPos + 1]) < 0) Fail("expected two hex digits for each byte");
      if (at == TShortString::Capacity) Fail("the tail reaches past the 50 bytes of the name");
      text.Chars[at++] = static_cast<char>(HexDigit(Peek()) << 4 | HexDigit(FText[FPos + 1]));
      FPos += 2;
    }
  } else if (IsWordChar(Peek())) {
    Fail("expected \"length\", \"tail\" or the end of the line");
  }
}

void TMenuTextReader::Field(const TMenuTextField& field, void* record) {
  Line([&] { return Quote(field.Name); });
  Expect(field.Name);
  char* at = static_cast<char*>(record) + field.Offset;
  if (field.Kind == TMenuTextField::Text) {
    TShortString text;
    ShortString(text);
    std::memcpy(at, &text, sizeof text);
  } else {
    const std::int64_t value = Number(field.Min(), field.Max(), field.Name);
    if (field.Size == 1) {
      *at = static_cast<char>(value);
    } else {
      const auto bits = static_cast<std::uint16_t>(value);
      std::memcpy(at, &bits, sizeof bits);
    }
  }
  EndOfLine();
}

std::int16_t TMenuTextReader::Slot() {
  const auto value = static_cast<std::int16_t>(Number(INT16_MIN, INT16_MAX, "a button number"));
  SkipBlanks();
  if (Peek() == '"') {
    char bytes[TShortString::Capacity];
    const std::string_view name(bytes, String(bytes));
    if (FButtons)
      WarnOfName(value, name);
    else
      NoteName(value, name);
  }
  return value;
}

void TMenuTextReader::ReadPage(TCommPage& page) {
  for (const TMenuTextField& field : PageFields) Field(field, &page);
  for (int variant = 0; variant < VariantCount; ++variant) {
    for (int cell = 0; cell < CellCount; ++cell) {
      const auto label = [&] { return Quote(std::string(VariantNames[variant]) + " " + std::to_string(cell) + ":"); };
      Line(label);
      const std::size_t start = FPos;
      if (!IsWord(VariantNames[variant]) || !IsNumber(cell) || (SkipBlanks(), Peek() != ':')) {
        FPos = start;
        Fail("expected " + label());
      }
      ++FPos;
      page.Cells[variant][cell][0] = Slot();
      Expect('|');
      page.Cells[variant][cell][1] = Slot();
      EndOfLine();
    }
  }
}

void TMenuTextReader::ReadButton(TCommButton& button) {
  for (const TMenuTextField& field : ButtonFields) Field(field, &button);
}

void TMenuTextReader::NoteName(std::int16_t value, std::string_view name) {
  const auto bits = static_cast<std::uint16_t>(value);
  auto& group = FSeenNames[bits >> 8];
  if (!group) group = std::make_unique<TSeenGroup>();
  TSeenName& seen = (*group)[bits & 0xFF];
  if (!seen.Seen) {
    seen = {static_cast<std::uint32_t>(FSeenText.size()), static_cast<std::uint8_t>(name.size()), true};
    FSeenText += name;
  } else if (std::string_view(FSeenText).substr(seen.Offset, seen.Length) != name) {
    FNamesDiffer = true;
  }
}

bool TMenuTextReader::NamesAgree(const TRecords<TCommButton>& buttons) const {
  if (FNamesDiffer) return false;
  for (std::size_t high = 0; high < FSeenNames.size(); ++high)
    for (std::size_t low = 0; FSeenNames[high] && low < FSeenNames[high]->size(); ++low) {
      const TSeenName& seen = (*FSeenNames[high])[low];
      const auto value = static_cast<std::int16_t>(high << 8 | low);
      if (seen.Seen && (value <= 0 || static_cast<std::size_t>(value) > buttons.size() ||
                        buttons[static_cast<std::size_t>(value - 1)].Name.Text() !=
                            std::string_view(FSeenText).substr(seen.Offset, seen.Length)))
        return false;
    }
  return true;
}

void TMenuTextReader::WarnOfName(std::int16_t value, std::string_view name) const {
  if (value > 0 && static_cast<std::size_t>(value) <= FButtons->size()) {
    const std::string_view actual = (*FButtons)[static_cast<std::size_t>(value - 1)].Name.Text();
    if (actual != name)
      (*FWarn)(FLine, "button " + std::to_string(value) + " is named " + TMenuTextWriter::Quoted(actual) + ", not " +
                          TMenuTextWriter::Quoted(name));
  } else {
    (*FWarn)(FLine, "no button has the number " + std::to_string(value) + "; the name " +
                        TMenuTextWriter::Quoted(name) + " beside it is ignored");
  }
}

void TMenuTextReader::Read(TCommButtonMenu& menu, const TWarn& warn) {
  TRecords<TCommPage> pages;
  TRecords<TCommButton> buttons;
  Parse(pages, buttons);
  if (warn && !NamesAgree(buttons)) {
    FIn.clear();
    if (FStart < 0 || !FIn.seekg(FStart)) {
      warn(0, "names beside cell values differ from their buttons' names; the text cannot be read again to show where");
    } else {
      TMenuTextReader again(FIn);
      again.FButtons = &buttons;
      again.FWarn = &warn;
      TRecords<TCommPage> pagesAgain;
      TRecords<TCommButton> buttonsAgain;
      again.Parse(pagesAgain, buttonsAgain);
    }
  }
  menu.Assign(std::move(pages), std::move(buttons));
}

void TMenuTextReader::Parse(TRecords<TCommPage>& pages, TRecords<TCommButton>& buttons) {
  Line([] { return Quote(std::string(MenuTextName) + " " + std::to_string(MenuTextVersion)); });
  Expect(MenuTextName);
  ExpectNumber(MenuTextVersion, "version");
  EndOfLine();
  Line([] { return Quote("pages"); });
  Expect("pages");
  const auto pageCount = static_cast<std::size_t>(Number(0, MaxRecords<TCommPage>, "the page count"));
  EndOfLine();
  Line([] { return Quote("buttons"); });
  Expect("buttons");
  const auto buttonCount = static_cast<std::size_t>(Number(0, MaxRecords<TCommButton>, "the button count"));
  EndOfLine();

  auto allPages = [&] {
    if (pages.size() != pageCount)
      Fail("the header counts " + std::to_string(pageCount) + " pages, the text holds " + std::to_string(pages.size()));
  };
  while (NextLine()) {
    const std::size_t start = FPos;
    if (IsWord("page")) {
      FPos = start;
      if (!buttons.empty()) Fail("the pages come before the buttons");
      if (pages.size() == pageCount) Fail("more pages than the header's " + std::to_string(pageCount));
      Expect("page");
      ExpectNumber(static_cast<std::int64_t>(pages.size() + 1), "page");
      EndOfLine();
      if (pages.empty() && FSize > 0) pages.reserve(std::min(pageCount, static_cast<std::size_t>(FSize) / MinPageText));
      ReadPage(pages.emplace_back());
    } else if (IsWord("button")) {
      FPos = start;
      if (buttons.empty()) allPages();
      if (buttons.size() == buttonCount) Fail("more buttons than the header's " + std::to_string(buttonCount));
      Expect("button");
      ExpectNumber(static_cast<std::int64_t>(buttons.size() + 1), "button");
      EndOfLine();
      if (buttons.empty() && FSize > 0)
        buttons.reserve(std::min(buttonCount, static_cast<std::size_t>(FSize) / MinButtonText));
      ReadButton(buttons.emplace_back());
    } else {
      Fail(buttons.empty() ? "expected \"page\" or \"button\"" : "expected \"button\"");
    }
  }
  allPages();
  if (buttons.size() != buttonCount)
    Fail("the header counts " + std::to_string(buttonCount) + " buttons, the text holds " +
         std::to_string(buttons.size()));
}
