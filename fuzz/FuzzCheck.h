// The check of the fuzz targets: a property that does not hold ends the run,
// and libFuzzer keeps the input that broke it.
#pragma once

#include <cstdlib>

inline void Expect(bool condition) {
  if (!condition) std::abort();
}
