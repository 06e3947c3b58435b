// Menu file bytes for the tests: counts, filler records, the store saved
// to memory, a store of empty records to fill, and named records.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "CommPanelButtons.h"
#include "TestSupport.h"

namespace test {

inline std::string Le32(std::int32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}

// The two counts that open a menu file.
inline std::string Header(std::int32_t pages, std::int32_t buttons) { return Le32(pages) + Le32(buttons); }

// Bytes that look like records, with noise everywhere, also after the text
// of every short string; the same for the same seed.
inline std::string Noise(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return s;
}

inline std::string Save(const TCommButtonMenu& menu) {
  std::ostringstream out;
  menu.SaveToStream(out);
  return out.str();
}

// The default menu built from the layout list, as a save writes it, with
// the program-wide layout state as at start before and after.
inline std::string DefaultMenu(const std::filesystem::path& layoutList) {
  ResetLayout();
  TCommButtonMenu menu;
  menu.BuildDefault(layoutList);
  ResetLayout();
  return Save(menu);
}

// A store of the given counts whose records are all zero: no names, no
// references, empty cells.
inline TCommButtonMenu ZeroMenu(int pages, int buttons) {
  TCommButtonMenu menu;
  menu.Assign(TRecords<TCommPage>(static_cast<std::size_t>(pages), TCommPage{}),
              TRecords<TCommButton>(static_cast<std::size_t>(buttons), TCommButton{}));
  return menu;
}

// An empty page of the given Id and name.
inline TCommPage NamedPage(std::uint16_t id, const char* name) {
  TCommPage page{};
  page.Id = id;
  page.Name.Assign(name);
  return page;
}

}  // namespace test
