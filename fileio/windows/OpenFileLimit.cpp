#include "OpenFileLimit.h"

// The C runtime's descriptors reach 8192 and Windows' own handles many more:
// no limit to raise.
bool EnsureOpenFileLimit(std::uint64_t, std::uint64_t&) { return true; }
