#include "AnsiText.h"

#include "Windows1252.h"

QString AnsiToQString(std::string_view text) {
  QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  QChar* out = result.data();
  for (const char c : text) {
    const char16_t u = Windows1252::CodePoint(static_cast<std::uint8_t>(c));
    *out++ = QChar(u == Windows1252::Undefined ? char16_t{QChar::ReplacementCharacter} : u);
  }
  return result;
}
