// The menu's problems: each reference or value that the editor and the game
// rely on but that a menu file can break, or that an edit can make. Kept per
// record, so that after an edit only the edited record is checked again; the
// workbench's panel lists them and `tavrin-menu check` prints them.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CommButtonMenu.h"
#include "CountTree.h"
#include "MenuUses.h"

// An icon sheet of the game and the number of images it yields.
struct TSheetImages {
  std::string Name;
  int Count;
};

// One problem of a page or a button record.
struct TMenuProblem {
  enum class TKind {
    Parent,       // a page's Parent outside 0..page count
    PageName,     // a page's Name length byte above 50
    CellButton,   // a cell value outside 0..button count
    PlacedTwice,  // a button a second time in one variant of a page
    WholeCell,    // a full-width button (Half 0) in the second slot of a cell
    ButtonName,   // a button's Name length byte above 50
    TechText,     // a button's TechText length byte above 50
    NextPage,     // a button's NextPage outside 0..page count
    ImageIndex,   // a button's ImageIndex past a sheet's images
  };
  TKind Kind;
  int Record;                           // the page or button, 0-based
  int Value;                            // the value found (of PlacedTwice, the button)
  int Variant = 0, Cell = 0, Slot = 0;  // where, of the cell kinds
  int FirstCell = 0, FirstSlot = 0;     // of PlacedTwice, where the button is first
  bool operator==(const TMenuProblem&) const = default;
};

// The problems of one menu, found by a whole check and then kept up to date
// by the checks of the records that edits change, so that a list of them
// can follow the edits of a menu of a million records: the problem on any
// line of the list, and the lines of any record's problems, are found
// without a pass over the records. A page's check also reads the Half of
// the buttons in its second slots, a field that no edit changes.
class TMenuProblems {
 public:
  // ImageIndex is checked against each of the sheets; against none when
  // there are no sheets.
  explicit TMenuProblems(std::vector<TSheetImages> sheets = {}) : FSheets(std::move(sheets)) {}

  // Finds the problems of every record, with one pass over them.
  void CheckAll(const TCommButtonMenu& menu);
  // The start of a whole check done a part at a time: takes the menu's
  // counts and forgets every problem, as if every record were sound. Each
  // record's CheckPage or CheckButton, in any order, then finds its
  // problems; once each record is checked, the problems are those that
  // CheckAll finds.
  void Start(const TCommButtonMenu& menu);
  // Finds again the problems of one record after it changed (a page: one of
  // its cells, its Parent or its Name), 0-based. The menu keeps the counts
  // it had at CheckAll: a menu of other counts is checked whole again.
  void CheckPage(const TCommButtonMenu& menu, int page);
  void CheckButton(const TCommButtonMenu& menu, int button);

  // Every problem, pages first, then buttons, each in the order of its
  // record's fields and cells.
  std::vector<TMenuProblem> All() const;
  std::size_t Count() const { return FCount; }
  // The problem at an index of All(), below Count().
  const TMenuProblem& At(std::size_t index) const;
  // Where a record's problems stand in All(): the index of the first (where
  // the first would stand, when there is none) and how many there are.
  struct TRows {
    std::size_t First, Count;
  };
  TRows PageRows(int page) const;
  TRows ButtonRows(int button) const;

  // A line for each problem, in that order, naming the page, variant, cell
  // and slot, or the button and field: "page 2 Arabian cell 8 slot 1: button
  // 4 is outside 0..3".
  void Write(std::ostream& out) const;
  void Write(std::ostream& out, const TMenuProblem& problem) const;

 private:
  using TProblemMap = std::map<int, std::vector<TMenuProblem>>;

  std::vector<TMenuProblem> PageProblems(const TCommButtonMenu& menu, int page) const;
  std::vector<TMenuProblem> ButtonProblems(const TCommButtonMenu& menu, int button) const;
  // The record's problems in map, replaced; position is the record's in
  // FRows.
  void Replace(TProblemMap& map, int record, std::size_t position, std::vector<TMenuProblem> problems);
  static std::size_t CountOf(const TProblemMap& map, int record);
  std::size_t ButtonPosition(int button) const {
    return static_cast<std::size_t>(FPageCount) + static_cast<std::size_t>(button);
  }
  bool SameCounts(const TCommButtonMenu& menu) const {
    return menu.PageCount() == FPageCount && menu.ButtonCount() == FButtonCount;
  }

  std::vector<TSheetImages> FSheets;
  int FPageCount = 0, FButtonCount = 0;
  // Only the records that have problems, by record.
  TProblemMap FPages, FButtons;
  std::size_t FCount = 0;
  // The count of problems of each record: the pages, then the buttons.
  TCountTree FRows;
};
