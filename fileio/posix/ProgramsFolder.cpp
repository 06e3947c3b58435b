/*
 * Answers with an empty path for every file on POSIX.
 */
#include "ProgramsFolder.h"

std::filesystem::path ProgramsFolderHolding(const std::filesystem::path&) { return {}; }
