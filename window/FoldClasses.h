// The case folding of the store's 8-bit names, read as Windows-1252, as Qt's
// item views compare captions (each UTF-16 character case-folded), made
// once into a table of the 256 bytes: the bytes whose characters fold to the
// same character share a class, numbered from 1; 0 stands for no
// character. The lists' type-ahead and the find bar compare names by these
// classes, on the names' bytes, making no text.
#pragma once

#include <QChar>
#include <array>
#include <cstdint>
#include <vector>

class TFoldClasses {
 public:
  // The one table, made at its first use.
  static const TFoldClasses& Get();

  std::uint8_t OfByte(char byte) const { return FOfByte[static_cast<unsigned char>(byte)]; }

  // The class of a typed character; 0 when no byte's character folds as it
  // does, so that no name holds it.
  std::uint8_t ClassOf(QChar c) const;

 private:
  TFoldClasses();

  std::array<std::uint8_t, 256> FOfByte{};
  std::vector<QChar> FFolded;  // the folded character of class i + 1
};
