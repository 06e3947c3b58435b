// Id lookups over the built-in tables.
#pragma once

#include <cstdint>

// The 1-based position of the icon row or page row with this id, 0 when no
// row has it; in the default menu also the button or page number of that
// row.
std::int32_t IconIndexById(std::uint8_t Id);
std::int32_t PageIndexById(std::uint8_t Id);
