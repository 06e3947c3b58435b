// An edit of a whole record of the menu: a page or a button record put in
// the place of the one at its position (a field of it changed), a record
// appended after the last one, or the last one taken away again, which only
// the undo of an append does. Records are never taken from the middle: the
// number of every record after them, which cells, Parent and NextPage hold,
// would change. The record is carried whole, so that the edit, the edit that
// takes it back and its record in the journal need nothing else.
#pragma once

#include <cstdint>

#include "CommRecords.h"

class TCommButtonMenu;

struct TRecordEdit {
  enum class TAction : std::uint8_t { Set, Append, RemoveLast };
  enum class TKind : std::uint8_t { Page, Button };

  TAction Action = TAction::Set;
  TKind Kind = TKind::Page;
  // The record's 0-based position: the one set, the one an append makes
  // (the count before it), the last one that a removal takes.
  int Record = 0;
  TCommPage Page{};      // the page set or appended
  TCommButton Button{};  // the button set or appended

  static TRecordEdit Set(int page, const TCommPage& record);
  static TRecordEdit Set(int button, const TCommButton& record);
  // The record appended to the store as it is now.
  static TRecordEdit Append(const TCommButtonMenu& menu, const TCommPage& record);
  static TRecordEdit Append(const TCommButtonMenu& menu, const TCommButton& record);

  // Whether the edit fits a store of the counts: a record set lies inside
  // it, an append comes right after its last record and keeps the count
  // within what a menu file holds, a removal takes its last record.
  bool FitsIn(int pageCount, int buttonCount) const;
  bool FitsIn(const TCommButtonMenu& menu) const;
  // The counts of a store after the edit.
  void FollowCounts(int& pageCount, int& buttonCount) const;
  // Makes the edit in the store, which it must fit. "Out of memory" when an
  // array cannot grow.
  void ApplyTo(TCommButtonMenu& menu) const;
  // The edit that takes this one back, in the store as it is before this
  // one, which it must fit.
  TRecordEdit UndoIn(const TCommButtonMenu& menu) const;
  // Whether it sets a record to the bytes it holds already.
  bool ChangesNothingIn(const TCommButtonMenu& menu) const;

  // The same edit: the bytes of the record it carries compared, the other
  // record's not.
  bool operator==(const TRecordEdit& other) const;
};
