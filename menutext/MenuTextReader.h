#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
// byte for byte. The text is taken whole from memory. Records are kept only
// as they arrive, so the counts of the header reserve nothing the text does
// not hold.
//
// Blank lines, lines whose first character other than blanks is "#", a
// UTF-8 byte order mark, carriage returns before line ends, and any blanks
// between words are allowed; otherwise the lines must come as the writer
// writes them. Numbers decide: a name beside a cell's button number is only
// compared with that button's name, and a difference is a warning.
class TMenuTextReader {
 public:
  // Called for each warning with its line (1-based) and text.
  using TWarn = std::function<void(std::size_t line, const std::string& message)>;

  explicit TMenuTextReader(std::string_view text);

  // Replaces the menu's records with those of the text; once per reader. A
  // text that is not the text form throws EMenuTextError and leaves the menu
  // as it was. Warnings go to warn, when it is set.
  void Read(TCommButtonMenu& menu, const TWarn& warn);

 private:
  bool NextLine();
  template <class TWhat>
  void Line(const TWhat& expected);
  [[noreturn]] void Fail(const std::string& message) const;
  // The next character. A scan never passes a line end, and the text ends
  // with one.
  char Peek() const { return FText[FPos]; }
  bool AtLineEnd() const;
  void SkipBlanks();
  void EndOfLine();
  void Expect(std::string_view word);
  void Expect(char c);
  bool IsWord(std::string_view word);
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

  std::string_view FText;
  std::string FOwnText;        // the text with a line end added, when it had none
  std::size_t FPos = 0;        // the next character to read
  std::size_t FLineStart = 0;  // of the current line
  std::size_t FNext = 0;       // the start of the next line
  std::size_t FLine = 0;       // the current line's number
  // The names beside cell values. The first reading keeps the first name
  // seen beside each value (by the value's 16 bits: where it lies in
  // FSeenText, its length), and whether another name came beside the same
  // value. Only when a name may differ from its button's is the text read a
  // second time, with the buttons known, to warn of each such name at its
  // line.
  struct TSeenName {
    std::uint32_t Offset;
    std::uint8_t Length;
    bool Seen;
  };
  std::vector<TSeenName> FSeenNames;
  std::string FSeenText;
  bool FNamesDiffer = false;
  const TRecords<TCommButton>* FButtons = nullptr;  // set for the second reading
  const TWarn* FWarn = nullptr;
};
