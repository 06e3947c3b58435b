/*
 * Checks how a menu file's bytes map to page and button records, and what happens at the edges of
 * that format. A file is two 32-bit counts, pages then buttons, followed by page records of 199
 * bytes and button records of 117. The tests build such files in memory, load them through
 * TCommButtonMenu, and compare the saved bytes or the records that remain with the input. Failures
 * are told apart by the error text: a bad count is a range error, missing bytes are a read error,
 * and an output that takes too little is a write error.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>

#include "CommPanelButtons.h"
#include "LinuxTestSupport.h"
#include "MemoryReadBuf.h"
#include "MenuBytes.h"

using namespace std::string_literals;

using test::Header;
using test::Le32;
using test::Noise;
using test::Save;

namespace {

// A stream buffer that takes at most `room` bytes, like a full disk.
class FullDiskBuf : public std::streambuf {
 public:
  // The limit covers the whole life of the buffer, not each write: both write functions below take
  // from the same room.
  explicit FullDiskBuf(std::size_t room) : room_(room) {}
  std::string written;

 protected:
  // Takes the part that still fits and returns its length. A return below n is what makes
  // ostream::write set the stream's badbit, so with 3 bytes of room an 8-byte write stores 3 and
  // fails.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::streamsize taken = std::min<std::streamsize>(n, static_cast<std::streamsize>(room_));
    written.append(s, static_cast<std::size_t>(taken));
    room_ -= static_cast<std::size_t>(taken);
    return taken;
  }
  // The buffer never sets a put area, so single characters arrive here one at a time. Returning
  // eof reports the full disk; the room test comes first because room_ is unsigned and would wrap
  // below zero.
  int_type overflow(int_type c) override {
    if (room_ == 0 || traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
    written.push_back(static_cast<char>(c));
    --room_;
    return c;
  }

 private:
  std::size_t room_;
};

}  // namespace

TEST(MenuRecords, FieldsLieAtTheirFileOffsets) {
  TCommPage page{};
  page.Id = 12;
  // The two bytes differ so that a swapped byte order would show. With 9 cells of 2 slots a
  // variant has 18 numbers, so this is number 1*18 + 4*2 + 1 = 27; at 2 bytes each, after the 55
  // bytes before the cells, it starts at 55 + 54 = 109.
  page.Cells[1][4][1] = 0x0102;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&page);
  EXPECT_EQ(bytes[0], 0x0C);
  EXPECT_EQ(bytes[1], 0x00);
  EXPECT_EQ(bytes[109], 0x02);
  EXPECT_EQ(bytes[110], 0x01);

  // The last slot of the last cell: number 3*18 + 8*2 + 1 = 71, at 55 + 142 = 197. Its second
  // byte, 198, is the final one of the 199-byte record, so padding anywhere before it would break
  // this check.
  page.Cells[3][8][1] = -1;
  EXPECT_EQ(bytes[197], 0xFF);
  EXPECT_EQ(bytes[198], 0xFF);
}

TEST(MenuRecords, ShortStringKeepsToItsFiftyBytes) {
  TCommButton button{};
  button.Name.Assign(std::string(60, 'x'));
  EXPECT_EQ(button.Name.Length, 50);
  EXPECT_EQ(button.Name.Text(), std::string(50, 'x'));
  // No terminator: the next field follows at once.
  EXPECT_EQ(+button.ImageIndex, 0);

  // A damaged length byte never lets the text reach past the field.
  button.Name.Length = 200;
  // Text() has to cap the stored length at 50, since loaded records can hold any length byte.
  EXPECT_EQ(button.Name.Text().size(), 50u);

  // Assigning a shorter text leaves the bytes after it as they were.
  button.Name.Assign("ab");
  EXPECT_EQ(button.Name.Text(), "ab");
  // The third character is left from the 60 x's assigned first; a save writes such leftovers too,
  // which keeps loaded records byte for byte.
  EXPECT_EQ(button.Name.Chars[2], 'x');
}

TEST(MenuFile, CompleteFileRoundTripsByteForByte) {
  struct Case {
    std::int32_t pages, buttons;
  } cases[] = {{0, 0}, {1, 0}, {0, 1}, {68, 239}, {3, 1000}};
  // The cases with one count at zero show that neither kind of record depends on the other. The
  // case of 68 pages and 239 buttons makes 8 + 13532 + 27963 = 41503 bytes.
  for (const Case& c : cases) {
    const std::string file =
        Header(c.pages, c.buttons) + Noise(199u * c.pages + 117u * c.buttons, static_cast<unsigned>(c.pages));
    TCommButtonMenu menu;
    std::istringstream in(file);
    menu.LoadFromStream(in);
    EXPECT_EQ(menu.PageCount(), c.pages);
    EXPECT_EQ(menu.ButtonCount(), c.buttons);
    EXPECT_EQ(Save(menu), file) << c.pages << " pages, " << c.buttons << " buttons";
  }
}

TEST(MenuFile, RecordsAreTakenAsTheyLie) {
  TCommPage page{};
  page.Id = 7;
  page.Parent = 999;  // beyond the page count: kept, not checked here
  page.Name.Assign("Human");
  page.Cells[2][4][1] = 5;
  TCommButton button{};
  button.Name.Assign("Move");
  button.ImageIndex = 0xFFFF;
  button.NextPage = 3;
  std::string file = Header(1, 1);
  file.append(reinterpret_cast<const char*>(&page), sizeof page);
  file.append(reinterpret_cast<const char*>(&button), sizeof button);

  TCommButtonMenu menu;
  std::istringstream in(file);
  menu.LoadFromStream(in);
  // The unary plus passes a copy of the value: EXPECT_EQ takes its arguments by reference, and
  // fields of these unpadded records can lie at odd addresses.
  EXPECT_EQ(+menu.Pages(0).Id, 7);
  EXPECT_EQ(+menu.Pages(0).Parent, 999);
  EXPECT_EQ(menu.Pages(0).Name.Text(), "Human");
  EXPECT_EQ(+menu.Pages(0).Cells[2][4][1], 5);
  EXPECT_EQ(menu.Buttons(0).Name.Text(), "Move");
  // The field reads back as 65535, not -1, so it must not be treated as a signed 16-bit number.
  EXPECT_EQ(+menu.Buttons(0).ImageIndex, 0xFFFF);
  EXPECT_EQ(+menu.Buttons(0).NextPage, 3);

  // An edit through the reference reaches the saved bytes at the cell's offset.
  menu.Pages(0).Cells[2][4][1] = 0x0203;
  const std::string saved = Save(menu);
  // The 8 bytes of counts come first; within the page the cell is number 2*18 + 4*2 + 1 = 45, at
  // 55 + 90 = 145.
  EXPECT_EQ(saved[8 + 145], 0x03);
  EXPECT_EQ(saved[8 + 146], 0x02);
}

TEST(MenuFile, BytesAfterTheLastRecordAreIgnored) {
  const std::string body = Header(1, 1) + Noise(199 + 117, 1);
  TCommButtonMenu menu;
  std::istringstream in(body + "trailing bytes");
  menu.LoadFromStream(in);
  EXPECT_EQ(Save(menu), body);
}

// A record counts only once all its bytes have arrived. With 199 + 100 bytes of pages the first
// page stays and the partial second is dropped; with 117 + 116 bytes of buttons a single missing
// byte costs the second button.
TEST(MenuFile, ShortFilesFailWithReadErrorKeepingCompleteRecords) {
  const std::string pages = Noise(3 * 199, 2);
  const std::string buttons = Noise(2 * 117, 3);
  struct Case {
    std::string name, bytes;
    int pagesLeft, buttonsLeft;
  } cases[] = {
      {"empty", "", 0, 0},
      {"three bytes", "\x01\0\0"s, 0, 0},
      {"page count only", Le32(1), 0, 0},
      {"seven bytes", Le32(1) + "\0\0\0"s, 0, 0},
      {"no records", Header(3, 2), 0, 0},
      {"pages cut in the second", Header(3, 2) + pages.substr(0, 199 + 100), 1, 0},
      {"pages complete, buttons missing", Header(3, 2) + pages, 3, 0},
      {"buttons cut in the second", Header(3, 2) + pages + buttons.substr(0, 117 + 116), 3, 1},
  };
  for (const Case& c : cases) {
    // Each file is read both ways because the error and the records kept must not depend on
    // whether the stream can tell its size.
    for (bool seekable : {true, false}) {
      SCOPED_TRACE(c.name + (seekable ? ", seekable" : ", unseekable"));
      TCommButtonMenu menu;
      std::istringstream seekIn(c.bytes);
      TMemoryReadBuf pipeBuf(c.bytes);  // cannot tell its size, as a pipe cannot
      std::istream pipeIn(&pipeBuf);
      std::istream& in = seekable ? static_cast<std::istream&>(seekIn) : pipeIn;
      try {
        menu.LoadFromStream(in);
        ADD_FAILURE() << "the load did not fail";
      } catch (const EMenuError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
      }
      // These two must be ASSERTs: the loops below index up to the expected counts and would run
      // past the records if fewer were there.
      ASSERT_EQ(menu.PageCount(), c.pagesLeft);
      ASSERT_EQ(menu.ButtonCount(), c.buttonsLeft);
      for (int i = 0; i < c.pagesLeft; ++i) EXPECT_EQ(0, std::memcmp(&menu.Pages(i), pages.data() + 199 * i, 199));
      for (int i = 0; i < c.buttonsLeft; ++i)
        EXPECT_EQ(0, std::memcmp(&menu.Buttons(i), buttons.data() + 117 * i, 117));
    }
  }
}

TEST(MenuFile, BadCountsFailWithRangeCheckError) {
  // The largest counts whose records still total no more than INT32_MAX bytes: 10791375 pages make
  // 2147483625 bytes, and one more page would pass the limit.
  constexpr std::int32_t maxPages = INT32_MAX / 199;
  constexpr std::int32_t maxButtons = INT32_MAX / 117;
  struct Case {
    std::int32_t pages, buttons;
    const char* error;
  } cases[] = {
      {-1, 0, "Range check error"},
      {INT32_MIN, 0, "Range check error"},
      {maxPages + 1, 0, "Range check error"},
      {2000000000, 0, "Range check error"},
      {0, -1, "Range check error"},
      {0, maxButtons + 1, "Range check error"},
      // The largest counts the format allows, promising far more than follows.
      {maxPages, 0, "Stream read error"},
      {0, maxButtons, "Stream read error"},
      {maxPages, maxButtons, "Stream read error"},
  };
  for (const Case& c : cases) {
    TCommButtonMenu menu;
    std::istringstream in(Header(c.pages, c.buttons) + Noise(199, 4));
    EXPECT_EQ(test::ErrorText([&] { menu.LoadFromStream(in); }), c.error)
        << c.pages << " pages, " << c.buttons << " buttons";
    // Only a refused count promises an empty menu. In the read error cases the 199 bytes that
    // follow can complete a record, which is then kept.
    if (std::string(c.error) == "Range check error") {
      EXPECT_EQ(menu.PageCount(), 0);
      EXPECT_EQ(menu.ButtonCount(), 0);
    }
  }
}

// Loads the file with the address space capped at 64 MiB above what the
// process already uses, and exits 0 when the load fails as a short read.
[[noreturn]] void LoadUnderMemoryCap(const std::string& file, bool seekable) {
  // The cap cannot be allowed to reach the other tests, so this function runs only in the child
  // process of EXPECT_EXIT.
  test::CapAddressSpace(64 << 20);
  TCommButtonMenu menu;
  std::istringstream seekIn(file);
  TMemoryReadBuf pipeBuf(file);  // cannot tell its size, as a pipe cannot
  std::istream pipeIn(&pipeBuf);
  std::istream& in = seekable ? static_cast<std::istream&>(seekIn) : pipeIn;
  try {
    menu.LoadFromStream(in);
  } catch (const EMenuError& e) {
    // Exit code 0 needs both the read error and the two complete pages; 1 means another menu error
    // or count, and 2 below means that the load wrongly succeeded. An allocation failure that is
    // no EMenuError is not caught here, so it does not end in code 0 either.
    std::exit(std::string(e.what()) == "Stream read error" && menu.PageCount() == 2 ? 0 : 1);
  }
  std::exit(2);
}

// A file of a few bytes that claims ten million pages and eighteen million
// buttons must fail without taking memory for records that are not there.
TEST(MenuFileDeathTest, HugeCountsTakeNoMemoryForMissingRecords) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address limits do not apply under the address sanitizer";
#else
  // Two whole pages and 50 bytes of a third follow the counts. Reserving for the claimed pages
  // alone would take almost 2 GiB, far above the 64 MiB allowed.
  const std::string file = Header(INT32_MAX / 199, INT32_MAX / 117) + Noise(199 * 2 + 50, 5);
  EXPECT_EXIT(LoadUnderMemoryCap(file, true), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(LoadUnderMemoryCap(file, false), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(MenuFile, EightZeroBytesAreAnEmptyMenu) {
  TCommButtonMenu menu;
  std::istringstream in(std::string(8, '\0'));
  menu.LoadFromStream(in);
  EXPECT_EQ(menu.PageCount(), 0);
  EXPECT_EQ(menu.ButtonCount(), 0);
  EXPECT_EQ(Save(menu), std::string(8, '\0'));
}

// The second file is smaller in both counts, so any page or button left from the first load would
// show in the saved bytes.
TEST(MenuFile, LoadReplacesWhatTheStoreHeld) {
  TCommButtonMenu menu;
  std::istringstream first(Header(2, 2) + Noise(2 * 199 + 2 * 117, 6));
  menu.LoadFromStream(first);
  const std::string second = Header(1, 0) + Noise(199, 7);
  std::istringstream in(second);
  menu.LoadFromStream(in);
  EXPECT_EQ(Save(menu), second);
}

TEST(MenuFile, ShortWriteFailsWithWriteError) {
  const std::string file = Header(2, 3) + Noise(2 * 199 + 3 * 117, 8);
  TCommButtonMenu menu;
  std::istringstream in(file);
  menu.LoadFromStream(in);
  // The room ends before the counts, inside them, right after them, after the first page, one byte
  // short of the first button's end, and one byte short of the whole file.
  for (std::size_t room : {std::size_t{0}, std::size_t{3}, std::size_t{8}, std::size_t{8 + 199},
                           std::size_t{8 + 2 * 199 + 116}, file.size() - 1}) {
    FullDiskBuf disk(room);
    std::ostream out(&disk);
    try {
      menu.SaveToStream(out);
      ADD_FAILURE() << "the save into " << room << " bytes did not fail";
    } catch (const EMenuError& e) {
      EXPECT_STREQ(e.what(), "Stream write error");
    }
    // What was written must be an exact prefix of the file, so the save has to write strictly in
    // file order.
    EXPECT_EQ(disk.written, file.substr(0, room));
  }
  // Room for exactly the file's size is enough: the save must not try to write even one byte more.
  FullDiskBuf roomy(file.size());
  std::ostream out(&roomy);
  menu.SaveToStream(out);
  EXPECT_EQ(roomy.written, file);
}

TEST(MenuRecords, SetCellKeepsToTheCellsSixteenBits) {
  TCommPage page{};
  struct Case {
    int button;
    bool fits;
  } cases[] = {{0, true},
               {239, true},
               {INT16_MAX, true},
               {INT16_MIN, true},
               {INT16_MAX + 1, false},
               {INT16_MIN - 1, false},
               {1 << 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Set anew for each case, so that a refused number can be seen to leave the cell at 7. Plain
    // truncation would store 0 for 1 << 20 and -32768 for INT16_MAX + 1.
    page.Cells[2][4][1] = 7;
    const std::string error = test::ErrorText([&] { TCommButtonMenu::SetCell(page, 2, 4, 1, c.button); });
    EXPECT_EQ(error, c.fits ? "" : "Range check error");
    EXPECT_EQ(+page.Cells[2][4][1], c.fits ? c.button : 7);
  }
}
