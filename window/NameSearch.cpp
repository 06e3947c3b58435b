#include "NameSearch.h"

#include <algorithm>
#include <new>
#include <utility>

#include "FoldClasses.h"

namespace {

// Keys hold the classes of the first characters, the first in the highest
// byte, and 0 past the end of the name.
constexpr int ClassBits = 8;
constexpr int KeyBits = 64;
constexpr int KeyLength = KeyBits / ClassBits;  // characters

// The key of a name: a loop of a fixed length, which the compiler unrolls,
// so that a run over many names waits on many records at once.
std::uint64_t KeyOf(std::string_view name) {
  const TFoldClasses& classes = TFoldClasses::Get();
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(name.size(), KeyLength); ++i)
    key |= std::uint64_t{classes.OfByte(name[i])} << (KeyBits - ClassBits * (i + 1));
  return key;
}

}  // namespace

TNameSearch::TNameSearch(TNameAt nameAt) : FNameAt(std::move(nameAt)) {
  FIdle.setInterval(0);
  QObject::connect(&FIdle, &QTimer::timeout, &FIdle, [this] {
    if (MakeKeys(SliceNames)) FIdle.stop();
  });
}

void TNameSearch::Reset(int count) {
  FCount = count;
  FNoMemory = false;
  FKeys.clear();
  FKeys.shrink_to_fit();
  if (count > 0)
    FIdle.start();
  else
    FIdle.stop();
}

void TNameSearch::Changed(int record) {
  if (record < Keyed()) FKeys[static_cast<std::size_t>(record)] = KeyOf(FNameAt(record));
}

void TNameSearch::Resize(int count) {
  FCount = count;
  if (Keyed() > count) FKeys.resize(static_cast<std::size_t>(count));
  if (Keyed() < count && !FNoMemory) FIdle.start();
}

bool TNameSearch::MakeKeys(int names) {
  if (FNoMemory || Keyed() == FCount) return true;
  if (FKeys.capacity() < static_cast<std::size_t>(FCount)) {
    try {
      FKeys.reserve(static_cast<std::size_t>(FCount));
    } catch (const std::bad_alloc&) {
      FNoMemory = true;
      return true;
    }
  }
  const int end = FCount - Keyed() > names ? Keyed() + names : FCount;
  for (int n = Keyed(); n < end; ++n) FKeys.push_back(KeyOf(FNameAt(n)));
  return end == FCount;
}

bool TNameSearch::StartsWith(std::string_view name, const QString& prefix) {
  if (name.size() < static_cast<std::size_t>(prefix.size())) return false;
  const TFoldClasses& classes = TFoldClasses::Get();
  for (qsizetype i = 0; i < prefix.size(); ++i)
    if (classes.OfByte(name[static_cast<std::size_t>(i)]) != classes.ClassOf(prefix[i])) return false;
  return true;
}

int TNameSearch::Find(const QString& prefix, int begin, int end) const {
  if (begin >= end) return -1;
  if (prefix.isEmpty()) return begin;
  const TFoldClasses& classes = TFoldClasses::Get();
  const int keyed = static_cast<int>(std::min<qsizetype>(prefix.size(), KeyLength));
  std::uint64_t wanted = 0;
  for (int i = 0; i < keyed; ++i) {
    const std::uint8_t c = classes.ClassOf(prefix[i]);
    if (c == 0) return -1;
    wanted |= std::uint64_t{c} << (KeyBits - ClassBits * (i + 1));
  }
  const std::uint64_t mask = ~std::uint64_t{0} << (KeyBits - ClassBits * keyed);

  const auto found = [&](int n, std::uint64_t key) {
    return (key & mask) == wanted && (keyed == prefix.size() || StartsWith(FNameAt(n), prefix));
  };
  // The keys where they are made, and beyond them the keys' part of each
  // name, made there and then and kept nowhere.
  const int keysEnd = std::clamp(Keyed(), begin, end);
  for (int n = begin; n < keysEnd; ++n)
    if (found(n, FKeys[static_cast<std::size_t>(n)])) return n;
  for (int n = keysEnd; n < end; ++n)
    if (found(n, KeyOf(FNameAt(n)))) return n;
  return -1;
}
