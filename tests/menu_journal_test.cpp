// The recovery journal: what it writes reads back, a journal cut or
// damaged anywhere gives its complete records and nothing more, and no
// record leads outside the store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CommPanelButtons.h"
#include "LinuxTestSupport.h"
#include "MenuBytes.h"

namespace fs = std::filesystem;

namespace {

const TJournalHeader Header{"/games/one/interface/CommButtons.dat", {true, 41503, 0x12345678, {}}, 68, 239};
const std::vector<TCellEdit> Edits = {{0, 0, 0, 0, 1}, {67, 3, 8, 1, 239}, {5, 1, 4, 0, 0}};

const TFileFingerprint SavedFile{true, 41503, 0x9abcdef0, {}};

std::string Journal(const std::vector<TCellEdit>& edits) {
  std::string bytes = JournalHeaderBytes(Header);
  for (const TCellEdit& edit : edits) bytes += JournalRecordBytes(edit);
  return bytes;
}

// A journal with a save marked after the edits before it.
std::string JournalWithSave(std::size_t before) {
  std::string bytes = JournalHeaderBytes(Header);
  for (std::size_t i = 0; i < Edits.size(); ++i) {
    if (i == before) bytes += JournalSaveBytes(SavedFile);
    bytes += JournalRecordBytes(Edits[i]);
  }
  return bytes;
}

// One edit of each kind of record: a page and a button set, appended, and
// the last one removed again.
std::vector<TRecordEdit> RecordEdits() {
  TCommPage page{};
  page.Id = 70;
  page.Name.Assign("Added");
  page.Cells[3][8][1] = 240;
  TCommButton button{};
  button.Name.Assign("Renamed");
  button.ImageIndex = 12;
  const TCommButtonMenu menu = test::ZeroMenu(68, 239);
  std::vector<TRecordEdit> edits = {TRecordEdit::Set(5, page), TRecordEdit::Set(238, button),
                                    TRecordEdit::Append(menu, page), TRecordEdit::Append(menu, button)};
  for (const TRecordEdit& appended : {edits[2], edits[3]}) edits.push_back(appended.UndoIn(menu));
  return edits;
}

}  // namespace

TEST(MenuJournal, WritesAndReadsBack) {
  test::TempDir state;
  const fs::path path = state / "tavrin" / "journal";
  {
    TMenuJournal journal(path, Header);
    for (const TCellEdit& edit : Edits) journal.Append(edit);
    EXPECT_TRUE(journal.MarkSaved(SavedFile));
    journal.Sync();
  }
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0600));
  EXPECT_EQ(fs::status(path.parent_path()).permissions(), fs::perms(0700));
  const std::string bytes = test::ReadFile(path);
  EXPECT_EQ(bytes, Journal(Edits) + JournalSaveBytes(SavedFile));
  const auto read = ReadMenuJournal(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Header, Header);
  EXPECT_EQ(read->Edits, Edits);
  EXPECT_EQ(read->Saves, (std::vector<TJournalSave>{{Edits.size(), SavedFile, 0}}));
  EXPECT_EQ(read->ValidBytes, bytes.size());

  // Going on after a torn record cuts it off first.
  test::WriteFile(path, bytes + "torn");
  {
    TMenuJournal journal(path, bytes.size());
    journal.Append(Edits[0]);
  }
  EXPECT_EQ(test::ReadFile(path), bytes + JournalRecordBytes(Edits[0]));
}

// Record edits among the cell edits and a save's mark: each written in one
// record (16 bytes to remove one, the record's size and 12 more to carry
// one), and read back in its place with the whole record it carries.
TEST(MenuJournal, RecordEditsReadBackInTheirPlaces) {
  const std::vector<TRecordEdit> records = RecordEdits();
  test::TempDir state;
  const fs::path path = state / "journal";
  {
    TMenuJournal journal(path, Header);
    journal.Append(records[0]);
    journal.Append(Edits[0]);
    journal.Append(records[1]);
    journal.Append(records[2]);
    EXPECT_TRUE(journal.MarkSaved(SavedFile));
    journal.Append(records[3]);
    journal.Append(Edits[1]);
    journal.Append(records[4]);
    journal.Append(records[5]);
  }
  const std::string bytes = test::ReadFile(path);
  const std::size_t sizes[] = {211, 129, 211, 129, 16, 16};
  std::size_t expected = JournalHeaderBytes(Header).size() + 2 * 16 + 32;
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(JournalRecordBytes(records[i]).size(), sizes[i]) << i;
    expected += sizes[i];
  }
  EXPECT_EQ(bytes.size(), expected);
  const auto read = ReadMenuJournal(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Edits, (std::vector<TCellEdit>{Edits[0], Edits[1]}));
  EXPECT_EQ(read->Records,
            (std::vector<TJournalRecordEdit>{
                {0, records[0]}, {1, records[1]}, {1, records[2]}, {1, records[3]}, {2, records[4]}, {2, records[5]}}));
  EXPECT_EQ(read->Saves, (std::vector<TJournalSave>{{1, SavedFile, 3}}));
  EXPECT_EQ(read->ValidBytes, bytes.size());
}

// A record edit cut short or damaged ends the journal before it, as a cell
// edit's does: its kind, its position, the record it carries, the bytes
// that must be zero.
TEST(MenuJournal, DamagedRecordEditsEndTheJournal) {
  const std::vector<TRecordEdit> records = RecordEdits();
  const std::string header = JournalHeaderBytes(Header) + JournalRecordBytes(Edits[0]);
  const std::string page = JournalRecordBytes(records[0]), removal = JournalRecordBytes(records[4]);
  const auto changed = [](std::string bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
  };
  const struct {
    const char* what;
    std::string record;
    bool read;
  } cases[] = {
      {"whole", page, true},
      {"cut in its record", page.substr(0, 100), false},
      {"cut before its check", page.substr(0, page.size() - 1), false},
      {"a byte of its record changed", changed(page, 60, '\x55'), false},
      {"another position", changed(page, 0, 6), false},
      {"a set page read as a set button", changed(page, 7, 3), false},
      {"a reserved byte set", changed(page, 5, 1), false},
      {"a removal", removal, true},
      {"a removal with a byte after its kind set", changed(removal, 9, 1), false},
      {"a kind past the known ones", changed(removal, 7, 8), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto read = ReadMenuJournal(header + c.record + JournalRecordBytes(Edits[1]));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Records.size(), c.read ? 1u : 0u);
    EXPECT_EQ(read->Edits.size(), c.read ? 2u : 1u);
  }
}

// Journals cut or damaged anywhere: a damaged header is no journal; a
// damaged record ends the journal before it. A save's mark counts like a
// record; a journal written before the marks existed reads as it did.
TEST(MenuJournal, DamagedJournalsGiveTheirCompleteRecords) {
  const std::string whole = Journal(Edits), marked = JournalWithSave(1);
  const std::size_t header = JournalHeaderBytes(Header).size();
  std::string badHeaderCheck = whole, badRecord = whole, hugePath = whole, badMark = marked, unknownKind = whole;
  badHeaderCheck[header - 1] ^= 1;
  badRecord[header + 16 + 3] ^= 0x40;  // the second record's page
  hugePath[8 + 27] = '\x7f';           // the top byte of the path's length
  badMark[header + 16 + 9] ^= 1;       // the marked file's size
  unknownKind[header + 16 + 7] = 9;    // the second record's kind
  const struct {
    const char* what;
    std::string bytes;
    int edits;  // -1: no journal
    int saves;
  } cases[] = {
      {"empty", "", -1, 0},
      {"the magic alone", whole.substr(0, 8), -1, 0},
      {"another file", test::Noise(200, 1), -1, 0},
      {"a header cut short", whole.substr(0, header - 1), -1, 0},
      {"a header that fails its check", badHeaderCheck, -1, 0},
      {"a path longer than any", hugePath, -1, 0},
      {"the header alone", whole.substr(0, header), 0, 0},
      {"a torn last record", whole.substr(0, whole.size() - 1), 2, 0},
      {"a damaged second record", badRecord, 1, 0},
      {"a record of a kind not known", unknownKind, 1, 0},
      {"zeros after the records, as a power cut leaves them", whole + std::string(48, '\0'), 3, 0},
      {"noise after the records", whole + test::Noise(100, 2), 3, 0},
      {"a save marked after the first record", marked, 3, 1},
      {"a mark cut short", marked.substr(0, header + 16 + 20), 1, 0},
      {"a damaged mark", badMark, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto read = ReadMenuJournal(c.bytes);
    ASSERT_EQ(read.has_value(), c.edits >= 0);
    if (!read) continue;
    ASSERT_EQ(read->Edits.size(), static_cast<std::size_t>(c.edits));
    EXPECT_TRUE(std::equal(read->Edits.begin(), read->Edits.end(), Edits.begin()));
    ASSERT_EQ(read->Saves.size(), static_cast<std::size_t>(c.saves));
    if (c.saves) {
      EXPECT_EQ(read->Saves[0], (TJournalSave{1, SavedFile, 0}));
    }
    EXPECT_EQ(read->ValidBytes, header + 16 * read->Edits.size() + 32 * read->Saves.size());
  }
}

// A journal that a live run writes is that run's: another run can neither
// start it anew nor go on with it, and the first one's records stay.
TEST(MenuJournal, JournalOfALiveRunIsNeitherCutNorReused) {
  test::TempDir state;
  const fs::path path = state / "journal";
  TMenuJournal first(path, Header);
  first.Append(Edits[0]);
  const std::string expected = Journal({Edits[0]});
  const std::string startAnew = test::ErrorText([&] { TMenuJournal second(path, Header); });
  EXPECT_EQ(startAnew, "Cannot write the recovery journal " + path.string());
  EXPECT_THROW(TMenuJournal(path, JournalHeaderBytes(Header).size()), EMenuError);
  EXPECT_EQ(test::ReadFile(path), expected);
  const TFileHandle reader = OpenRegularFile(path);
  EXPECT_TRUE(JournalInUse(reader.Get()));
  first.Append(Edits[1]);
  EXPECT_EQ(test::ReadFile(path), Journal({Edits[0], Edits[1]}));
}

// Something other than a file at the journal's name (a pipe that nobody
// reads, or one that somebody does) is refused at once, never waited on.
TEST(MenuJournal, PipeAtItsNameIsRefusedAtOnce) {
  test::TempDir state;
  const fs::path path = state / "journal";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  for (const bool read : {false, true}) {
    SCOPED_TRACE(read ? "a reader on the pipe" : "no reader");
    const std::string result = test::InChild([&] {
      ::alarm(60);  // only bounds a hang
      const int reader = read ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
      std::string error;
      try {
        TMenuJournal journal(path, Header);
      } catch (const EMenuError& e) {
        error = std::string(e.what()) + " / " + e.Detail;
      }
      if (reader >= 0) ::close(reader);
      return error;
    });
    EXPECT_EQ(result, "Cannot write the recovery journal " + path.string() +
                          " / Something other than a file is at its name. Edits from now on are not protected "
                          "against a crash until they are saved.");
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
