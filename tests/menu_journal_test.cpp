// The recovery journal: what it writes reads back, a journal cut or
// damaged anywhere gives its complete records and nothing more, and no
// record leads outside the store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommPanelButtons.h"
#include "MenuBytes.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

const TJournalHeader Header{"/games/one/interface/CommButtons.dat", {true, 41503, 0x12345678}, 68, 239};
const std::vector<TCellEdit> Edits = {{0, 0, 0, 0, 1}, {67, 3, 8, 1, 239}, {5, 1, 4, 0, 0}};

std::string Journal(const std::vector<TCellEdit>& edits) {
  std::string bytes = JournalHeaderBytes(Header);
  for (const TCellEdit& edit : edits) bytes += JournalRecordBytes(edit);
  return bytes;
}

}  // namespace

TEST(MenuJournal, WritesAndReadsBack) {
  test::TempDir state;
  const fs::path path = state / "tavrin" / "journal";
  {
    TMenuJournal journal(path, Header);
    for (const TCellEdit& edit : Edits) journal.Append(edit);
    journal.Sync();
  }
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0600));
  EXPECT_EQ(fs::status(path.parent_path()).permissions(), fs::perms(0700));
  const std::string bytes = test::ReadFile(path);
  EXPECT_EQ(bytes, Journal(Edits));
  const auto read = ReadMenuJournal(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Header, Header);
  EXPECT_EQ(read->Edits, Edits);
  EXPECT_EQ(read->ValidBytes, bytes.size());

  // Going on after a torn record cuts it off first.
  test::WriteFile(path, bytes + "torn");
  {
    TMenuJournal journal(path, bytes.size());
    journal.Append(Edits[0]);
  }
  EXPECT_EQ(test::ReadFile(path), bytes + JournalRecordBytes(Edits[0]));
}

// Journals cut or damaged anywhere: a damaged header is no journal; a
// damaged record ends the journal before it.
TEST(MenuJournal, DamagedJournalsGiveTheirCompleteRecords) {
  const std::string whole = Journal(Edits);
  const std::size_t header = JournalHeaderBytes(Header).size();
  std::string badHeaderCheck = whole, badRecord = whole, hugePath = whole;
  badHeaderCheck[header - 1] ^= 1;
  badRecord[header + 16 + 3] ^= 0x40;  // the second record's page
  hugePath[8 + 27] = '\x7f';           // the top byte of the path's length
  const struct {
    const char* what;
    std::string bytes;
    int edits;  // -1: no journal
  } cases[] = {
      {"empty", "", -1},
      {"the magic alone", whole.substr(0, 8), -1},
      {"another file", test::Noise(200, 1), -1},
      {"a header cut short", whole.substr(0, header - 1), -1},
      {"a header that fails its check", badHeaderCheck, -1},
      {"a path longer than any", hugePath, -1},
      {"the header alone", whole.substr(0, header), 0},
      {"a torn last record", whole.substr(0, whole.size() - 1), 2},
      {"a damaged second record", badRecord, 1},
      {"zeros after the records, as a power cut leaves them", whole + std::string(48, '\0'), 3},
      {"noise after the records", whole + test::Noise(100, 2), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto read = ReadMenuJournal(c.bytes);
    ASSERT_EQ(read.has_value(), c.edits >= 0);
    if (!read) continue;
    ASSERT_EQ(read->Edits.size(), static_cast<std::size_t>(c.edits));
    EXPECT_TRUE(std::equal(read->Edits.begin(), read->Edits.end(), Edits.begin()));
    EXPECT_EQ(read->ValidBytes, header + 16 * read->Edits.size());
  }
}

TEST(MenuJournal, OnlyEditsInsideTheStoreFit) {
  TCommButtonMenu menu;
  std::istringstream file(test::Header(2, 3) + test::Noise(2 * 199 + 3 * 117, 3));
  menu.LoadFromStream(file);
  const struct {
    TCellEdit edit;
    bool fits;
  } cases[] = {
      {{0, 0, 0, 0, 0}, true},
      {{1, 3, 8, 1, 3}, true},
      {{2, 0, 0, 0, 0}, false},
      {{-1, 0, 0, 0, 0}, false},
      {{0, 4, 0, 0, 0}, false},
      {{0, 0, 9, 0, 0}, false},
      {{0, 0, 0, 2, 0}, false},
      {{0, -1, 0, 0, 0}, false},
      // Any number a cell holds, also one that names no button.
      {{0, 0, 0, 0, 4}, true},
      {{0, 0, 0, 0, -1}, true},
      {{0, 0, 0, 0, 32767}, true},
      {{0, 0, 0, 0, -32768}, true},
      {{0, 0, 0, 0, 32768}, false},
      {{0, 0, 0, 0, -32769}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.edit.FitsIn(menu), c.fits) << c.edit.Page << " " << c.edit.Button;
}
