/*
 * Keeps one process-wide flag that a signal handler may set and readers poll; nothing here clears
 * it once set.
 */
#include "Interruption.h"

#include <atomic>

namespace {

std::atomic<bool> Requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

}  // namespace

void RequestInterruption() { Requested.store(true, std::memory_order_relaxed); }

bool InterruptionRequested() { return Requested.load(std::memory_order_relaxed); }

void ThrowIfInterrupted() {
  if (InterruptionRequested()) throw EInterrupted{};
}
