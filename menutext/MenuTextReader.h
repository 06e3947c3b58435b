#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "CommPanelButtons.h"

struct TMenuTextField;

// A text that is not a menu's text form; what() says what was expected.
class EMenuTextError : public std::runtime_error {
 public:
  EMenuTextError(std::size_t line, std::size_t column, const std::string& message)
      : std::runtime_error(message), FLine(line), FColumn(column) {}
  std::size_t Line() const { return FLine; }      // 1-based
  std::size_t Column() const { return FColumn; }  // 1-based, in characters

 private:
  std::size_t FLine;
  std::size_t FColumn;
};

// Reads the text form that TMenuTextWriter writes back into menu records,
// byte for byte. The text streams through a buffer that holds the line being
// read and what follows it, so memory follows the records, not the text.
// Records are kept only as they arrive: the counts of the header reserve
// nothing the text does not hold. A line longer than any the writer writes
// (MenuTextMaxLineBytes) is refused, a comment line of any length passed
// over, without either being held whole.
//
// Blank lines, lines whose first character other than blanks is "#", a
// UTF-8 byte order mark, carriage returns before line ends, and any blanks
// between words (within that length) are allowed; otherwise the lines must
// come as the writer writes them. Numbers decide what the records hold: a
// name beside a cell's button number is only compared with that button's
// name, and a difference is reported at its line, for the caller to refuse
// the text or to let the numbers stand.
class TMenuTextReader {
 public:
  // Called for each warning with its line (1-based) and text.
  using TWarn = std::function<void(std::size_t line, const std::string& message)>;

  // The text is read from the stream's position on.
  explicit TMenuTextReader(std::istream& in);

  // Replaces the menu's records with those of the text; once per reader. A
  // text that is not the text form throws EMenuTextError, a stream that
  // fails "Stream read error" (EMenuError); either leaves the menu as it
  // was. Warnings go to warn, when it is set. Placing them at their lines
  // reads the text a second time: the stream must be able to go back to
  // where it began, or one warning, at line 0, says that names differ.
  void Read(TCommButtonMenu& menu, const TWarn& warn);

 private:
  bool HasLine() const { return FLastLineEnd != NoLineEnd && FNext <= FLastLineEnd; }
  bool Fill();
  bool NextLine();
  template <class TWhat>
  void Line(const TWhat& expected);
  // Throws EMenuTextError at FPos; at the line's length instead when the
  // line is longer than any of the form.
  [[noreturn]] void Fail(const std::string& message) const;
  // The column of pos in the current line.
  std::size_t Column(std::size_t pos) const;
  // Whether the current line, whose bytes before `known` are its own, is
  // longer than any of the form (MenuTextMaxLineBytes). Of a line that long
  // only a few bytes more are held, which are enough to tell.
  bool TooLong(std::size_t known) const;
  [[noreturn]] void FailTooLong() const;
  // The next character. A scan never passes a line end, and the line being
  // read is held with its line end (of a line too long, its start with a
  // line end put after it).
  char Peek() const { return FText[FPos]; }
  bool AtLineEnd() const;
  void SkipBlanks();
  void EndOfLine();
  bool IsWord(std::string_view word);
  void Expect(std::string_view word);
  void Expect(char c);
  bool ParseNumber(std::int64_t& value);
  std::int64_t Number(std::int64_t min, std::int64_t max, std::string_view what);
  bool IsNumber(std::int64_t expected);
  void ExpectNumber(std::int64_t expected, std::string_view what);
  std::size_t String(char (&bytes)[TShortString::Capacity]);
  void ShortString(TShortString& text);
  void Field(const TMenuTextField& field, void* record);
  std::int16_t Slot();
  void ReadPage(TCommPage& page);
  void ReadButton(TCommButton& button);
  void Parse(TRecords<TCommPage>& pages, TRecords<TCommButton>& buttons);
  void NoteName(std::int16_t value, std::string_view name);
  bool NamesAgree(const TRecords<TCommButton>& buttons) const;
  void WarnOfName(std::int16_t value, std::string_view name) const;

  static constexpr std::size_t NoLineEnd = ~std::size_t{0};

  std::istream& FIn;
  std::streamoff FStart;  // where the text begins in the stream; -1 when unknown
  std::streamoff FSize;   // the text's size; -1 when unknown
  std::vector<char> FBuffer;
  std::string_view FText;                // the bytes held in FBuffer
  std::size_t FLastLineEnd = NoLineEnd;  // the last "\n" held
  std::size_t FRead = 0;                 // bytes read from the stream so far
  bool FEnd = false;                     // the stream has no more
  bool FAddedLineEnd = false;            // the last line had no line end; one was added
  bool FTextEnded = false;               // no line is left to read
  bool FCutLine = false;                 // the last line held is a line too long, cut; its rest is unread
  std::size_t FPos = 0;                  // the next character to read, in FBuffer
  std::size_t FLineStart = 0;            // of the current line
  std::size_t FNext = 0;                 // the start of the next line
  std::size_t FLine = 0;                 // the current line's number
  // The names beside cell values. The first reading keeps the first name
  // seen beside each value (where it lies in FSeenText, its length; by the
  // value's 16 bits, in groups of 256 made as values arrive), and whether
  // another name came beside the same value. Only when a name may differ from its button's is the text read a
  // second time, with the buttons known, to warn of each such name at its
  // line.
  struct TSeenName {
    std::uint32_t Offset;
    std::uint8_t Length;
    bool Seen;
  };
  using TSeenGroup = std::array<TSeenName, 256>;
  std::array<std::unique_ptr<TSeenGroup>, 256> FSeenNames;
  std::string FSeenText;
  bool FNamesDiffer = false;
  const TRecords<TCommButton>* FButtons = nullptr;  // set for the second reading
  const TWarn* FWarn = nullptr;
};
