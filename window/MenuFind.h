// The find bar's search over the store's pages and buttons: a text found
// anywhere in their names, without regard to case (compared by
// TFoldClasses, as the lists' type-ahead compares), or a record by its
// number: "#41" (page 41 and button 41), "page 12", "button 41". The hits
// come pages first, then buttons, each kind in its order. A search by name
// looks at every name, a slice of records at a time (Scan), so that a window
// over a million of each stays live while it goes on: the first hit is
// chosen as soon as it is found, the hits found so far can be stepped
// through, and a step past them waits for the next hit found.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TCommButtonMenu;

class TMenuFind {
 public:
  enum class TKind { Page, Button };
  struct THit {
    TKind Kind;
    int Number;  // 1-based
    bool operator==(const THit&) const = default;
  };
  // The names one slice of the window's idle time looks at: a few
  // milliseconds of work at most, with the records a million apart.
  static constexpr int SliceRecords = 65536;

  // A new search of the text over the store, which must outlive the search
  // or the next Start or Clear. Nothing is chosen until the first hit is
  // found; a search by number is done at once.
  void Start(const TCommButtonMenu& store, const QString& text);
  // No search.
  void Clear();

  // Looks at up to `records` more names; whether the search is done.
  bool Scan(int records);
  bool Done() const { return FScanned == FTotal; }

  // Chooses the next hit, or the previous one, wrapping around. A step to a
  // hit not yet found waits for a Scan to find it (or to end the search).
  // Before the first hit is chosen a step does nothing.
  void Step(bool forward);

  // The hit chosen; none before the first is found, or when none is.
  std::optional<THit> Current() const;
  // The hits found so far.
  int HitCount() const { return static_cast<int>(FHits.size()); }
  // What the bar says: the hit chosen ("page 12 of 68" by number,
  // "button 41: 3 of 17 hits" by name, "so far" while the search goes on),
  // "no hit", "searching…", or nothing for an empty text.
  QString Status() const;

 private:
  // Whether the text is a number, and which; the hits it makes.
  bool FindNumber(const QString& text);
  THit HitAt(int position) const;
  // Takes the waiting steps that the hits found allow.
  void TakeSteps();

  const TCommButtonMenu* FStore = nullptr;
  bool FEmpty = true;      // the text is empty
  bool FByNumber = false;  // the text names a number
  bool FNoName = false;    // the text holds a character no name can hold
  std::string FFolded;     // the text's fold classes
  // Positions over the pages and then the buttons.
  int FPages = 0;
  int FTotal = 0;
  int FScanned = 0;
  std::vector<int> FHits;
  int FCurrent = -1;  // in FHits
  int FWaiting = 0;   // steps waiting for hits: forward > 0, backward < 0
};
