#include "AnsiText.h"

#include <QHash>
#include <QStringDecoder>

#include "CommRecords.h"

QString AnsiToQString(std::string_view text) {
  static QStringDecoder decoder("windows-1252", QStringDecoder::Flag::Stateless);
  return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

namespace {

// The byte of each character that a byte shows as.
QHash<char32_t, char> ByteOfCharacter() {
  QHash<char32_t, char> bytes;
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    const QString shown = AnsiToQString(std::string_view(&byte, 1));
    if (shown.size() == 1) bytes.insert(shown[0].unicode(), byte);
  }
  return bytes;
}

}  // namespace

TAnsiName AnsiName(const QString& text) {
  static const QHash<char32_t, char> bytes = ByteOfCharacter();
  TAnsiName name;
  for (const char32_t c : text.toUcs4()) {
    const auto byte = bytes.constFind(c);
    if (byte == bytes.constEnd()) {
      name.Refusal = QStringLiteral("\u201C%1\u201D is not a Windows-1252 character.").arg(QString::fromUcs4(&c, 1));
      return name;
    }
    name.Bytes += *byte;
  }
  if (name.Bytes.size() > TShortString::Capacity)
    name.Refusal =
        QStringLiteral("the name takes %1 bytes, %2 at most.").arg(name.Bytes.size()).arg(TShortString::Capacity);
  return name;
}
