/*
 * Turns a system error number into a sentence.
 */
#include "DetailedError.h"

#include <cstring>

// Copied at once, since a later strerror call may overwrite its buffer.
std::string SystemReason(int error) { return std::string(std::strerror(error)) + "."; }
