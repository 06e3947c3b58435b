// The layout list reader: the rules of reading as tables of small
// inputs with the fields they place or the error they raise, the file's
// errors, and inputs that are huge or hostile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Ident.h"
#include "LinuxTestSupport.h"

using namespace std::string_literals;
using test::TempDir;

namespace {

// Rows of IconTable, not icon ids: "Move" is row 0 but has id 2. Rows 31 and 177 share the name
// "Infect". Row 237 is the first one with an empty name, so a line of the list without a name
// places that row.
constexpr int MoveRow = 0;
constexpr int StopRow = 1;
constexpr int AttackRow = 3;
constexpr int InfectRow = 31;
constexpr int SecondInfectRow = 177;
constexpr int EmptyNameRow = 237;

// The expected fields of one row, in the order in which the cases write them: {MoveRow, 1, 1, 36,
// 36, 12} is column 1, row 1, 36 by 36, image 12.
struct Placement {
  int row;
  std::int32_t Col, Row, Width, Height, ImageIndex;
};

// Applies the bytes to a cleared table; the error's text, or "".
std::string Apply(const std::string& bytes) {
  // Clears first, so that a placement seen afterwards comes from these bytes and not from the case
  // before. After an error the table keeps the lines applied up to it, which the cases check.
  ClearButtonLayout();
  return test::ErrorText([&] { ReadButtonLayout(std::string_view(bytes)); });
}

// Every listed row holds its placement and is Defined; every other row keeps
// its start values.
void ExpectPlaced(const std::vector<Placement>& placed) {
  // One slot for each icon row, null where no placement is expected. The pointers refer into
  // placed, so checking the whole table takes one pass and also finds rows that were placed by
  // mistake.
  std::vector<const Placement*> byRow(IconTableSize, nullptr);
  for (const Placement& p : placed) byRow[static_cast<std::size_t>(p.row)] = &p;
  for (std::size_t r = 0; r < IconTableSize; ++r) {
    const TIconEntry& icon = IconTable[r];
    // A row that is not listed must hold zeros. Defined is compared separately, because a
    // placement may hold zeros in some fields too.
    const Placement none{static_cast<int>(r), 0, 0, 0, 0, 0};
    const Placement& want = byRow[r] ? *byRow[r] : none;
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(icon.Col, want.Col);
    EXPECT_EQ(icon.Row, want.Row);
    EXPECT_EQ(icon.Width, want.Width);
    EXPECT_EQ(icon.Height, want.Height);
    EXPECT_EQ(icon.ImageIndex, want.ImageIndex);
    EXPECT_EQ(icon.State.Defined, byRow[r] != nullptr);
  }
}

// Shows the first 80 bytes only, since inputs can be long. The loop variable is unsigned so that a
// byte such as 0xE9 prints as two hex digits and not as a sign-extended number; the four
// characters and the NUL fit into hex.
std::string Printable(const std::string& bytes) {
  std::string shown;
  for (unsigned char c : bytes.substr(0, 80)) {
    if (c >= 32 && c < 127) {
      shown += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  return shown;
}

// The reader writes to the global IconTable, and LoadButtonLayout also sets the global
// LayoutLoaded. Resetting on both sides keeps the tests independent of their order and leaves
// nothing behind for other suites.
class LayoutList : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetLayout(); }
  void TearDown() override { test::ResetLayout(); }
};

}  // namespace

// A line is position, kind, image and name. With p = position - 1, the column is p % 3 and the row
// p / 3, both rounding toward zero: position 5 gives 1 and 1, position 0 gives -1 and 0. Kind 0 is
// 36 wide, other kinds 18, and kind 2 adds 18 to the column: position 3 gives 2 + 18 = 20. The
// smallest position gives row -715827883, so position - 1 must not wrap at 32 bits.
TEST_F(LayoutList, LinesPlaceTheirIcons) {
  // Fills the 32 characters that a number may have. In zeros32 + "5 0 Move" the position is
  // therefore 0, the 5 left over becomes the kind, a left half, and 0 the image.
  const std::string zeros32(32, '0');
  // clang-format off
  struct Case {
    const char* what;
    // Numbers may be spread over lines, since line ends count as blanks before them, but the name
    // is what is left on the third number's line. At the end of the input missing numbers read as
    // 0 and a missing name as empty: "7 2" places the nameless row at column 0 + 18, row 2. An
    // input with anything left after the last entry, even one LF, therefore makes one more entry.
    std::string input;
    // The exact error text, or "" when the whole input is read. An unknown name is no error; its
    // line has no effect.
    std::string error;
    // What the table holds afterwards, also when an error is expected: lines before the bad one
    // stay applied.
    std::vector<Placement> placed;
  } cases[] = {
      {"full button", "5 0 12 Move", "", {{MoveRow, 1, 1, 36, 36, 12}}},
      {"right half", "3 2 7 Stop", "", {{StopRow, 20, 0, 18, 36, 7}}},
      {"left half", "3 1 7 Stop", "", {{StopRow, 2, 0, 18, 36, 7}}},
      {"other kind is a left half", "3 5 7 Stop", "", {{StopRow, 2, 0, 18, 36, 7}}},
      {"negative kind is a left half", "3 -1 7 Stop", "", {{StopRow, 2, 0, 18, 36, 7}}},
      {"right half at position 6", "6 2 0 Stop", "", {{StopRow, 20, 1, 18, 36, 0}}},
      {"every cell's row and column", "9 0 1 Move\n1 0 2 Stop\n4 1 3 Attack", "",
       {{MoveRow, 2, 2, 36, 36, 1}, {StopRow, 0, 0, 36, 36, 2}, {AttackRow, 0, 1, 18, 36, 3}}},
      {"tabs, spaces and blanks around the name", "\t5 \t 0\t\t12   \t  Move \t \r\n", "",
       {{MoveRow, 1, 1, 36, 36, 12}}},
      {"name in small letters", "5 0 12 move\n", "", {{MoveRow, 1, 1, 36, 36, 12}}},
      {"name in capitals", "5 0 12 MOVE\n", "", {{MoveRow, 1, 1, 36, 36, 12}}},
      {"unknown name is skipped", "5 0 12 Nothing\n4 0 1 Move ", "", {{MoveRow, 0, 1, 36, 36, 1}}},
      {"a later line wins", "5 0 12 Move\n7 1 3 mOvE\n", "", {{MoveRow, 0, 2, 18, 36, 3}}},
      {"Infect places only the first row", "1 0 4 Infect\n", "", {{InfectRow, 0, 0, 36, 36, 4}}},
      {"line end after the last entry", "5 0 12 Move\n", "", {{MoveRow, 1, 1, 36, 36, 12}}},
      {"blank lines between entries", "\n\n\n5 0 12 Move\n\n \n\t\n4 0 9 Stop\n", "",
       {{MoveRow, 1, 1, 36, 36, 12}, {StopRow, 0, 1, 36, 36, 9}}},
      {"an empty line at the very end is a line of blanks", "5 0 12 Move\n\n", "",
       {{MoveRow, 1, 1, 36, 36, 12}, {EmptyNameRow, -1, 0, 36, 36, 0}}},
      {"CR LF line ends", "5 0 12 Move\r\n4 0 9 Stop\r\n", "",
       {{MoveRow, 1, 1, 36, 36, 12}, {StopRow, 0, 1, 36, 36, 9}}},
      {"numbers on separate lines", "5\n0\r\n\n12 Move\n", "", {{MoveRow, 1, 1, 36, 36, 12}}},
      {"name on the line after the numbers", "5\n0\n12\r\nMove\n", "Invalid numeric input",
       {{EmptyNameRow, 1, 1, 36, 36, 12}}},
      {"a line of blanks at the very end", "5 0 12 Move\n  \t ", "",
       {{MoveRow, 1, 1, 36, 36, 12}, {EmptyNameRow, -1, 0, 36, 36, 0}}},
      {"a CR LF line of blanks at the very end", "5 0 12 Move\r\n \r\n", "",
       {{MoveRow, 1, 1, 36, 36, 12}, {EmptyNameRow, -1, 0, 36, 36, 0}}},
      {"a single LF is a line of blanks", "\n", "", {{EmptyNameRow, -1, 0, 36, 36, 0}}},
      {"three numbers and no name", "5 0 12\n", "", {{EmptyNameRow, 1, 1, 36, 36, 12}}},
      {"three numbers at the end", "5 0 12", "", {{EmptyNameRow, 1, 1, 36, 36, 12}}},
      {"two numbers at the end", "5 0", "", {{EmptyNameRow, 1, 1, 36, 36, 0}}},
      {"one number at the end", "7 ", "", {{EmptyNameRow, 0, 2, 36, 36, 0}}},
      {"kind 2 then the end", "7 2", "", {{EmptyNameRow, 18, 2, 18, 36, 0}}},
      {"name right after the number", "5 0 12Move", "Invalid numeric input", {}},
      {"two numbers before the name", "5 0 Move", "Invalid numeric input", {}},
      {"applied lines stay applied", "5 0 12 Move\n4 0 x Stop\n1 0 1 Attack\n", "Invalid numeric input",
       {{MoveRow, 1, 1, 36, 36, 12}}},
      {"Ctrl-Z ends the list", "5 0 12 Move\n\x1A" "4 0 9 Stop\n", "", {{MoveRow, 1, 1, 36, 36, 12}}},
      {"Ctrl-Z inside a name", "5 0 12 Mo\x1Ave\n", "", {}},
      {"Ctrl-Z inside a number", "5 0 1\x1A" "2 Move", "", {{EmptyNameRow, 1, 1, 36, 36, 1}}},
      {"Ctrl-Z first", "\x1A" "5 0 12 Move", "", {}},
      {"empty list", "", "", {}},
      {"byte-order mark", "\xEF\xBB\xBF" "5 0 12 Move\n", "Invalid numeric input", {}},
      {"CR inside the name is left out", "5 0 12 Mo\rve\n", "", {{MoveRow, 1, 1, 36, 36, 12}}},
      {"a lone CR does not end a line", "5 0 12 Move\r4 0 9 Stop\n", "", {}},
      {"CRs around the name", "5 0 12 \r\rMove\r\r\r\n", "", {{MoveRow, 1, 1, 36, 36, 12}}},
      {"NUL bytes are blanks", "5"s + '\0' + "0" + '\0' + "12" + '\0' + "Move" + '\0', "",
       {{MoveRow, 1, 1, 36, 36, 12}}},
      {"control bytes around the name", "5 0 12 \x01\x1F" "Move\x7F\n", "", {}},
      {"blank inside the name", "5 0 12 Mo ve\n", "", {}},
      {"bytes above 127 in the name", "5 0 12 Mov\xE9\n", "", {}},
      {"bytes above 127 in a number", "\xE9" "5 0 12 Move\n", "Invalid numeric input", {}},
      {"position 0", "0 0 0 Move", "", {{MoveRow, -1, 0, 36, 36, 0}}},
      {"position -1", "-1 0 0 Move", "", {{MoveRow, -2, 0, 36, 36, 0}}},
      {"position -2", "-2 0 0 Move", "", {{MoveRow, 0, -1, 36, 36, 0}}},
      {"position 10", "10 0 0 Move", "", {{MoveRow, 0, 3, 36, 36, 0}}},
      {"position 12 right half", "12 2 0 Move", "", {{MoveRow, 20, 3, 18, 36, 0}}},
      {"position 0 right half", "0 2 0 Move", "", {{MoveRow, 17, 0, 18, 36, 0}}},
      {"largest position", "2147483647 2 -2147483648 Move", "", {{MoveRow, 18, 715827882, 18, 36, INT32_MIN}}},
      {"smallest position", "-2147483648 0 2147483647 Move", "", {{MoveRow, 0, -715827883, 36, 36, INT32_MAX}}},
      {"a number of 33 characters is cut after 32", zeros32 + "5 0 Move", "", {{MoveRow, -1, 0, 18, 36, 0}}},
      {"a cut number may not convert", std::string(40, '9') + " 0 0 Move", "Invalid numeric input", {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": \"" + Printable(c.input) + "\"");
    EXPECT_EQ(Apply(c.input), c.error);
    ExpectPlaced(c.placed);
    // Row 177 has the same name as row 31, and the first match takes the placement, so no input
    // may place the second.
    EXPECT_EQ(IconTable[SecondInfectRow].State.Defined, false);
  }
}

// Decimal numbers take one optional sign and must fit into 32 signed bits. Hex numbers start with
// "$" or a small "0x", take no sign and have one to eight digits, which are read as a 32-bit
// pattern: $FFFFFFFF is -1. The limit is on the digits, not the value, so $000000001 fails.
TEST_F(LayoutList, IntegerSyntax) {
  struct Case {
    std::string text;
    bool converts;
    // Stays 0 where the text does not convert, because the line is not applied and the cleared
    // table keeps its image index 0.
    std::int32_t value;
  } cases[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"+0", true, 0},
      {"12", true, 12},
      {"+12", true, 12},
      {"-12", true, -12},
      {"007", true, 7},
      {"2147483647", true, INT32_MAX},
      {"+2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {std::string(22, '0') + "2147483647", true, INT32_MAX},  // 32 characters
      {"-" + std::string(21, '0') + "2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"4294967296", false, 0},
      {std::string(32, '9'), false, 0},
      {"$0", true, 0},
      {"$FF", true, 255},
      {"$ff", true, 255},
      {"$aBc", true, 0xABC},
      {"$7FFFFFFF", true, INT32_MAX},
      {"$80000000", true, INT32_MIN},
      {"$FFFFFFFF", true, -1},
      {"$0000000F", true, 15},
      {"$000000001", false, 0},  // nine digits
      {"$100000000", false, 0},
      {"0x1F", true, 31},
      {"0X1f", false, 0},  // the prefix is "0x" only
      {"0X1F", false, 0},
      {"0xFFFFFFFE", true, -2},
      {"0x00000000", true, 0},
      {"0x000000000", false, 0},
      {"0x", false, 0},
      {"$", false, 0},
      {"-$1", false, 0},
      {"+$1", false, 0},
      {"-0x1", false, 0},
      {"$G", false, 0},
      {"$-1", false, 0},
      {"0x1G", false, 0},
      {"00x1", false, 0},
      {"x1", false, 0},
      {"0b1", false, 0},
      {"1e3", false, 0},
      {"12a", false, 0},
      {"1.5", false, 0},
      {"1,000", false, 0},
      {"--1", false, 0},
      {"+-1", false, 0},
      {"+", false, 0},
      {"-", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Here the text is the third number, the image index, which is stored unchanged and so shows
    // the converted value directly.
    EXPECT_EQ(Apply("1 0 " + c.text + " Move\n"), c.converts ? "" : "Invalid numeric input");
    EXPECT_EQ(IconTable[MoveRow].State.Defined, c.converts);
    EXPECT_EQ(IconTable[MoveRow].ImageIndex, c.value);
    // The same text as the position and as the kind reads the same way.
    EXPECT_EQ(Apply(c.text + " 0 0 Move\n"), c.converts ? "" : "Invalid numeric input");
    EXPECT_EQ(Apply("1 " + c.text + " 0 Move\n"), c.converts ? "" : "Invalid numeric input");
  }
}

// A name is compared without the blanks around it, however many there are, and a long one must not
// match by its first or last letters. Blanks at the end cannot simply be dropped as they come:
// "Move", a megabyte of blanks and an x is another name, not "Move".
TEST_F(LayoutList, NamesAreTrimmedExactlyWhateverTheirLength) {
  struct Case {
    const char* what;
    std::string input;
    // The second-to-last case also needs the rest of an overlong line to be consumed, or its tail
    // would be read as the numbers of the next entry.
    bool placesMove;
  } cases[] = {
      {"long run of blanks before the name", "1 0 0" + std::string(1 << 20, ' ') + "Move\n", true},
      {"long run of blanks after the name", "1 0 0 Move" + std::string(1 << 20, '\t') + "\n", true},
      {"long run of blanks then more text", "1 0 0 Move" + std::string(1 << 20, ' ') + "x\n", false},
      {"blanks inside, within the kept length", "1 0 0 Move" + std::string(40, ' ') + "x\n", false},
      {"long name", "1 0 0 " + std::string(1 << 20, 'M') + "\n", false},
      {"long name ending in Move", "1 0 0 " + std::string(1000, 'x') + "Move\n", false},
      {"long name, then a line for Move", "1 0 0 " + std::string(1000, 'x') + "\n1 0 0 Move", true},
      {"many CRs inside the name", "1 0 0 Mo" + std::string(1 << 20, '\r') + "ve\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // None of these inputs is an error, since a name that matches nothing is skipped.
    EXPECT_EQ(Apply(c.input), "");
    EXPECT_EQ(IconTable[MoveRow].State.Defined, c.placesMove);
  }
}

// Four codes have words of their own; the other codes tried here, 0 included, give "I/O error "
// and the number.
TEST_F(LayoutList, ErrorTextsFollowTheCodes) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {2, "File not found"},  {3, "Invalid filename"}, {5, "File access denied"}, {106, "Invalid numeric input"},
      {100, "I/O error 100"}, {4, "I/O error 4"},      {0, "I/O error 0"}};
  for (const Case& c : cases) {
    const EInOutError error(c.code);
    EXPECT_EQ(error.ErrorCode, c.code);
    EXPECT_STREQ(error.what(), c.text);
  }
}

TEST_F(LayoutList, StreamOverloadReadsAnyStream) {
  std::istringstream in("5 0 12 Move\r\n3 2 7 stop\r\n");
  ReadButtonLayout(in);
  // "stop" in small letters places row 1: position 3 of kind 2 gives column 2 + 18 = 20, row 0.
  ExpectPlaced({{MoveRow, 1, 1, 36, 36, 12}, {StopRow, 20, 0, 18, 36, 7}});
  // No once-flag: the reader reads again.
  std::istringstream again("1 0 1 Move\n");
  ReadButtonLayout(again);
  EXPECT_EQ(IconTable[MoveRow].ImageIndex, 1);
  // Reading from a stream leaves the flag alone; it belongs to LoadButtonLayout.
  EXPECT_FALSE(LayoutLoaded);
}

// The stream breaks off inside "Stop". A failure must not pass for the end of the input: "St"
// would then be looked up as a complete name and the loss would go unnoticed. The broken line is
// not applied, although its three numbers were complete.
TEST_F(LayoutList, ReadFailureIsIoError100AndKeepsAppliedLines) {
  test::FailingBuf buf("5 0 12 Move\n4 0 9 St");
  std::istream in(&buf);
  try {
    ReadButtonLayout(in);
    // Does not leave the test, so the placements below are checked even when no error came.
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 100);
    EXPECT_STREQ(e.what(), "I/O error 100");
  }
  ExpectPlaced({{MoveRow, 1, 1, 36, 36, 12}});
}

TEST_F(LayoutList, FileIsReadOncePerRun) {
  TempDir dir;
  const auto file = dir / "Buttons.txt";
  test::WriteFile(file, "5 0 12 Move\r\n3 2 7 Stop\r\n");
  EXPECT_FALSE(LayoutLoaded);
  LoadButtonLayout(file);
  EXPECT_TRUE(LayoutLoaded);
  ExpectPlaced({{MoveRow, 1, 1, 36, 36, 12}, {StopRow, 20, 0, 18, 36, 7}});

  // A second call touches neither the file nor the table.
  test::WriteFile(file, "1 0 1 Attack\n");
  // An empty table makes the skipped read visible: a second read would place "Attack", and without
  // the clearing the first placements would still be there.
  ClearButtonLayout();
  LoadButtonLayout(file);
  ExpectPlaced({});
}

// Code 2 means the folder exists but the file does not, code 3 that the path to it is no folder,
// and code 5 that something is there which cannot be read as a file. The pipe has no writer, so an
// ordinary blocking open for reading would wait here without end.
TEST_F(LayoutList, FileErrorsCarryTheirCodes) {
  TempDir dir;
  // An empty regular file, used below as if it were a folder.
  test::WriteFile(dir / "plain", "");
  std::filesystem::create_directory(dir / "folder");
  ::mkfifo((dir / "pipe").c_str(), 0644);
  struct Case {
    const char* what;
    std::filesystem::path file;
    int code;
    const char* text;
  } cases[] = {
      {"no file in the folder", dir / "Buttons.txt", 2, "File not found"},
      {"no folder", dir / "interface" / "Buttons.txt", 3, "Invalid filename"},
      {"no folder two levels up", dir / "a" / "b" / "Buttons.txt", 3, "Invalid filename"},
      {"a file in place of the folder", dir / "plain" / "Buttons.txt", 3, "Invalid filename"},
      {"a folder in place of the file", dir / "folder", 5, "File access denied"},
      {"a pipe in place of the file", dir / "pipe", 5, "File access denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before has set the flag, and with it set LoadButtonLayout would return without
    // trying the file.
    LayoutLoaded = false;
    try {
      LoadButtonLayout(c.file);
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, c.code);
      EXPECT_STREQ(e.what(), c.text);
    }
    // A failed attempt counts as the one read of the run. The repeated call at the end of the loop
    // must therefore do nothing; an error from it would leave the loop and fail the test.
    EXPECT_TRUE(LayoutLoaded);
    ExpectPlaced({});
    // Not tried again in the same run, even when the file turns up.
    LoadButtonLayout(c.file);
  }
}

TEST_F(LayoutList, FileErrorStopsReadingAndKeepsAppliedLines) {
  TempDir dir;
  const auto file = dir / "Buttons.txt";
  // The lone "$" has no digits, so the third line fails. The two lines before it stay, and the
  // "Hold" line after it is not reached.
  test::WriteFile(file, "5 0 12 Move\r\n3 2 7 Stop\r\n4 0 $ Attack\r\n1 0 0 Hold\r\n");
  EXPECT_EQ(test::ErrorText([&] { LoadButtonLayout(file); }), "Invalid numeric input");
  // Set although only part of the file was applied, so a later call does not read the rest.
  EXPECT_TRUE(LayoutLoaded);
  ExpectPlaced({{MoveRow, 1, 1, 36, 36, 12}, {StopRow, 20, 0, 18, 36, 7}});
}

TEST_F(LayoutList, RefusedAccessIsFileAccessDenied) {
  TempDir dir;
  const auto file = dir / "Buttons.txt";
  test::WriteFile(file, "5 0 12 Move\n");
  std::filesystem::permissions(file, std::filesystem::perms::none);
  // Permission bits do not stop root, so the test needs an unprivileged user to turn into, and is
  // skipped without one.
  if (!test::AccessCanBeRefused(file)) GTEST_SKIP() << "no unprivileged user to refuse access to";
  // Runs in a child process because given-up privileges would be missing in the tests that follow.
  // The outcome comes back as text.
  const std::string result = test::InChild([&] {
    if (!test::DropPrivileges()) return std::string("cannot drop privileges");
    try {
      LoadButtonLayout(file);
    } catch (const EInOutError& e) {
      // Adds a word when "Move" was placed in spite of the error, so that the comparison below
      // fails in that case too.
      return std::to_string(e.ErrorCode) + " " + e.what() + (IconTable[MoveRow].State.Defined ? " placed" : "");
    }
    return std::string("no error");
  });
  EXPECT_EQ(result, "5 File access denied");
}

// Huge inputs are streamed: a line of a gigabyte, millions of lines, runs of
// blanks, all within a few dozen megabytes of address space.
#if !defined(__SANITIZE_ADDRESS__)
namespace {

// Ends its process, so it has to run inside EXPECT_EXIT. Exit code 0 means that "Move" holds the
// expected image, 1 that reading raised an error, such as memory running out under the cap, and 2
// that the result was wrong.
[[noreturn]] void ReadUnderMemoryCap(std::vector<test::GeneratedBuf::Piece> pieces, int expectedImage) {
  // The cap, 32 MiB, has to be in place before the reading starts, and it limits the whole
  // process.
  test::CapAddressSpace(32 << 20);
  ClearButtonLayout();
  // The input is described as pieces of text with a repeat count, so that a gigabyte of it need
  // not be held in memory under the cap.
  test::GeneratedBuf buf(std::move(pieces));
  std::istream in(&buf);
  try {
    ReadButtonLayout(in);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    std::exit(1);
  }
  std::exit(IconTable[MoveRow].State.Defined && IconTable[MoveRow].ImageIndex == expectedImage ? 0 : 2);
}

}  // namespace
#endif

// The line that places "Move" stands after the long stretch in the first and third inputs, so its
// image number proves that the reader got through it. The suite's name ends in DeathTest, which
// makes GoogleTest run it before the ordinary suites.
TEST(LayoutListDeathTest, HugeInputsTakeBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address limits do not apply under the address sanitizer";
#else
  const std::uint64_t gigabyte = std::uint64_t{1} << 30;
  // A name a gigabyte long, then a line that places Move.
  EXPECT_EXIT(ReadUnderMemoryCap({{"5 0 12 ", 1}, {"x", gigabyte}, {"\r\n1 0 3 Move\r\n", 1}}, 3),
              ::testing::ExitedWithCode(0), "");
  // A gigabyte of blanks and line ends before the numbers, and inside the name.
  EXPECT_EXIT(ReadUnderMemoryCap({{" \r\n\t", gigabyte / 8}, {"1 0 4 Move", 1}, {" ", gigabyte / 4}}, 4),
              ::testing::ExitedWithCode(0), "");
  // Two million lines, most of them naming no icon.
  EXPECT_EXIT(ReadUnderMemoryCap({{"9 2 77 NoSuchIcon\r\n5 1 5 UseArtefact15\n", 1000000}, {"1 0 5 Move\n", 1}}, 5),
              ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(LayoutList, RandomInputsGiveAppliedLinesOrAnError) {
  // The s suffix keeps the NUL and the byte after it in the string; a plain literal would be cut
  // at the NUL. The letters and signs are those of known names, numbers and line ends, so that
  // some inputs get past the first number.
  const std::string alphabet = "0123456789 \t\r\n\x1A$xX+-MoveStpInfcAFf\xEF\xBB\xBF\x00\x7F"s;
  // The fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937 random(12345);
  for (int round = 0; round < 20000; ++round) {
    // Lengths run from 0 to 119, so the empty input occurs as well.
    std::string input(random() % 120, '\0');
    // About one byte in eight is drawn from all 256 values, the others from the alphabet.
    for (char& c : input) c = random() % 8 == 0 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
    ClearButtonLayout();
    try {
      ReadButtonLayout(std::string_view(input));
    } catch (const EInOutError& e) {
      // Text in memory has no read failures, so a bad number, code 106, is the one error that may
      // come.
      ASSERT_EQ(e.ErrorCode, 106) << Printable(input);
    }
    for (const TIconEntry& icon : IconTable) {
      // Rows that were not placed have width and height 0 and would fail the checks below, which
      // hold for placed icons: height 36, width 18 for a half button or 36 for a full one.
      if (!icon.State.Defined) continue;
      ASSERT_EQ(icon.Height, 36) << Printable(input);
      ASSERT_TRUE(icon.Width == 18 || icon.Width == 36) << Printable(input);
    }
  }
}
