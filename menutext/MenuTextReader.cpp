#include "MenuTextReader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

#include "AnsiCodec.h"
#include "MenuTextFormat.h"
#include "MenuTextWriter.h"

namespace {

// The most records of a kind that a menu file can hold and still load: their
// bytes fit a signed 32-bit size.
template <class T>
constexpr std::int64_t MaxRecords = INT32_MAX / static_cast<std::int64_t>(sizeof(T));

// Less text than any page's or button's lines take. A count reserves at
// most one record for this many bytes of the text that follows.
constexpr std::size_t MinPageText = 256;
constexpr std::size_t MinButtonText = 64;

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Quote(std::string_view word) { return "\"" + std::string(word) + "\""; }

}  // namespace

TMenuTextReader::TMenuTextReader(std::string_view text) : FText(text) {
  if (FText.starts_with("\xEF\xBB\xBF")) FNext = 3;  // a byte order mark
}

bool TMenuTextReader::NextLine() {
  while (FNext < FText.size()) {
    ++FLine;
    FLineStart = FNext;
    const void* newline = std::memchr(FText.data() + FNext, '\n', FText.size() - FNext);
    std::size_t end =
        newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - FText.data()) : FText.size();
    FNext = newline ? end + 1 : end;
    if (end > FLineStart && FText[end - 1] == '\r') --end;
    FLineEnd = end;
    FPos = FLineStart;
    SkipBlanks();
    if (FPos < FLineEnd && FText[FPos] != '#') return true;
  }
  // The end of the text: after its last line, or at the end of a last line
  // that has no line end.
  if (FLine == 0 || FText.back() == '\n') {
    ++FLine;
    FLineStart = FText.size();
  }
  FPos = FLineEnd = FText.size();
  FNext = FText.size() + 1;  // once only
  return false;
}

void TMenuTextReader::Line(std::string_view expected) {
  if (!NextLine()) Fail("the text ends; expected " + std::string(expected));
}

void TMenuTextReader::Fail(const std::string& message) const {
  std::size_t column = 1;
  for (std::size_t i = FLineStart; i < FPos; ++i) column += (static_cast<std::uint8_t>(FText[i]) & 0xC0) != 0x80;
  throw EMenuTextError(FLine, column, message);
}

void TMenuTextReader::SkipBlanks() {
  while (FPos < FLineEnd && (FText[FPos] == ' ' || FText[FPos] == '\t')) ++FPos;
}

void TMenuTextReader::EndOfLine() {
  SkipBlanks();
  if (FPos != FLineEnd) Fail("expected the end of the line");
}

std::string_view TMenuTextReader::Word() {
  SkipBlanks();
  const std::size_t start = FPos;
  while (FPos < FLineEnd && IsWordChar(FText[FPos])) ++FPos;
  return FText.substr(start, FPos - start);
}

void TMenuTextReader::Expect(std::string_view word) {
  SkipBlanks();
  const std::size_t start = FPos;
  if (Word() == word) return;
  FPos = start;
  Fail("expected " + Quote(word));
}

void TMenuTextReader::Expect(char c) {
  SkipBlanks();
  if (FPos < FLineEnd && FText[FPos] == c) {
    ++FPos;
    return;
  }
  Fail("expected " + Quote(std::string_view(&c, 1)));
}

std::int64_t TMenuTextReader::Number(std::int64_t min, std::int64_t max, std::string_view what) {
  SkipBlanks();
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(FText.data() + FPos, FText.data() + FLineEnd, value);
  if (error != std::errc() || value < min || value > max || (end < FText.data() + FLineEnd && IsWordChar(*end)))
    Fail(std::string(what) + ": expected a number in " + std::to_string(min) + ".." + std::to_string(max));
  FPos = static_cast<std::size_t>(end - FText.data());
  return value;
}

void TMenuTextReader::ExpectNumber(std::int64_t expected, std::string_view what) {
  SkipBlanks();
  const std::size_t start = FPos;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(FText.data() + FPos, FText.data() + FLineEnd, value);
  if (error != std::errc() || value != expected || (end < FText.data() + FLineEnd && IsWordChar(*end))) {
    FPos = start;
    Fail("expected " + std::string(what) + " " + std::to_string(expected));
  }
  FPos = static_cast<std::size_t>(end - FText.data());
}

std::size_t TMenuTextReader::String(char (&bytes)[TShortString::Capacity]) {
  SkipBlanks();
  if (FPos >= FLineEnd || FText[FPos] != '"') Fail("expected a name in double quotes");
  ++FPos;
  const TAnsiCodec& codec = TAnsiCodec::Windows1252();
  std::size_t count = 0;
  for (;;) {
    if (FPos >= FLineEnd) Fail("the closing quote is missing");
    const char c = FText[FPos];
    if (c == '"') {
      ++FPos;
      return count;
    }
    std::uint8_t byte;
    std::size_t length;
    if (c == '\\') {
      const char escaped = FPos + 1 < FLineEnd ? FText[FPos + 1] : '\0';
      if (escaped == '"' || escaped == '\\') {
        byte = static_cast<std::uint8_t>(escaped);
        length = 2;
      } else if (escaped == 'x' && FPos + 3 < FLineEnd && HexValue(FText[FPos + 2]) >= 0 &&
                 HexValue(FText[FPos + 3]) >= 0) {
        byte = static_cast<std::uint8_t>(HexValue(FText[FPos + 2]) << 4 | HexValue(FText[FPos + 3]));
        length = 4;
      } else {
        Fail("unknown escape; a name knows \\\", \\\\ and \\x with two hex digits");
      }
    } else if (static_cast<std::uint8_t>(c) < 0x20 || c == 0x7F) {
      Fail("a control character in a name; write it as \\x and two hex digits");
    } else {
      const TAnsiCodec::TEncoded encoded = codec.Encode(FText.substr(FPos, FLineEnd - FPos));
      if (encoded.Length == 0)
        Fail("not a Windows-1252 character written in UTF-8; write such a byte as \\x and two hex digits");
      byte = encoded.Byte;
      length = encoded.Length;
    }
    if (count == TShortString::Capacity) Fail("a name holds at most 50 bytes");
    bytes[count++] = static_cast<char>(byte);
    FPos += length;
  }
}

void TMenuTextReader::ShortString(TShortString& text) {
  std::memset(&text, 0, sizeof text);
  text.Length = static_cast<std::uint8_t>(String(text.Chars));
  SkipBlanks();
  const std::size_t start = FPos;
  const std::string_view word = Word();
  if (word == "length") {
    if (text.Length != TShortString::Capacity) {
      FPos = start;
      Fail("a length is given only after a name of 50 bytes");
    }
    text.Length = static_cast<std::uint8_t>(Number(TShortString::Capacity + 1, 255, "the length"));
  } else if (word == "tail") {
    SkipBlanks();
    std::size_t at = text.Length;
    if (FPos >= FLineEnd || HexValue(FText[FPos]) < 0) Fail("expected the tail's bytes in hex");
    while (FPos < FLineEnd && HexValue(FText[FPos]) >= 0) {
      if (FPos + 1 >= FLineEnd || HexValue(FText[FPos + 1]) < 0) Fail("expected two hex digits for each byte");
      if (at == TShortString::Capacity) Fail("the tail reaches past the 50 bytes of the name");
      text.Chars[at++] = static_cast<char>(HexValue(FText[FPos]) << 4 | HexValue(FText[FPos + 1]));
      FPos += 2;
    }
  } else if (!word.empty()) {
    FPos = start;
    Fail("expected \"length\", \"tail\" or the end of the line");
  }
}

void TMenuTextReader::Field(const TMenuTextField& field, void* record) {
  Line(Quote(field.Name));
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
  SkipBlanks();
  const std::size_t start = FPos;
  const auto value = static_cast<std::int16_t>(Number(INT16_MIN, INT16_MAX, "a button number"));
  SkipBlanks();
  if (FPos < FLineEnd && FText[FPos] == '"') {
    char name[TShortString::Capacity];
    String(name);
    FNamedSlots.push_back(start);
  }
  return value;
}

void TMenuTextReader::ReadPage(TCommPage& page) {
  for (const TMenuTextField& field : PageFields) Field(field, &page);
  for (int variant = 0; variant < VariantCount; ++variant) {
    for (int cell = 0; cell < CellCount; ++cell) {
      const std::string label = std::string(VariantNames[variant]) + " " + std::to_string(cell) + ":";
      Line(Quote(label));
      if (Word() != VariantNames[variant]) {
        FPos = FLineStart;
        SkipBlanks();
        Fail("expected " + Quote(label));
      }
      ExpectNumber(cell, std::string(VariantNames[variant]) + " cell");
      Expect(':');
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

void TMenuTextReader::SeekTo(std::size_t position) {
  FPos = position;
  const void* newline = std::memchr(FText.data() + FPos, '\n', FText.size() - FPos);
  FLineEnd = newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - FText.data()) : FText.size();
  if (FLineEnd > FPos && FText[FLineEnd - 1] == '\r') --FLineEnd;
}

void TMenuTextReader::CheckNames(const TRecords<TCommButton>& buttons, const TWarn& warn) {
  std::size_t line = 1, counted = 0;  // the line at position `counted`
  char bytes[TShortString::Capacity];
  for (const std::size_t slot : FNamedSlots) {
    SeekTo(slot);
    const std::int64_t value = Number(INT16_MIN, INT16_MAX, "a button number");
    const std::string_view name(bytes, String(bytes));
    std::string message;
    if (value > 0 && static_cast<std::size_t>(value) <= buttons.size()) {
      const std::string_view actual = buttons[static_cast<std::size_t>(value - 1)].Name.Text();
      if (actual != name)
        message = "button " + std::to_string(value) + " is named " + TMenuTextWriter::Quoted(actual) + ", not " +
                  TMenuTextWriter::Quoted(name);
    } else {
      message = "no button has the number " + std::to_string(value) + "; the name " + TMenuTextWriter::Quoted(name) +
                " beside it is ignored";
    }
    if (message.empty()) continue;
    line += static_cast<std::size_t>(std::count(FText.begin() + static_cast<std::ptrdiff_t>(counted),
                                                FText.begin() + static_cast<std::ptrdiff_t>(slot), '\n'));
    counted = slot;
    warn(line, message);
  }
}

void TMenuTextReader::Read(TCommButtonMenu& menu, const TWarn& warn) {
  Line(Quote(std::string(MenuTextName) + " " + std::to_string(MenuTextVersion)));
  Expect(MenuTextName);
  ExpectNumber(MenuTextVersion, "version");
  EndOfLine();
  Line(Quote("pages"));
  Expect("pages");
  const auto pageCount = static_cast<std::size_t>(Number(0, MaxRecords<TCommPage>, "the page count"));
  EndOfLine();
  Line(Quote("buttons"));
  Expect("buttons");
  const auto buttonCount = static_cast<std::size_t>(Number(0, MaxRecords<TCommButton>, "the button count"));
  EndOfLine();

  TRecords<TCommPage> pages;
  TRecords<TCommButton> buttons;
  auto allPages = [&] {
    if (pages.size() != pageCount)
      Fail("the header counts " + std::to_string(pageCount) + " pages, the text holds " + std::to_string(pages.size()));
  };
  while (NextLine()) {
    const std::size_t start = FPos;
    const std::string_view word = Word();
    if (word == "page" && buttons.empty()) {
      if (pages.size() == pageCount) {
        FPos = start;
        Fail("more pages than the header's " + std::to_string(pageCount));
      }
      ExpectNumber(static_cast<std::int64_t>(pages.size() + 1), "page");
      EndOfLine();
      if (pages.empty()) pages.reserve(std::min(pageCount, (FText.size() - FPos) / MinPageText));
      ReadPage(pages.emplace_back());
    } else if (word == "button") {
      FPos = start;
      if (buttons.empty()) allPages();
      if (buttons.size() == buttonCount) Fail("more buttons than the header's " + std::to_string(buttonCount));
      Word();
      ExpectNumber(static_cast<std::int64_t>(buttons.size() + 1), "button");
      EndOfLine();
      if (buttons.empty()) buttons.reserve(std::min(buttonCount, (FText.size() - FPos) / MinButtonText));
      ReadButton(buttons.emplace_back());
    } else {
      FPos = start;
      Fail(word == "page"    ? "the pages come before the buttons"
           : buttons.empty() ? "expected \"page\" or \"button\""
                             : "expected \"button\"");
    }
  }
  allPages();
  if (buttons.size() != buttonCount)
    Fail("the header counts " + std::to_string(buttonCount) + " buttons, the text holds " +
         std::to_string(buttons.size()));

  CheckNames(buttons, warn);
  menu.Assign(std::move(pages), std::move(buttons));
}
