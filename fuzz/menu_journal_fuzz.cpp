// The recovery journal and the lock file as the editor takes them, of any
// content: a journal reads back to what its sound part says, and its edits
// are replayed only inside the store; a lock file names no stranger.
#include <cstdint>
#include <sstream>
#include <string>

#include "CommPanelButtons.h"
#include "FileLock.h"
#include "FuzzCheck.h"
#include "MenuBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // The holder a lock file names is a running process or none.
  const pid_t holder = LockHolderIn(bytes);
  Expect(holder >= 0);

  const std::optional<TJournalContents> journal = ReadMenuJournal(bytes);
  if (!journal) return 0;
  // The sound part is the header and the records read, written again as
  // they were.
  Expect(journal->ValidBytes <= size);
  std::string again = JournalHeaderBytes(journal->Header);
  auto save = journal->Saves.begin();
  auto record = journal->Records.begin();
  for (std::size_t i = 0; i <= journal->Edits.size(); ++i) {
    // Saves and record edits after the same cell edits come in the order
    // their own counts give.
    for (;;) {
      if (save != journal->Saves.end() && save->EditsBefore == i &&
          save->RecordsBefore == static_cast<std::size_t>(record - journal->Records.begin()))
        again += JournalSaveBytes((save++)->File);
      else if (record != journal->Records.end() && record->EditsBefore == i)
        again += JournalRecordBytes((record++)->Edit);
      else
        break;
    }
    if (i < journal->Edits.size()) again += JournalRecordBytes(journal->Edits[i]);
  }
  Expect(save == journal->Saves.end() && record == journal->Records.end());
  Expect(again == bytes.substr(0, journal->ValidBytes));

  // Replayed into a small store, as a restore does: only edits that fit,
  // each held exactly as it was written.
  static const std::string menuFile =
      test::Header(3, 4) + std::string(3 * sizeof(TCommPage) + 4 * sizeof(TCommButton), '\0');
  TCommButtonMenu menu;
  std::istringstream in(menuFile);
  menu.LoadFromStream(in);
  for (const TCellEdit& edit : journal->Edits) {
    if (!edit.FitsIn(menu)) continue;
    TCommPage& page = menu.Pages(edit.Page);
    TCommButtonMenu::SetCell(page, edit.Variant, edit.Cell, edit.Slot, edit.Button);
    Expect(page.Cells[edit.Variant][edit.Cell][edit.Slot] == edit.Button);
  }
  // And the record edits, each taken back by its undo.
  for (const TJournalRecordEdit& record : journal->Records) {
    if (!record.Edit.FitsIn(menu)) continue;
    const std::string before = test::Save(menu);
    const TRecordEdit undo = record.Edit.UndoIn(menu);
    record.Edit.ApplyTo(menu);
    Expect(undo.FitsIn(menu));
    undo.ApplyTo(menu);
    Expect(test::Save(menu) == before);
  }
  return 0;
}
