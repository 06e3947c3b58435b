// The menu's text form: every byte of every loadable menu file comes back
// from its text, names read as the window reads them, and a text that is
// not the form fails with its line and column, never with a crash or an
// allocation beyond what the text holds.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "CommPanelButtons.h"
#include "LinuxTestSupport.h"
#include "MenuBytes.h"
#include "MenuTextFormat.h"
#include "MenuTextReader.h"
#include "MenuTextWriter.h"
#include "Windows1252.h"

using namespace std::string_literals;

using test::Header;
using test::Noise;
using test::Save;

namespace {

// Loads the binary form from memory. Paired with Save, it lets a test compare whole files as byte
// strings instead of comparing menus field by field.
TCommButtonMenu Load(const std::string& bytes) {
  TCommButtonMenu menu;
  std::istringstream in(bytes);
  menu.LoadFromStream(in);
  return menu;
}

// The writer is a temporary that is gone at the end of its statement, so the string is taken from
// the stream after the writer has finished with it.
std::string Dump(const TCommButtonMenu& menu) {
  std::ostringstream out;
  TMenuTextWriter(out).Write(menu);
  return out.str();
}

// One call of the reader's warning callback. Line counts from 1; it is 0 when the reader could not
// tell where the disagreeing name stands.
struct TWarning {
  std::size_t Line;
  std::string Message;
};

// Reads a text into a fresh menu. A text that is not the form leaves here as EMenuTextError, which
// ErrorOf turns into a string; warnings are collected only for a caller that asks for them.
TCommButtonMenu Parse(const std::string& text, std::vector<TWarning>* warnings = nullptr) {
  TCommButtonMenu menu;
  std::istringstream in(text);
  TMenuTextReader(in).Read(menu, [&](std::size_t line, const std::string& message) {
    // Without a list the warnings are dropped, so a name that disagrees with its number does not
    // show in tests that look only at errors or bytes.
    if (warnings) warnings->push_back({line, message});
  });
  return menu;
}

// "line:column: message"
std::string Where(const EMenuTextError& e) {
  // what() carries the message alone, so the position is put in front here; the expected strings
  // in the tables below have this shape, as in "7:10: Parent: expected a number in 0..65535".
  return std::to_string(e.Line()) + ":" + std::to_string(e.Column()) + ": " + e.what();
}

// The text's error, or "" when it parses.
std::string ErrorOf(const std::string& text) {
  // Only the reader's own error becomes a string. Another exception, such as a failed allocation,
  // passes through, so it cannot be taken for a refused text.
  try {
    Parse(text);
  } catch (const EMenuTextError& e) {
    return Where(e);
  }
  return "";
}

// Builds a name whose length byte may disagree with its characters. A negative length means the
// size of chars; bytes that chars does not fill stay zero.
TShortString Short(const std::string& chars, int length = -1) {
  TShortString text{};
  // Copies all of chars up to the capacity, whatever length says: "12\0\xAB" with length 2 puts
  // four bytes in place, and the last two become the tail that the text form must carry.
  std::memcpy(text.Chars, chars.data(), std::min(chars.size(), TShortString::Capacity));
  text.Length = static_cast<std::uint8_t>(length < 0 ? chars.size() : length);
  return text;
}

// One page and two buttons with a value of every kind the form must carry.
TCommButtonMenu SmallMenu() {
  // Whatever is changed here must be changed in SmallText too, since the two are compared as text
  // and as bytes, and later tests edit SmallText at lines that show these values.
  TRecords<TCommPage> pages(1);
  TRecords<TCommButton> buttons(2);
  TCommPage& page = pages[0];
  // Fields not set below have to be zero, because SmallText spells each of them out as 0.
  std::memset(&page, 0, sizeof page);
  page.Id = 69;
  page.Name = Short("Root");
  // The indexes are variant, cell and slot. Variants 0 to 3 are written as Nature, American,
  // Arabian and Russian, so this one becomes "Nature 4: 1 "Move" | 0".
  page.Cells[0][4][0] = 1;
  page.Cells[1][0][1] = 2;
  // A negative value names no button, so it is written as a bare number with no name beside it.
  page.Cells[2][2][1] = -1;
  page.Cells[3][8][0] = 7;  // no such button
  std::memset(buttons.data(), 0, 2 * sizeof(TCommButton));
  TCommButton& move = buttons[0];
  move.Name = Short("Move");
  // The numbers from here on sit at or near the ends of their ranges, 65535 for an unsigned field,
  // 255 for a byte, -32768 and 32767 for signed ones, so a field read with the wrong width or sign
  // changes the result.
  move.ImageIndex = 65535;
  move.TechReq = 1;
  move.Tech = -2;
  move.NextPage = 1;
  move.Half = 255;
  move.IconId = 2;
  // Four bytes are stored but the length byte says 2, which gives the text "12" followed by the
  // tail 00AB.
  move.TechText = Short("12\0\xAB"s, 2);
  move.Param1 = -32768;
  move.Param2 = 32767;
  TCommButton& stop = buttons[1];
  // Mixes the ways a character can be written: quote and backslash with a backslash before them,
  // é, € and ÿ as UTF-8, and the bytes 81, 01, A0 and AD as hex escapes.
  stop.Name = Short("Stop \"now\" \\ \xE9\x80\x81\x01\xA0\xAD\xFF");
  // The name is full at 50 bytes while its length byte says 200, so the text must give the length
  // as a number of its own after the name.
  stop.TechText = Short(std::string(50, 'x'), 200);
  TCommButtonMenu menu;
  menu.Assign(std::move(pages), std::move(buttons));
  return menu;
}

// The cell lines of one variant, all empty but those given.
std::string Cells(const std::string& variant, std::vector<std::pair<int, std::string>> filled) {
  // Gives nine lines whatever is passed, since the form has a line for every cell, empty ones
  // included. Should a cell be listed twice, the later entry wins.
  std::string lines;
  for (int cell = 0; cell < 9; ++cell) {
    std::string slots = "0 | 0";
    for (const auto& [c, s] : filled)
      if (c == cell) slots = s;
    lines += "  " + variant + " " + std::to_string(cell) + ": " + slots + "\n";
  }
  return lines;
}

const std::string SmallText =
    "tavrin-menu 1\n"
    "pages 1\n"
    "buttons 2\n"
    "\n"
    "page 1\n"
    "  Id 69\n"
    "  Parent 0\n"
    "  Name \"Root\"\n" +
    Cells("Nature", {{4, "1 \"Move\" | 0"}}) +
    Cells("American", {{0, "0 | 2 \"Stop \\\"now\\\" \\\\ é€\\x81\\x01\\xA0\\xADÿ\""}}) +
    Cells("Arabian", {{2, "0 | -1"}}) + Cells("Russian", {{8, "7 | 0"}}) +
    "\n"
    "button 1\n"
    "  Name \"Move\"\n"
    "  ImageIndex 65535\n"
    "  TechReq 1\n"
    "  Tech -2\n"
    "  NextPage 1\n"
    "  Half 255\n"
    "  IconId 2\n"
    "  TechText \"12\" tail 00AB\n"
    "  Param1 -32768\n"
    "  Param2 32767\n"
    "\n"
    "button 2\n"
    "  Name \"Stop \\\"now\\\" \\\\ é€\\x81\\x01\\xA0\\xADÿ\"\n"
    "  ImageIndex 0\n"
    "  TechReq 0\n"
    "  Tech 0\n"
    "  NextPage 0\n"
    "  Half 0\n"
    "  IconId 0\n"
    "  TechText \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\" length 200\n"
    "  Param1 0\n"
    "  Param2 0\n";

// Replaces the first occurrence of `from`, which the text must hold.
std::string Edit(std::string text, const std::string& from, const std::string& to) {
  // A pattern that is no longer in the text throws instead of returning the text unedited;
  // otherwise a test could go on checking the plain text without notice.
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::logic_error("no " + from);
  return text.replace(at, from.size(), to);
}

}  // namespace

TEST(MenuText, WritesEachFieldAndCellOnALineOfItsOwn) {
  const TCommButtonMenu menu = SmallMenu();
  EXPECT_EQ(Dump(menu), SmallText);
  // Menus are compared as saved bytes, so bytes beyond a name's length count too; comparing the
  // names as shown would miss a lost tail.
  EXPECT_EQ(Save(Parse(SmallText)), Save(menu));
}

// Every byte of a loadable file, whatever it holds: length bytes above 50,
// bytes after the texts, undefined and control bytes in names, references
// past the counts. The text of the result is the same text again.
TEST(MenuText, EveryLoadableFileComesBackByteForByte) {
  // A page record takes 199 bytes and a button record 117, so each file is exactly its header's
  // counts times those sizes: 40 pages and 300 buttons need 40 * 199 + 300 * 117 = 43060 bytes
  // after the header.
  struct Case {
    std::string name, file;
  } cases[] = {
      {"empty menu", Header(0, 0)},
      {"noise, 1 page", Header(1, 0) + Noise(199, 1)},
      {"noise, 1 button", Header(0, 1) + Noise(117, 2)},
      {"noise, 40 pages and 300 buttons", Header(40, 300) + Noise(40 * 199 + 300 * 117, 3)},
      {"every byte in a name",
       [] {
         std::string file = Header(6, 0);
         for (int page = 0; page < 6; ++page) {
           std::string record(199, '\0');
           // The name's length byte follows four bytes of other fields. At 50 it makes the whole
           // name count as text, with no tail.
           record[4] = 50;
           // Six names of 50 bytes give 300 values, enough for all 256: the last page runs from
           // 250 to 255 and then, by the cast, from 0 to 43.
           for (int i = 0; i < 50; ++i) record[5 + static_cast<std::size_t>(i)] = static_cast<char>(page * 50 + i);
           file += record;
         }
         return file;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCommButtonMenu menu = Load(c.file);
    const std::string text = Dump(menu);
    const TCommButtonMenu back = Parse(text);
    EXPECT_EQ(Save(back), c.file);
    EXPECT_EQ(Dump(back), text);
  }
}

// The code page's table, which the window and the text form both read
// names by, against the system's converter: every byte, both ways.
TEST(MenuText, TheCodePageTableIsTheSystemConvertersForEveryByte) {
  // Naming the byte order keeps the converter from putting a byte order mark before the character,
  // which would not fit in the single char32_t given for output. Reading that value back directly
  // takes a little-endian machine.
  const iconv_t toUtf32 = iconv_open("UTF-32LE", "WINDOWS-1252");
  ASSERT_NE(toUtf32, reinterpret_cast<iconv_t>(-1));
  for (int byte = 0; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    char32_t out = 0;
    // iconv moves the pointers and lowers the counts it is given, so they are set up anew for each
    // byte.
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(&out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    const bool defined = iconv(toUtf32, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    const char16_t ours = Windows1252::CodePoint(static_cast<std::uint8_t>(byte));
    // Both must agree on which bytes have no character. For those, out keeps its 0 and says
    // nothing, so the code points are compared only for defined bytes.
    EXPECT_EQ(ours == Windows1252::Undefined, !defined) << byte;
    if (defined) {
      EXPECT_EQ(ours, out) << byte;
    }
  }
  iconv_close(toUtf32);
}

TEST(MenuText, NamesShowAsTheirCharacters) {
  // Each pair is checked in both directions: the bytes must be quoted exactly so, and the quoted
  // form must read back to the same bytes. Hex digits are written in upper case.
  struct Case {
    std::string bytes, quoted;
  } cases[] = {
      {"Move", R"("Move")"},
      {"", R"("")"},
      {"a \"b\" c\\", R"("a \"b\" c\\")"},
      {"\xE9t\xE9", "\"été\""},
      {"\x80\x8A\x9F", "\"€ŠŸ\""},
      {"\x81\x8D\x8F\x90\x9D", R"("\x81\x8D\x8F\x90\x9D")"},  // undefined in Windows-1252
      {"\x00\t\n\r\x1F\x7F"s, R"("\x00\x09\x0A\x0D\x1F\x7F")"},
      {"\xA0\xAD", R"("\xA0\xAD")"},  // no-break space, soft hyphen
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TMenuTextWriter::Quoted(c.bytes), c.quoted);
    // A page's name is used because no cell line repeats it. A button's name also stands beside
    // the cells that place it, and changing only one of them would bring in a disagreement.
    const TCommButtonMenu back = Parse(Edit(SmallText, "Name \"Root\"", "Name " + c.quoted));
    EXPECT_EQ(back.Pages(0).Name.Text(), c.bytes) << c.quoted;
  }
}

TEST(MenuText, HandWrittenFormsAreRead) {
  // Line ends of Windows, a byte order mark, comments, blank lines and
  // blanks of any width; lower-case hex; names left out beside numbers.
  std::string text = "\xEF\xBB\xBF" + SmallText;
  // The edits pile up on one text, and the single comparison at the end holds only if every
  // variation is read as the plain form would be.
  text = Edit(text, "pages 1\n", "# a comment\n\n  pages\t 1  \r\n");
  text = Edit(text, "1 \"Move\" | 0", "1|0");
  text = Edit(text, "tail 00AB", "tail 00ab");
  // The pattern runs on into the next line because the same name also stands in the line of
  // American 0; only in button 2 is it followed by ImageIndex. A blank line and a comment thus
  // fall inside a block.
  text = Edit(text, "\\xADÿ\"\n  ImageIndex", "\\xadÿ\"\n\n   # left half\n  ImageIndex");
  EXPECT_EQ(Save(Parse(text)), Save(SmallMenu()));
}

// Numbers decide; a name beside one is only compared with the button's.
TEST(MenuText, NamesThatDisagreeWithTheirNumbersAreWarnings) {
  std::vector<TWarning> warnings;
  // The first edit makes both slots of one line disagree: button 2 is not "Move", and 0 is no
  // button. Two warnings with the same line number, in slot order, are therefore expected.
  std::string text = Edit(SmallText, "1 \"Move\" | 0", "2 \"Move\" | 0 \"Stop\"");
  text = Edit(text, "7 | 0", "7 \"Build\" | 0");
  const TCommButtonMenu menu = Parse(text, &warnings);
  // The unary plus hands the macro a plain int, not a reference to the cell inside its record.
  EXPECT_EQ(+menu.Pages(0).Cells[0][4][0], 2);
  // Stops the test here on a wrong count, since the lines below index the list.
  ASSERT_EQ(warnings.size(), 3u);
  // The buttons come after the pages in the text, so a cell's name can be judged only once they
  // are known; the warning must still give the line of the cell, here Nature 4.
  EXPECT_EQ(warnings[0].Line, 13u);
  EXPECT_EQ(warnings[0].Message, R"(button 2 is named "Stop \"now\" \\ é€\x81\x01\xA0\xADÿ", not "Move")");
  EXPECT_EQ(warnings[1].Line, 13u);
  EXPECT_EQ(warnings[1].Message, R"(no button has the number 0; the name "Stop" beside it is ignored)");
  EXPECT_EQ(warnings[2].Line, 44u);
  EXPECT_EQ(warnings[2].Message, R"(no button has the number 7; the name "Build" beside it is ignored)");
}

// A stream that cannot go back, as a pipe cannot: the text is read all the
// same, and the warnings cannot be placed at their lines.
TEST(MenuText, AStreamThatCannotGoBackGivesOneWarningWithoutALine) {
  // Holds a text like any string buffer, but both ways of seeking report failure, so tellg and
  // seekg on a stream over it fail.
  class TUnseekableBuf : public std::stringbuf {
   public:
    using std::stringbuf::stringbuf;

   protected:
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return -1; }
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return -1; }
  };
  // When the names agree there must be no warning at all: being unable to go back matters only if
  // there is something to show.
  for (const bool namesAgree : {true, false}) {
    TUnseekableBuf buf(namesAgree ? SmallText : Edit(SmallText, "1 \"Move\" | 0", "1 \"Stop\" | 0"));
    std::istream in(&buf);
    TCommButtonMenu menu;
    std::vector<TWarning> warnings;
    TMenuTextReader(in).Read(menu, [&](std::size_t line, const std::string& message) {
      warnings.push_back({line, message});
    });
    // The menu is the same in both rounds, since the number 1 decides and the name beside it is
    // only compared.
    EXPECT_EQ(Save(menu), Save(SmallMenu()));
    ASSERT_EQ(warnings.size(), namesAgree ? 0u : 1u);
    if (!namesAgree) {
      EXPECT_EQ(warnings[0].Line, 0u);
      EXPECT_EQ(warnings[0].Message,
                "names beside cell values differ from their buttons' names; the text cannot be read again to show "
                "where");
    }
  }
}

TEST(MenuText, TextsThatAreNotTheFormFailWithLineAndColumn) {
  // Four megabytes in a single line; the error must come at the first byte past the limit, column
  // 434, not at the line's end.
  const std::string longLine = "page 1 " + std::string(4 << 20, 'x');
  // Columns count from 1, and a character written in several UTF-8 bytes takes one column: in
  // "é\xE9" the quote is at 8, é at 9 and the bad byte at 10. When the text ends early, the
  // position is where the next character would be: 2:1 after a line end, 1:14 without one.
  struct Case {
    std::string name, text, error;
  } cases[] = {
      // clang-format off
      {"empty", "", "1:1: the text ends; expected \"tavrin-menu 1\""},
      {"binary noise", std::string("\x7F") + "ELF\x02\x01\x01\0\0\0"s, "1:1: expected \"tavrin-menu\""},
      {"another version", Edit(SmallText, "tavrin-menu 1", "tavrin-menu 2"), "1:13: expected version 1"},
      {"header only", "tavrin-menu 1\n", "2:1: the text ends; expected \"pages\""},
      {"no line end at the end", "tavrin-menu 1", "1:14: the text ends; expected \"pages\""},
      {"byte order mark only", "\xEF\xBB\xBF", "1:1: the text ends; expected \"tavrin-menu 1\""},
      {"negative count", Edit(SmallText, "pages 1", "pages -1"), "2:7: the page count: expected a number in 0..10791375"},
      {"count of billions", Edit(SmallText, "buttons 2", "buttons 4000000000"), "3:9: the button count: expected a number in 0..18354561"},
      {"number past 64 bits", Edit(SmallText, "Id 69", "Id 99999999999999999999999"), "6:6: Id: expected a number in 0..65535"},
      {"number past 16 bits", Edit(SmallText, "Parent 0", "Parent 65536"), "7:10: Parent: expected a number in 0..65535"},
      {"signed field", Edit(SmallText, "Param1 -32768", "Param1 -32769"), "55:10: Param1: expected a number in -32768..32767"},
      {"byte field", Edit(SmallText, "Half 255", "Half 256"), "52:8: Half: expected a number in 0..255"},
      {"cell past 16 bits", Edit(SmallText, "7 | 0", "7 | 32768"), "44:18: a button number: expected a number in -32768..32767"},
      {"letters after a number", Edit(SmallText, "Id 69", "Id 69x"), "6:6: Id: expected a number in 0..65535"},
      {"text after a field", Edit(SmallText, "Id 69", "Id 69 70"), "6:9: expected the end of the line"},
      {"field missing", Edit(SmallText, "  Parent 0\n", ""), "7:3: expected \"Parent\""},
      {"cell line missing", Edit(SmallText, "  Russian 8: 7 | 0\n", ""), "45:1: expected \"Russian 8:\""},
      {"cells out of order", Edit(SmallText, "Nature 3:", "Nature 4:"), "12:3: expected \"Nature 3:\""},
      {"slot missing", Edit(SmallText, "7 | 0", "7"), "44:15: expected \"|\""},
      {"duplicate page", Edit(Edit(SmallText, "pages 1", "pages 2"), "\nbutton 1", "\npage 1\n\nbutton 1"), "46:6: expected page 2"},
      {"more pages than counted", Edit(SmallText, "\nbutton 1", "\npage 2\n\nbutton 1"), "46:1: more pages than the header's 1"},
      {"fewer pages than counted", Edit(SmallText, "pages 1", "pages 3"), "46:1: the header counts 3 pages, the text holds 1"},
      {"fewer buttons than counted", Edit(SmallText, "buttons 2", "buttons 3"), "69:1: the header counts 3 buttons, the text holds 2"},
      {"page after the buttons", SmallText + "page 2\n", "69:1: the pages come before the buttons"},
      {"unknown block", Edit(SmallText, "button 2", "knob 2"), "58:1: expected \"button\""},
      {"text cut in a page", SmallText.substr(0, SmallText.find("  Arabian 3")), "30:1: the text ends; expected \"Arabian 3:\""},
      {"name without quotes", Edit(SmallText, "\"Root\"", "Root"), "8:8: expected a name in double quotes"},
      {"name not closed", Edit(SmallText, "\"Root\"", "\"Root"), "8:13: the closing quote is missing"},
      {"unknown escape", Edit(SmallText, "\"Root\"", "\"Ro\\not\""), "8:11: unknown escape; a name knows \\\", \\\\ and \\x with two hex digits"},
      {"short hex escape", Edit(SmallText, "\"Root\"", "\"Ro\\x4\""), "8:11: unknown escape; a name knows \\\", \\\\ and \\x with two hex digits"},
      {"raw tab", Edit(SmallText, "\"Root\"", "\"Ro\tot\""), "8:11: a control character in a name; write it as \\x and two hex digits"},
      {"character Windows-1252 lacks", Edit(SmallText, "\"Root\"", "\"Ωé Ω\""), "8:9: not a Windows-1252 character written in UTF-8; write such a byte as \\x and two hex digits"},
      {"bytes that are not UTF-8", Edit(SmallText, "\"Root\"", "\"é\xE9\""), "8:10: not a Windows-1252 character written in UTF-8; write such a byte as \\x and two hex digits"},
      {"a form longer than its character's", Edit(SmallText, "\"Root\"", "\"é\xE0\x83\xA9\""), "8:10: not a Windows-1252 character written in UTF-8; write such a byte as \\x and two hex digits"},
      {"a form cut short", Edit(SmallText, "\"Root\"", "\"é\xE2\x82\""), "8:10: not a Windows-1252 character written in UTF-8; write such a byte as \\x and two hex digits"},
      {"a character past all of Windows-1252", Edit(SmallText, "\"Root\"", "\"é\xEF\xBF\xBD\""), "8:10: not a Windows-1252 character written in UTF-8; write such a byte as \\x and two hex digits"},
      {"name of 51 bytes", Edit(SmallText, "\"Root\"", "\"" + std::string(51, 'r') + "\""), "8:59: a name holds at most 50 bytes"},
      {"length after a short name", Edit(SmallText, "\"Root\"", "\"Root\" length 200"), "8:15: a length is given only after a name of 50 bytes"},
      {"length of 50", Edit(SmallText, "length 200", "length 50"), "66:72: the length: expected a number in 51..255"},
      {"length and tail", Edit(SmallText, "length 200", "length 200 tail 01"), "66:76: expected the end of the line"},
      {"odd tail", Edit(SmallText, "tail 00AB", "tail 00A"), "54:24: expected two hex digits for each byte"},
      {"empty tail", Edit(SmallText, "tail 00AB", "tail"), "54:21: expected the tail's bytes in hex"},
      {"tail past the name", Edit(SmallText, "tail 00AB", "tail " + std::string(98, '0')), "54:118: the tail reaches past the 50 bytes of the name"},
      {"unknown word after a name", Edit(SmallText, "\"Root\"", "\"Root\" rest 01"), "8:15: expected \"length\", \"tail\" or the end of the line"},
      {"line of megabytes", Edit(SmallText, "page 1", longLine), "5:434: a line of the text form holds at most 433 bytes"},
      // clang-format on
  };
  // A text wrongly accepted gives "", which matches no entry, so it fails under its case name like
  // a wrong message does.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text), c.error) << c.name;
}

// The longest line the writer can write is the longest the reader takes: a
// cell line naming button 32767 in both slots, each name of 50 bytes that
// are all escapes. One byte more is refused, whatever the line holds; a
// comment may be longer.
TEST(MenuText, TheWritersLongestLineIsTheLongestRead) {
  TRecords<TCommPage> pages(1);
  // 32767 is the largest number a cell can hold, so there must be that many buttons for the name
  // of the last one to be written beside it.
  TRecords<TCommButton> buttons(32767);
  std::memset(pages.data(), 0, sizeof(TCommPage));
  std::memset(buttons.data(), 0, buttons.size() * sizeof(TCommButton));
  // The byte 81 has no character and is written as four, \x81, so a name of 50 such bytes takes
  // 200 between its quotes.
  for (TCommButton& button : buttons) button.Name = Short(std::string(50, '\x81'));
  pages[0].Cells[1][0][0] = pages[0].Cells[1][0][1] = 32767;
  TCommButtonMenu menu;
  menu.Assign(std::move(pages), std::move(buttons));
  const std::string text = Dump(menu);
  std::string longest;
  // Relies on the text ending with a line end. Without one, find would give npos, and end + 1
  // would wrap to 0 and start the walk over.
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end - at > longest.size()) longest = text.substr(at, end - at);
  }
  // The sum is 14 for "  American 0: ", 208 for each slot (five digits, a blank, two quotes and
  // 200 for the name) and 3 for " | ": 14 + 2 * 208 + 3 = 433. A longer variant name or a wider
  // number would need a higher limit.
  ASSERT_EQ(longest.size(), MenuTextMaxLineBytes);
  // rfind with position 0 looks only at the start, so this asks whether the line begins so.
  ASSERT_EQ(longest.rfind("  American 0: 32767 \"\\x81", 0), 0u) << longest;
  EXPECT_EQ(Save(Parse(text)), Save(menu));

  // The same line in the small menu's text, where button 32767 is none.
  const std::size_t at = SmallText.find("  American 0: ");
  const std::string americanZero = SmallText.substr(at, SmallText.find('\n', at) + 1 - at);
  const std::string tooLong = "18:434: a line of the text form holds at most 433 bytes";
  // The carriage return of a Windows line end is not counted against the limit, but a blank before
  // it is. Names beside 32767, which is no button here, give warnings only, and Parse drops them.
  // A comment escapes the limit only if its "#" comes within it.
  struct Case {
    std::string name, line, error;
  } cases[] = {
      {"as written", longest + "\n", ""},
      {"with the line end of Windows", longest + "\r\n", ""},
      {"one blank more", Edit(longest, " | ", "  | ") + "\n", tooLong},
      {"one blank more, with the line end of Windows", longest + " \r\n", tooLong},
      {"one byte more at the end", longest + "x\n", tooLong},
      {"a blank line one byte longer", std::string(MenuTextMaxLineBytes + 1, ' ') + "\n", tooLong},
      {"a comment of a hundred kilobytes", "  # " + std::string(100000, 'x') + "\n" + americanZero, ""},
      {"a \"#\" past the longest line", std::string(MenuTextMaxLineBytes, ' ') + "#\n", tooLong},
  };
  for (const Case& c : cases) {
    const std::string edited = Edit(SmallText, americanZero, c.line);
    EXPECT_EQ(ErrorOf(edited), c.error) << c.name;
  }
}

// Lines of a gigabyte are never held: in an address space with 32 MB to
// spare, a comment is passed over, and any other line refused at once.
TEST(MenuText, LinesOfAGigabyteTakeBoundedMemory) {
  const std::uint64_t gigabyte = std::uint64_t{1} << 30;
  const std::size_t page = SmallText.find("page 1\n");
  const std::string head = SmallText.substr(0, page), rest = SmallText.substr(page);
  // Each piece is a string and how often it is repeated, so a gigabyte line is described by one
  // byte. A test that built the line as a string would itself need the memory it means to deny the
  // reader.
  const struct {
    const char* name;
    std::vector<test::GeneratedBuf::Piece> pieces;
    std::string result;
  } cases[] = {
      {"a comment", {{head + "# ", 1}, {"x", gigabyte}, {"\n" + rest, 1}}, "read"},
      {"a last comment without a line end", {{SmallText + "#", 1}, {"\r", gigabyte}}, "read"},
      {"a line",
       {{head + "page 1", 1}, {" ", gigabyte}, {"\n" + rest, 1}},
       "5:434: a line of the text form holds at most 433 bytes"},
      {"a line without a line end",
       {{"tavrin-menu", 1}, {"\xE9", gigabyte}},
       "1:434: a line of the text form holds at most 433 bytes"},
  };
  for (const auto& c : cases) {
    const std::string result = test::InChild([&] {
      // The cap comes first, so the buffer, the reader and the menu all have to live within it.
      test::CapAddressSpace(32 << 20);
      test::GeneratedBuf buffer(c.pieces);
      std::istream in(&buffer);
      TCommButtonMenu menu;
      try {
        // The callback is left empty; the names in SmallText agree with their buttons, so there is
        // nothing to report.
        TMenuTextReader(in).Read(menu, {});
      } catch (const EMenuTextError& e) {
        return Where(e);
      }
      // Both returns of the lambda must have the same type, hence the std::string around the
      // choice. "read wrongly" keeps a parse that ends without an error but with other bytes from
      // passing.
      return std::string(Save(menu) == Save(SmallMenu()) ? "read" : "read wrongly");
    });
    EXPECT_EQ(result, c.result) << c.name;
  }
}

// A line too long is refused from the start of it that is held, without
// reading on: here the line goes on past the place where reads fail. A
// comment is read on to its end, and so meets the failed read.
TEST(MenuText, ALineTooLongIsRefusedWithoutReadingOn) {
  // The header counts no buttons, so "button 1" would be refused for that as well; the expected
  // message shows that the length is judged before the content.
  const std::string head = "tavrin-menu 1\npages 0\nbuttons 0\n";
  const struct {
    std::string start, error;
  } cases[] = {
      {head + "button 1 ", "a line of the text form holds at most 433 bytes"},
      {head + "# ", "Stream read error"},
  };
  for (const auto& c : cases) {
    // The text goes on for 64 KB before reads fail, far past the 433 bytes needed to refuse the
    // line. A reader that asked for more than that before deciding would meet the failure and give
    // the other message.
    test::FailingBuf buffer(c.start + std::string(64 << 10, 'x'));
    std::istream in(&buffer);
    TCommButtonMenu menu;
    EXPECT_EQ(test::ErrorText([&] { TMenuTextReader(in).Read(menu, {}); }), c.error) << c.start;
  }
}

// A count of millions reserves nothing that the text does not bring: in an
// address space with 64 MB to spare, the parse fails on the missing records.
TEST(MenuText, CountsReserveNoMoreThanTheTextHolds) {
  // The counts are the largest the reader accepts. At 199 bytes each, 10791375 pages would take
  // about 2 GB, far above the cap. The three header lines are replaced by three others, so the
  // line numbers stay those of SmallText.
  const std::string text =
      "tavrin-menu 1\npages 10791375\nbuttons 18354561\n" + Edit(SmallText, "tavrin-menu 1\npages 1\nbuttons 2\n", "");
  const std::string result = test::InChild([&] {
    test::CapAddressSpace(64 << 20);
    // ErrorOf catches only the reader's error, so running out of memory could not produce the
    // expected string.
    return ErrorOf(text);
  });
  EXPECT_EQ(result, "46:1: the header counts 10791375 pages, the text holds 1");
}

TEST(MenuText, AFailedReadLeavesTheMenuAsItWas) {
  TCommButtonMenu menu = SmallMenu();
  const std::string before = Save(menu);
  std::istringstream in(Edit(SmallText, "Half 255", "Half 256"));
  EXPECT_THROW(TMenuTextReader(in).Read(menu, {}), EMenuTextError);
  // The menu held the same content as the text, apart from the bad field, so what this shows best
  // is that nothing was emptied or cut short.
  EXPECT_EQ(Save(menu), before);
}
