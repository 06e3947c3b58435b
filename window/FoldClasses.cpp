/*
 * Numbers the folded characters in the order the bytes first bring them, so that 'A' (65) and 'a'
 * (97) share a class, and finds a typed character's class by searching those numbered so far.
 */
#include "FoldClasses.h"

#include <QString>
#include <algorithm>
#include <string_view>

#include "AnsiText.h"

TFoldClasses::TFoldClasses() {
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    const QString text = AnsiToQString(std::string_view(&byte, 1));
    FOfByte[static_cast<std::size_t>(b)] = ClassOf(text.size() == 1 ? text[0] : QChar(QChar::ReplacementCharacter));
    if (FOfByte[static_cast<std::size_t>(b)] == 0) {
      FFolded.push_back(text.size() == 1 ? text[0].toCaseFolded() : QChar(QChar::ReplacementCharacter));
      // Taken after the push: the character at index 0 is class 1.
      FOfByte[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(FFolded.size());
    }
  }
}

const TFoldClasses& TFoldClasses::Get() {
  static const TFoldClasses classes;
  return classes;
}

std::uint8_t TFoldClasses::ClassOf(QChar c) const {
  const auto found = std::find(FFolded.begin(), FFolded.end(), c.toCaseFolded());
  return found == FFolded.end() ? 0 : static_cast<std::uint8_t>(found - FFolded.begin() + 1);
}
