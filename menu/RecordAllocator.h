// The allocator of the menu's record arrays. Records that an array grows by
// without a value are left as the memory holds them, so that a load can read
// straight into memory that nothing has written yet: whoever grows an array
// fills its new records.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "SystemCalls.h"

inline constexpr std::size_t HugePageBytes = std::size_t{2} << 20;

template <class T>
struct TRecordAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = TRecordAllocator<U>;
  };

  TRecordAllocator() = default;
  template <class U>
  TRecordAllocator(const TRecordAllocator<U>&) noexcept {}

  // A large array lies in huge pages where the system has them: its first
  // touch, as a load reads into it, then takes one fault for 2 MiB instead
  // of one for each 4 KiB.
  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < HugePageBytes) return std::allocator<T>::allocate(n);
    void* memory = ::operator new (bytes, std::align_val_t{HugePageBytes});
    AdviseHugePages(memory, bytes / HugePageBytes * HugePageBytes);
    return static_cast<T*>(memory);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) < HugePageBytes) return std::allocator<T>::deallocate(p, n);
    ::operator delete (p, std::align_val_t{HugePageBytes});
  }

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
