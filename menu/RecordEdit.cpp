/*
 * Builds edits as plain values, checks them against a store's counts, and makes or reverses them.
 * An edit holds no reference to a menu, so its position means something only for a store in the
 * state it was built for. The order for a caller is FitsIn, then UndoIn while the old record is
 * still there, then ApplyTo, which does not check the fit itself.
 */
#include "RecordEdit.h"

#include <cstring>

#include "CommButtonMenu.h"

namespace {

// Compares whole records, so bytes of a name past its Length count as a difference too.
template <class T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

TRecordEdit TRecordEdit::Set(int page, const TCommPage& record) {
  TRecordEdit edit;
  edit.Record = page;
  edit.Page = record;
  return edit;
}

TRecordEdit TRecordEdit::Set(int button, const TCommButton& record) {
  TRecordEdit edit;
  edit.Kind = TKind::Button;
  edit.Record = button;
  edit.Button = record;
  return edit;
}

TRecordEdit TRecordEdit::Append(const TCommButtonMenu& menu, const TCommPage& record) {
  TRecordEdit edit = Set(menu.PageCount(), record);
  edit.Action = TAction::Append;
  return edit;
}

TRecordEdit TRecordEdit::Append(const TCommButtonMenu& menu, const TCommButton& record) {
  TRecordEdit edit = Set(menu.ButtonCount(), record);
  edit.Action = TAction::Append;
  return edit;
}

// With 5 records, a set takes positions 0 to 4, an append only 5 and a removal only 4.
bool TRecordEdit::FitsIn(int pageCount, int buttonCount) const {
  const bool page = Kind == TKind::Page;
  const int count = page ? pageCount : buttonCount;
  switch (Action) {
    case TAction::Set: return Record >= 0 && Record < count;
    case TAction::Append:
      return Record == count &&
             count < (page ? TCommButtonMenu::MaxCount<TCommPage> : TCommButtonMenu::MaxCount<TCommButton>);
    case TAction::RemoveLast: return count > 0 && Record == count - 1;
  }
  return false;
}

bool TRecordEdit::FitsIn(const TCommButtonMenu& menu) const { return FitsIn(menu.PageCount(), menu.ButtonCount()); }

// Together with the FitsIn that takes counts, this lets a run of edits be checked in order without
// touching a store.
void TRecordEdit::FollowCounts(int& pageCount, int& buttonCount) const {
  int& count = Kind == TKind::Page ? pageCount : buttonCount;
  if (Action == TAction::Append) ++count;
  if (Action == TAction::RemoveLast) --count;
}

void TRecordEdit::ApplyTo(TCommButtonMenu& menu) const {
  const bool page = Kind == TKind::Page;
  switch (Action) {
    case TAction::Set:
      if (page)
        menu.Pages(Record) = Page;
      else
        menu.Buttons(Record) = Button;
      break;
    case TAction::Append:
      if (page)
        menu.Append(Page);
      else
        menu.Append(Button);
      break;
    case TAction::RemoveLast:
      if (page)
        menu.RemoveLastPage();
      else
        menu.RemoveLastButton();
      break;
  }
}

TRecordEdit TRecordEdit::UndoIn(const TCommButtonMenu& menu) const {
  TRecordEdit undo = *this;
  switch (Action) {
    case TAction::Set:
      if (Kind == TKind::Page)
        undo.Page = menu.Pages(Record);
      else
        undo.Button = menu.Buttons(Record);
      break;
    case TAction::Append:
      // The undo of an append needs only the position, so the carried record is cleared. The count
      // before the append is the new record's position after it.
      undo = {};
      undo.Action = TAction::RemoveLast;
      undo.Kind = Kind;
      undo.Record = Record;
      break;
    case TAction::RemoveLast:
      undo = Kind == TKind::Page ? Append(menu, menu.Pages(Record)) : Append(menu, menu.Buttons(Record));
      // Append took the count before the removal, which is one too high once the record is gone:
      // with 5 records it gives 5, but the record must return to position 4.
      undo.Record = Record;
      break;
  }
  return undo;
}

bool TRecordEdit::ChangesNothingIn(const TCommButtonMenu& menu) const {
  if (Action != TAction::Set) return false;
  return Kind == TKind::Page ? SameBytes(Page, menu.Pages(Record)) : SameBytes(Button, menu.Buttons(Record));
}

bool TRecordEdit::operator==(const TRecordEdit& other) const {
  if (Action != other.Action || Kind != other.Kind || Record != other.Record) return false;
  // A removal's outcome does not depend on the record it carries.
  if (Action == TAction::RemoveLast) return true;
  return Kind == TKind::Page ? SameBytes(Page, other.Page) : SameBytes(Button, other.Button);
}
