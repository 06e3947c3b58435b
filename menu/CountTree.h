// Counts kept per position, with the sum of the counts before a position and
// the position that holds the k-th of all the counted things, each found in
// a time that grows with the logarithm of the positions (a Fenwick tree).
// The menu's problems keep their count per record in one, so that the line
// of a problem in the list of all of them, and the problem on a line, are
// found at once in a menu of a million records.
#pragma once

#include <cstddef>
#include <vector>

class TCountTree {
 public:
  // Positions 0 .. size - 1, each counting 0.
  void Reset(std::size_t size);
  std::size_t Size() const { return FSums.size(); }

  // The count of a position changed by delta; no count goes below 0.
  void Add(std::size_t position, std::ptrdiff_t delta);
  // The sum of the counts of the positions before position (0 .. Size()).
  std::size_t Before(std::size_t position) const;

  // Where the k-th counted thing (0-based) lies: the position whose count
  // holds it, and its place among that position's things, so that
  // Before(Position) + Offset == k. k is below the sum of all counts.
  struct TFound {
    std::size_t Position, Offset;
  };
  TFound Find(std::size_t k) const;

 private:
  // FSums[i - 1] holds the sum of the counts of positions i - (i & -i) ..
  // i - 1.
  std::vector<std::size_t> FSums;
  std::size_t FTopStep = 0;  // the largest power of two not above Size()
};
