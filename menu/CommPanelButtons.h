// The command-panel menu store: the page and button arrays, and the menu
// file's body.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <vector>

#include "CommRecords.h"
#include "Ident.h"

// An error of the menu store; what() is the message shown to the user.
class EMenuError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TCommButtonMenu {
 public:
  TCommButtonMenu() = default;
  virtual ~TCommButtonMenu() = default;

  // Replaces both arrays with the menu file body read from the stream. A
  // short stream fails with "Stream read error" and leaves the records that
  // were complete; a bad count fails with "Range check error".
  void LoadFromStream(std::istream& stream);
  // Writes the menu file body; a short write fails with "Stream write error".
  void SaveToStream(std::ostream& stream) const;

  // 0-based access, not range-checked: keep i below the count.
  TCommPage& Pages(int i) { return FPages[static_cast<std::size_t>(i)]; }
  const TCommPage& Pages(int i) const { return FPages[static_cast<std::size_t>(i)]; }
  TCommButton& Buttons(int i) { return FButtons[static_cast<std::size_t>(i)]; }
  const TCommButton& Buttons(int i) const { return FButtons[static_cast<std::size_t>(i)]; }

  int PageCount() const { return static_cast<int>(FPages.size()); }
  int ButtonCount() const { return static_cast<int>(FButtons.size()); }

 private:
  std::vector<TCommPage> FPages;
  std::vector<TCommButton> FButtons;
};

// The 1-based position of the icon row or page row with this id, 0 when no
// row has it.
std::int32_t IconIndexById(std::uint8_t Id);
std::int32_t PageIndexById(std::uint8_t Id);
