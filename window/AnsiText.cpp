#include "AnsiText.h"

#include <QStringDecoder>

QString AnsiToQString(std::string_view text) {
  static QStringDecoder decoder("windows-1252", QStringDecoder::Flag::Stateless);
  return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}
