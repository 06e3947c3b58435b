// The type-ahead of the lists over the store's 8-bit names: finds the next
// name that starts with the typed text, without regard to case, as Qt's
// item views compare captions (each UTF-16 character case-folded), but on
// the names' bytes, making no text. For each name it keeps a key of its
// first eight characters' fold classes, eight bytes, so that a search over a
// million names reads only the keys. The keys are made in the event loop's
// idle time, a slice of names at a time, never by a search: a search reads
// the keys made so far and the names beyond them (and only the names when
// there is no memory for the keys).
#pragma once

#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class TNameSearch {
 public:
  // The name of record i, for 0 <= i < the count given to Reset.
  using TNameAt = std::function<std::string_view(int)>;
  // The names keyed by one idle slice: well under a millisecond of work at a
  // million names, whose records lie apart in memory.
  static constexpr int SliceNames = 8192;

  explicit TNameSearch(TNameAt nameAt);

  // The records are now 0 .. count - 1: the keys of the old ones are
  // dropped, and those of the new ones made from the next idle time on.
  void Reset(int count);
  // The name of a record changed: its key, if made, is made again.
  void Changed(int record);
  // Records were added or taken away at the end: the keys of the others
  // stay, and those of the added ones are made from the next idle time on.
  void Resize(int count);

  // Makes the keys of up to `names` more records; whether every record has
  // its key now, or none will for want of memory. The idle slices call it.
  bool MakeKeys(int names);
  // The records whose keys are made: 0 .. Keyed() - 1.
  int Keyed() const { return static_cast<int>(FKeys.size()); }

  // The first record in [begin, end) whose name starts with the text; -1
  // when none does.
  int Find(const QString& prefix, int begin, int end) const;

  // Whether an 8-bit name, read as Windows-1252, starts with the text as
  // Qt's case-insensitive comparison has it.
  static bool StartsWith(std::string_view name, const QString& prefix);

 private:
  TNameAt FNameAt;
  int FCount = 0;
  bool FNoMemory = false;            // for the keys of these records
  std::vector<std::uint64_t> FKeys;  // of records 0 .. size - 1
  QTimer FIdle;                      // runs a slice whenever the event loop is idle
};
