// What the menu's text form is made of, shared by its writer and its reader:
// the first line, the names of the variants, and the record fields in the
// order of their lines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CommPanelButtons.h"

// The first line of the text form: its name and the version of the form.
inline constexpr std::string_view MenuTextName = "tavrin-menu";
inline constexpr int MenuTextVersion = 1;

// Variant v's cells are the lines "<VariantNames[v]> <cell>: ...".

// A field of a record, one line "<Name> <value>": a little-endian integer of
// 1 or 2 bytes, or a short string.
struct TMenuTextField {
  enum TKind { Unsigned, Signed, Text };
  std::string_view Name;
  std::size_t Offset;
  std::size_t Size;
  TKind Kind;

  // The range of an integer field.
  constexpr std::int64_t Min() const { return Kind == Signed ? -(std::int64_t{1} << (8 * Size - 1)) : 0; }
  constexpr std::int64_t Max() const {
    return Kind == Signed ? (std::int64_t{1} << (8 * Size - 1)) - 1 : (std::int64_t{1} << (8 * Size)) - 1;
  }
};

#define TAVRIN_FIELD(Record, Field, Kind) \
  TMenuTextField { #Field, offsetof(Record, Field), sizeof(Record::Field), TMenuTextField::Kind }

// A page's fields before its cells.
inline constexpr TMenuTextField PageFields[] = {
    TAVRIN_FIELD(TCommPage, Id, Unsigned),
    TAVRIN_FIELD(TCommPage, Parent, Unsigned),
    TAVRIN_FIELD(TCommPage, Name, Text),
};

inline constexpr TMenuTextField ButtonFields[] = {
    TAVRIN_FIELD(TCommButton, Name, Text),         TAVRIN_FIELD(TCommButton, ImageIndex, Unsigned),
    TAVRIN_FIELD(TCommButton, TechReq, Unsigned),  TAVRIN_FIELD(TCommButton, Tech, Signed),
    TAVRIN_FIELD(TCommButton, NextPage, Unsigned), TAVRIN_FIELD(TCommButton, Half, Unsigned),
    TAVRIN_FIELD(TCommButton, IconId, Unsigned),   TAVRIN_FIELD(TCommButton, TechText, Text),
    TAVRIN_FIELD(TCommButton, Param1, Signed),     TAVRIN_FIELD(TCommButton, Param2, Signed),
};

#undef TAVRIN_FIELD

// The longest line the writer can write, in bytes without its line end. The
// reader refuses any longer line (but a comment), so that it never holds
// more of one than this. A quoted name is longest with its 50 bytes all
// written "\xHH"; the longest line is a cell line with such a name in both
// slots, beside the largest button number that gets a name (a number that
// names no button, a negative one among them, gets none), in the variant
// with the longest name:
//   `  American 0: 32767 "\x81...\x81" | 32767 "\x81...\x81"`
// A field line is shorter even with the longest field name and a length
// (a tail takes less: 2 characters for each of its bytes, which the name
// then lacks):
//   `  TechText "\x81...\x81" length 255`
inline constexpr std::size_t MenuTextMaxLineBytes = [] {
  const std::size_t name = 2 + 4 * TShortString::Capacity;
  const std::size_t slot = std::string_view("32767 ").size() + name;
  std::size_t variant = 0;
  for (const std::string_view variantName : VariantNames) variant = std::max(variant, variantName.size());
  const std::size_t cellLine =
      2 + variant + std::string_view(" 0: ").size() + slot + std::string_view(" | ").size() + slot;
  std::size_t field = 0;
  for (const TMenuTextField& f : PageFields) field = std::max(field, f.Name.size());
  for (const TMenuTextField& f : ButtonFields) field = std::max(field, f.Name.size());
  const std::size_t fieldLine = 2 + field + 1 + name + std::string_view(" length 255").size();
  return std::max(cellLine, fieldLine);
}();
