/*
 * Raises the soft limit on open files when it is below the need, and never lowers it.
 */
#include "OpenFileLimit.h"

#include <sys/resource.h>

bool EnsureOpenFileLimit(std::uint64_t needed, std::uint64_t& found) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return true;  // nothing known: the program tries
  found = limit.rlim_cur;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed) return true;
  // With 1024 soft, 4096 hard and 5000 needed, this fails and found stays 1024.
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < needed) return false;
  limit.rlim_cur = needed;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}
