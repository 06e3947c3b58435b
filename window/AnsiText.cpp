/*
 * Converts names between Windows-1252 bytes and QString, both directions resting on
 * Windows1252::CodePoint: AnsiToQString asks it byte by byte, while AnsiName looks characters up
 * in the inverse table, built on its first call.
 */
#include "AnsiText.h"

#include <QHash>

#include "CommRecords.h"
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

namespace {

// The byte of each character of the code page.
QHash<char32_t, char> ByteOfCharacter() {
  QHash<char32_t, char> bytes;
  for (int b = 0; b < 256; ++b) {
    const char16_t c = Windows1252::CodePoint(static_cast<std::uint8_t>(b));
    if (c != Windows1252::Undefined) bytes.insert(c, static_cast<char>(b));
  }
  return bytes;
}

}  // namespace

TAnsiName AnsiName(const QString& text) {
  static const QHash<char32_t, char> bytes = ByteOfCharacter();
  TAnsiName name;
  // Whole code points, so that a character taking two QChars is looked up, and quoted in the
  // refusal, as one.
  for (const char32_t c : text.toUcs4()) {
    const auto byte = bytes.constFind(c);
    if (byte == bytes.constEnd()) {
      name.Refusal = QStringLiteral("\u201C%1\u201D is not a Windows-1252 character.").arg(QString::fromUcs4(&c, 1));
      return name;
    }
    name.Bytes += *byte;
  }
  // Bytes stays filled here, and partly filled after an unknown character, so Refusal must be read
  // before Bytes is used.
  if (name.Bytes.size() > TShortString::Capacity)
    name.Refusal =
        QStringLiteral("the name takes %1 bytes, %2 at most.").arg(name.Bytes.size()).arg(TShortString::Capacity);
  return name;
}
