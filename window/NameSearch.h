// The type-ahead of the lists over the store's 8-bit names: finds the next
// name that starts with the typed text, without regard to case, as Qt's
// item views compare captions (each UTF-16 character case-folded), but on
// the names' bytes, making no text. For each name it keeps a key of its
// first eight characters' fold classes, eight bytes made on the first
// search, so that a search over a million names reads only the keys
// (without the memory for them, it reads the names).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class TNameSearch {
 public:
  // The name of record i, for 0 <= i < the count given to Reset.
  using TNameAt = std::function<std::string_view(int)>;

  explicit TNameSearch(TNameAt nameAt) : FNameAt(std::move(nameAt)) {}

  // The records are now 0 .. count - 1; the keys are made again when needed.
  void Reset(int count);

  // The first record in [begin, end) whose name starts with the text; -1
  // when none does.
  int Find(const QString& prefix, int begin, int end) const;

  // Whether an 8-bit name, read as Windows-1252, starts with the text as
  // Qt's case-insensitive comparison has it.
  static bool StartsWith(std::string_view name, const QString& prefix);

 private:
  static constexpr int KeyLength = 8;

  // Makes the keys; leaves none when there is no memory for them.
  void MakeKeys() const;

  TNameAt FNameAt;
  int FCount = 0;
  mutable std::vector<std::uint64_t> FKeys;  // one per record, made by the first Find
};
