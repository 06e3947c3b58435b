// The allocator of the menu's record arrays. Records that an array grows by
// without a value are left as the memory holds them, so that a load can read
// straight into memory that nothing has written yet: whoever grows an array
// fills its new records.
#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

template <class T>
struct TRecordAllocator : std::allocator<T> {
  TRecordAllocator() = default;
  template <class U>
  TRecordAllocator(const TRecordAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <class T>
using TRecords = std::vector<T, TRecordAllocator<T>>;
