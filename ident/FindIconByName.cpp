/*
 * Finds an icon by a linear scan of IconTable, folding case byte by byte without regard to locale.
 */
#include <algorithm>

#include "Ident.h"

namespace {

// Only ASCII letters change case; every other byte, 128..255 included, stays.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal takes its length from a and would read past a
  // shorter b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

}  // namespace

std::int32_t FindIconByName(std::string_view Name) {
  for (std::size_t row = 0; row < IconTable.size(); ++row)
    if (SameIgnoringAsciiCase(IconTable[row].Name, Name)) return static_cast<std::int32_t>(row);
  return -1;
}
