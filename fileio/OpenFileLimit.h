// The number of files a process may hold open at once (RLIMIT_NOFILE): a
// program that runs out of them in the middle of its work fails in ways the
// user cannot read (a file "that cannot be opened", a toolkit that cannot
// wait for its events), so it makes sure of them before it starts.
#pragma once

#include <cstdint>

// Raises the soft limit to needed where it is lower and the hard limit
// allows; true when the process may then open that many. The limit it found
// goes to found. (Windows sets no such limit below what the program needs.)
bool EnsureOpenFileLimit(std::uint64_t needed, std::uint64_t& found);
