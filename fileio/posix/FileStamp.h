// The stamp of a file as the system's description of it gives it, for the
// POSIX versions of the files that examine files with stat.
#pragma once

#include <sys/stat.h>

#include "FileFingerprint.h"

TFileStamp StampOf(const struct stat& info);
