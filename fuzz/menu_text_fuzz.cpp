// The menu's text form as tavrin-menu takes it. Any input, read as a text,
// fails with a line and column or gives records whose own text reads back
// to the same bytes and is the same text again. The input read as a menu
// file, when it loads, comes back from its text byte for byte.
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "CommPanelButtons.h"
#include "FuzzCheck.h"
#include "MenuBytes.h"
#include "MenuTextReader.h"
#include "MenuTextWriter.h"

namespace {

std::string Dump(const TCommButtonMenu& menu) {
  std::ostringstream out;
  TMenuTextWriter(out).Write(menu);
  return out.str();
}

// Reads a text; false when it is not the text form. Every line named lies
// in the text.
bool Read(std::string_view text, TCommButtonMenu& menu) {
  const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  try {
    std::istringstream in{std::string(text)};
    TMenuTextReader(in).Read(menu, [&](std::size_t line, const std::string&) { Expect(line >= 1 && line <= lines); });
  } catch (const EMenuTextError& e) {
    Expect(e.Line() >= 1 && e.Line() <= lines + 1 && e.Column() >= 1);
    return false;
  }
  return true;
}

// The menu's text, read back, gives the same records and the same text.
void ExpectRoundTrip(const TCommButtonMenu& menu) {
  const std::string text = Dump(menu);
  TCommButtonMenu back;
  Expect(Read(text, back));
  Expect(test::Save(back) == test::Save(menu));
  Expect(Dump(back) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  TCommButtonMenu fromText;
  if (Read(input, fromText)) ExpectRoundTrip(fromText);

  TCommButtonMenu fromFile;
  std::istringstream file(input);
  try {
    fromFile.LoadFromStream(file);
  } catch (const EMenuError&) {
    return 0;
  }
  ExpectRoundTrip(fromFile);
  return 0;
}
