/*
 * Formats a menu's records as text lines in one buffer and hands that buffer to the stream in
 * large pieces. Write puts the header, then the pages, then the buttons; each field goes through
 * PutField and each cell slot through PutSlot. The Put methods advance FPos without checking for
 * space, so Room has to come before a line begins, not inside it. Quoting looks up a ready form
 * for each byte in a table, which the static Quoted shares. The stream's state is tested once, at
 * the end of Write.
 */
#include "MenuTextWriter.h"

#include <array>
#include <charconv>
#include <cstring>
#include <ostream>

#include "AnsiCodec.h"
#include "MenuTextFormat.h"

namespace {

constexpr std::size_t BufferBytes = std::size_t{1} << 20;

constexpr char HexDigits[] = "0123456789ABCDEF";

// How a byte of a name is written between the quotes.
struct TByteText {
  // The longest form, \xHH, fills all four; the UTF-8 of a Windows-1252 character takes at most
  // three.
  char Chars[4];
  std::uint8_t Length;
};

std::array<TByteText, 256> MakeByteTexts() {
  const TAnsiCodec& codec = TAnsiCodec::Windows1252();
  std::array<TByteText, 256> texts{};
  for (std::size_t byte = 0; byte < texts.size(); ++byte) {
    TByteText& text = texts[byte];
    const std::string_view utf8 = codec.Decode(static_cast<std::uint8_t>(byte));
    if (byte == '"' || byte == '\\') {
      text = {{'\\', static_cast<char>(byte)}, 2};
    } else if (byte < 0x20 || byte == 0x7F || byte == 0xA0 || byte == 0xAD || utf8.empty()) {
      text = {{'\\', 'x', HexDigits[byte >> 4], HexDigits[byte & 15]}, 4};
    } else {
      std::memcpy(text.Chars, utf8.data(), utf8.size());
      text.Length = static_cast<std::uint8_t>(utf8.size());
    }
  }
  return texts;
}

const std::array<TByteText, 256>& ByteTexts() {
  static const std::array<TByteText, 256> texts = MakeByteTexts();
  return texts;
}

// Appends the quoted form of bytes at out, which has room for it.
char* AppendQuoted(char* out, std::string_view bytes) {
  const std::array<TByteText, 256>& texts = ByteTexts();
  *out++ = '"';
  for (char c : bytes) {
    const TByteText& text = texts[static_cast<std::uint8_t>(c)];
    // Copies all four bytes whatever the form's length, then advances by that length alone, so the
    // next output lands on the surplus. The room at out must therefore be four bytes for each
    // input byte, not just the length of the result.
    std::memcpy(out, text.Chars, sizeof text.Chars);
    out += text.Length;
  }
  *out++ = '"';
  return out;
}

}  // namespace

TMenuTextWriter::TMenuTextWriter(std::ostream& out)
    : FOut(out),
      FBuffer(std::make_unique_for_overwrite<char[]>(BufferBytes)),
      FPos(FBuffer.get()),
      FLimit(FBuffer.get() + BufferBytes - (MenuTextMaxLineBytes + 1)) {}

TMenuTextWriter::~TMenuTextWriter() = default;

std::string TMenuTextWriter::Quoted(std::string_view bytes) {
  // Sized for the worst case, every byte as \xHH between two quotes, then cut: one plain letter
  // gets 6 bytes and keeps 3.
  std::string text(bytes.size() * 4 + 2, '\0');
  text.resize(static_cast<std::size_t>(AppendQuoted(text.data(), bytes) - text.data()));
  return text;
}

void TMenuTextWriter::Room() {
  if (FPos >= FLimit) Flush();
}

void TMenuTextWriter::Flush() {
  FOut.write(FBuffer.get(), FPos - FBuffer.get());
  FPos = FBuffer.get();
}

void TMenuTextWriter::Put(std::string_view text) {
  std::memcpy(FPos, text.data(), text.size());
  FPos += text.size();
}

void TMenuTextWriter::PutNumber(std::int64_t value) { FPos = std::to_chars(FPos, FPos + 24, value).ptr; }

void TMenuTextWriter::PutQuoted(std::string_view bytes) { FPos = AppendQuoted(FPos, bytes); }

void TMenuTextWriter::PutField(const TMenuTextField& field, const void* record) {
  const char* at = static_cast<const char*>(record) + field.Offset;
  Room();
  Put("  ");
  Put(field.Name);
  Put(' ');
  if (field.Kind == TMenuTextField::Text) {
    TShortString text;
    std::memcpy(&text, at, sizeof text);
    PutQuoted(text.Text());
    if (text.Length > TShortString::Capacity) {
      Put(" length ");
      PutNumber(text.Length);
    } else {
      // Drops the zeros at the end but keeps those inside the tail, since the reader needs them to
      // place the later bytes. With Length 3, a zero at index 3, 0x41 at index 4 and zeros after
      // it, end stops at 5 and the line ends in " tail 0041".
      std::size_t end = TShortString::Capacity;
      while (end > text.Length && text.Chars[end - 1] == 0) --end;
      if (end > text.Length) {
        Put(" tail ");
        for (std::size_t i = text.Length; i < end; ++i) {
          const auto byte = static_cast<std::uint8_t>(text.Chars[i]);
          Put(HexDigits[byte >> 4]);
          Put(HexDigits[byte & 15]);
        }
      }
    }
  } else if (field.Size == 1) {
    // Unsigned, so that a byte of 200 is written as 200 and not as -56.
    PutNumber(static_cast<std::uint8_t>(*at));
  } else {
    std::uint16_t bits;
    std::memcpy(&bits, at, sizeof bits);
    PutNumber(field.Kind == TMenuTextField::Signed ? std::int64_t{static_cast<std::int16_t>(bits)} : bits);
  }
  Put('\n');
}

void TMenuTextWriter::PutSlot(const TCommButtonMenu& menu, std::int16_t value) {
  PutNumber(value);
  // Button numbers count from 1, so 12 takes its name from Buttons(11). A zero, negative or too
  // large value is written without a name.
  if (value > 0 && value <= menu.ButtonCount()) {
    Put(' ');
    PutQuoted(menu.Buttons(value - 1).Name.Text());
  }
}

void TMenuTextWriter::Write(const TCommButtonMenu& menu) {
  Put(MenuTextName);
  Put(' ');
  PutNumber(MenuTextVersion);
  Put("\npages ");
  PutNumber(menu.PageCount());
  Put("\nbuttons ");
  PutNumber(menu.ButtonCount());
  Put('\n');

  for (int i = 0; i < menu.PageCount(); ++i) {
    const TCommPage& page = menu.Pages(i);
    Room();
    Put("\npage ");
    PutNumber(i + 1);
    Put('\n');
    for (const TMenuTextField& field : PageFields) PutField(field, &page);
    for (int variant = 0; variant < VariantCount; ++variant) {
      for (int cell = 0; cell < CellCount; ++cell) {
        Room();
        Put("  ");
        Put(VariantNames[variant]);
        Put(' ');
        // A single digit is enough only while CellCount is at most ten.
        Put(static_cast<char>('0' + cell));
        Put(": ");
        PutSlot(menu, page.Cells[variant][cell][0]);
        Put(" | ");
        PutSlot(menu, page.Cells[variant][cell][1]);
        Put('\n');
      }
    }
  }

  for (int i = 0; i < menu.ButtonCount(); ++i) {
    Room();
    Put("\nbutton ");
    PutNumber(i + 1);
    Put('\n');
    for (const TMenuTextField& field : ButtonFields) PutField(field, &menu.Buttons(i));
  }

  Flush();
  // Flushed before the test, so that a failure held back by the stream's own buffering shows.
  FOut.flush();
  if (!FOut) throw EMenuError(TMenuErrorCode::StreamWrite);
}
