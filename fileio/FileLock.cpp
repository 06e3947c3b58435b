/*
 * Parses a lock file's bytes strictly, so "12x" or "-5" gives 0, then asks whether that process
 * still runs.
 */
#include "FileLock.h"

#include <charconv>

#include "SystemCalls.h"

pid_t LockHolderIn(std::string_view bytes) {
  if (bytes.ends_with('\n')) bytes.remove_suffix(1);
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), pid);
  if (bytes.empty() || error != std::errc() || end != bytes.data() + bytes.size() || pid <= 0) return 0;
  return ProcessRuns(pid) ? pid : 0;
}
