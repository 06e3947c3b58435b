#include "CountTree.h"

void TCountTree::Reset(std::size_t size) {
  FSums.assign(size, 0);
  FTopStep = 0;
  if (size > 0)
    for (FTopStep = 1; FTopStep <= size / 2;) FTopStep *= 2;
}

void TCountTree::Add(std::size_t position, std::ptrdiff_t delta) {
  // A negative delta wraps around in the unsigned sums, and the sums come
  // back to their values when it is added.
  for (std::size_t i = position + 1; i <= FSums.size(); i += i & (~i + 1))
    FSums[i - 1] += static_cast<std::size_t>(delta);
}

std::size_t TCountTree::Before(std::size_t position) const {
  std::size_t sum = 0;
  for (std::size_t i = position; i > 0; i -= i & (~i + 1)) sum += FSums[i - 1];
  return sum;
}

TCountTree::TFound TCountTree::Find(std::size_t k) const {
  // The longest run of positions from 0 whose counts add up to k or less:
  // the position after it holds the k-th thing.
  std::size_t position = 0;
  for (std::size_t step = FTopStep; step > 0; step /= 2)
    if (position + step <= FSums.size() && FSums[position + step - 1] <= k) {
      position += step;
      k -= FSums[position - 1];
    }
  return {position, k};
}
