/*
 * Scans the tables from the front, so the first row with an id wins; its position plus one leaves
 * 0 for no match.
 */
#include "IdLookups.h"

#include "Ident.h"

namespace {

template <class Table>
std::int32_t PositionById(const Table& table, std::uint8_t Id) {
  for (std::size_t row = 0; row < table.size(); ++row)
    if (table[row].Id == Id) return static_cast<std::int32_t>(row + 1);
  return 0;
}

}  // namespace

std::int32_t IconIndexById(std::uint8_t Id) { return PositionById(IconTable, Id); }
std::int32_t PageIndexById(std::uint8_t Id) { return PositionById(PageTable, Id); }
