// The recovery journal: every cell assignment and every record edit of a
// run, one record each, written to the kernel before the edit returns, so
// that a run
// that is killed or loses its machine leaves its unsaved edits behind. It
// lies in the user's state folder, never in the game folder, one journal per
// menu file; the save that writes the edits, or their explicit discarding,
// removes it. While a run writes it, the run holds a lock on it (flock), so
// that no other run ever cuts it short or writes into it.
//
// The file: a header (magic "TavrinJ1"; the store's page and button counts
// and the menu file's fingerprint when the journal began; the menu file's
// path; a CRC-32 of all that), then records, each with its kind in its
// eighth byte and a CRC-32 of its other bytes at its end. All numbers
// little-endian.
// - A cell assignment, 16 bytes: page, variant, cell, slot, kind 0, button.
// - A save, 32 bytes: kind 1, the fingerprint of the file that a save is
//   about to put in the menu file's place, written before it does: a journal
//   that a run killed after its save's rename left behind is then known to
//   be in the file.
// - A record edit (TRecordEdit): the record's position, then the kind: 2 a
//   page set, 3 a button set, 4 a page appended, 5 a button appended, each
//   with the whole record after it (211 and 129 bytes); 6 the last page
//   removed, 7 the last button removed (16 bytes). A journal of the runs
//   before record edits existed holds none, and reads as it did.
// The header's counts are the store's when the journal began: its appends
// and removals tell the counts after them.
// Reading stops at the first record that is cut short or fails its check:
// every complete record before it counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "FileFingerprint.h"
#include "FileHandle.h"
#include "RecordEdit.h"

class TCommButtonMenu;

// One cell assignment: button number Button into the slot of the cell of
// the page (0-based position) in the variant. A record holds the page in 32
// bits, the variant, cell and slot in 8 and the button in 16: only edits
// that fit a store are written.
struct TCellEdit {
  int Page = 0;
  int Variant = 0, Cell = 0, Slot = 0;
  int Button = 0;

  // Whether the edit lies inside the store: its page, variant, cell and slot
  // exist, and its button fits the cell's signed 16 bits. A cell may hold a
  // number that names no button (a damaged menu file): an undone edit puts
  // it back as it was.
  bool FitsIn(const TCommButtonMenu& menu) const;
  bool FitsIn(int pageCount) const;
  bool operator==(const TCellEdit&) const = default;
};

// What the journal began from.
struct TJournalHeader {
  std::string MenuFile;  // the menu file's path, as the program built it
  TFileFingerprint Start;
  std::int32_t PageCount = 0, ButtonCount = 0;
  bool operator==(const TJournalHeader&) const = default;
};

// A save marked in the journal: the file it wrote, after the first
// EditsBefore cell edits and RecordsBefore record edits.
struct TJournalSave {
  std::size_t EditsBefore = 0;
  TFileFingerprint File;
  std::size_t RecordsBefore = 0;
  bool operator==(const TJournalSave&) const = default;
};

// A record edit in the journal, after the first EditsBefore cell edits.
struct TJournalRecordEdit {
  std::size_t EditsBefore = 0;
  TRecordEdit Edit;
  bool operator==(const TJournalRecordEdit&) const = default;
};

struct TJournalContents {
  TJournalHeader Header;
  std::vector<TCellEdit> Edits;             // the complete records, in order
  std::vector<TJournalRecordEdit> Records;  // in order
  std::vector<TJournalSave> Saves;          // in order
  std::size_t ValidBytes = 0;               // the header and those records
};

// The longest menu file path a header takes.
inline constexpr std::size_t JournalPathLimit = 4096;

std::string JournalHeaderBytes(const TJournalHeader& header);
std::string JournalRecordBytes(const TCellEdit& edit);
std::string JournalRecordBytes(const TRecordEdit& edit);
std::string JournalSaveBytes(const TFileFingerprint& file);
// Reads a journal as far as it is sound, never holding more of it than one
// record; nothing when it does not start with a whole, sound header (empty,
// cut short, another kind of file, noise).
std::optional<TJournalContents> ReadMenuJournal(std::streambuf& in);
std::optional<TJournalContents> ReadMenuJournal(std::string_view bytes);

// The journal of this run, open for appending, and locked.
class TMenuJournal {
 public:
  // Where the journal of the menu file lies: the user's state folder, a name
  // made from the path's checksums. Empty without a state folder.
  static std::filesystem::path PathFor(const std::string& menuFile);

  // Starts the journal anew at path with the header, making its folder
  // (mode 0700) when missing.
  TMenuJournal(const std::filesystem::path& path, const TJournalHeader& header);
  // Goes on with the journal at path, whose first validBytes bytes are its
  // header and complete records: whatever follows is cut off.
  TMenuJournal(const std::filesystem::path& path, std::size_t validBytes);

  // One record, in one write. Every failure here raises "Cannot write the
  // recovery journal <path>", with the reason.
  void Append(const TCellEdit& edit);
  void Append(const TRecordEdit& edit);
  // Marks the save of the file that is about to take the menu file's place,
  // and flushes the mark to the disk; false when that fails.
  bool MarkSaved(const TFileFingerprint& file);
  // Flushes what was appended to the disk (and, the first time, the
  // folder's entry); failures are left for the next time.
  void Sync();

  const std::filesystem::path& Path() const { return FPath; }

 private:
  // Opens the journal's file, a regular file only, never waiting, and
  // locks it; raises the journal's error when another run holds it.
  void Open(bool create);
  void Write(const std::string& record);
  [[noreturn]] void Fail(int error) const;

  std::filesystem::path FPath;
  TFileHandle FFile;
  bool FDirty = false;
  bool FFolderSynced = false;
};

// Whether a live run holds the journal at path (its lock is taken).
bool JournalInUse(int fd);
