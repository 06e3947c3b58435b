#include "MenuTextReader.h"

#include <algorithm>
#include <array>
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

// The sizes of the blocks that hold the named slots: small for a small text,
// growing to this largest size.
constexpr std::size_t MinNamedSlotBlock = 4096;
constexpr std::size_t MaxNamedSlotBlock = std::size_t{1} << 20;

// The characters of words and numbers: letters, digits, "_" and "-".
constexpr std::array<bool, 256> WordChars = [] {
  std::array<bool, 256> chars{};
  for (int c = 0; c < 256; ++c)
    chars[static_cast<std::size_t>(c)] =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  return chars;
}();

bool IsWordChar(char c) { return WordChars[static_cast<std::uint8_t>(c)]; }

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

template <class TWhat>
void TMenuTextReader::Line(const TWhat& expected) {
  if (!NextLine()) Fail("the text ends; expected " + expected());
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

bool TMenuTextReader::ParseNumber(std::int64_t& value) {
  SkipBlanks();
  const char* const first = FText.data() + FPos;
  const char* const last = FText.data() + FLineEnd;
  const char* end;
  if (first < last && *first >= '0' && *first <= '9' && (first + 1 == last || !IsWordChar(first[1]))) {
    // Most numbers of a menu are a single digit.
    value = *first - '0';
    end = first + 1;
  } else {
    const auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || (result.ptr < last && IsWordChar(*result.ptr))) return false;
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
  if (FPos >= FLineEnd || FText[FPos] != '"') Fail("expected a name in double quotes");
  // Kept in locals: the bytes written could otherwise be this object's.
  const char* const text = FText.data();
  const std::size_t end = FLineEnd;
  std::size_t pos = FPos + 1;
  std::size_t count = 0;
  auto fail = [&](const char* message) {
    FPos = pos;
    Fail(message);
  };
  for (;;) {
    if (pos >= end) fail("the closing quote is missing");
    const char c = text[pos];
    if (c == '"') break;
    auto byte = static_cast<std::uint8_t>(c);
    std::size_t length = 1;
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      // printable ASCII, itself
    } else if (c == '\\') {
      const char escaped = pos + 1 < end ? text[pos + 1] : '\0';
      if (escaped == '"' || escaped == '\\') {
        byte = static_cast<std::uint8_t>(escaped);
        length = 2;
      } else if (escaped == 'x' && pos + 3 < end && HexValue(text[pos + 2]) >= 0 && HexValue(text[pos + 3]) >= 0) {
        byte = static_cast<std::uint8_t>(HexValue(text[pos + 2]) << 4 | HexValue(text[pos + 3]));
        length = 4;
      } else {
        fail("unknown escape; a name knows \\\", \\\\ and \\x with two hex digits");
      }
    } else if (byte < 0x80) {
      fail("a control character in a name; write it as \\x and two hex digits");
    } else {
      const TAnsiCodec::TEncoded encoded = TAnsiCodec::Windows1252().Encode({text + pos, end - pos});
      if (encoded.Length == 0)
        fail("not a Windows-1252 character written in UTF-8; write such a byte as \\x and two hex digits");
      byte = encoded.Byte;
      length = encoded.Length;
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
  if (FPos < FLineEnd && FText[FPos] == '"') {
    const std::size_t position = FPos;
    char name[TShortString::Capacity];
    AddNamedSlot(position, value, {name, String(name)});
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
      if (Word() != VariantNames[variant] || !IsNumber(cell) || (SkipBlanks(), FPos == FLineEnd) ||
          FText[FPos] != ':') {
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

void TMenuTextReader::AddNamedSlot(std::size_t position, std::int16_t value, std::string_view name) {
  const std::uint64_t key = position << 16 | static_cast<std::uint16_t>(value);
  const std::size_t size = sizeof key + 1 + name.size();
  if (FNamedSlots.empty() || FNamedSlots.back().size() + size > FNamedSlots.back().capacity())
    FNamedSlots.emplace_back().reserve(std::min(MaxNamedSlotBlock, MinNamedSlotBlock << FNamedSlots.size()));
  std::string& block = FNamedSlots.back();
  block.append(reinterpret_cast<const char*>(&key), sizeof key);
  block.push_back(static_cast<char>(name.size()));
  block.append(name);
}

void TMenuTextReader::CheckNames(const TRecords<TCommButton>& buttons, const TWarn& warn) {
  std::size_t line = 1, counted = 0;  // the line at position `counted`
  for (const std::string& block : FNamedSlots)
    for (std::size_t at = 0; at < block.size();) {
      std::uint64_t key;
      std::memcpy(&key, block.data() + at, sizeof key);
      const std::size_t slot = key >> 16;
      const auto value = static_cast<std::int16_t>(key & 0xFFFF);
      const std::string_view name(block.data() + at + sizeof key + 1,
                                  static_cast<std::uint8_t>(block[at + sizeof key]));
      at += sizeof key + 1 + name.size();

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
      if (warn) warn(line, message);
    }
}

void TMenuTextReader::Read(TCommButtonMenu& menu, const TWarn& warn) {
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
