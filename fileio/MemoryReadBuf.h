// Bytes in memory served as a std::streambuf, without a copy, to the readers
// that take one: the layout list read from memory, and the tests and fuzz
// targets that feed every reader. It cannot seek, so that, as with a pipe,
// a reader cannot learn the size ahead.
#pragma once

#include <streambuf>
#include <string_view>

class TMemoryReadBuf : public std::streambuf {
 public:
  // The bytes must outlive the buffer; they are only ever read.
  explicit TMemoryReadBuf(std::string_view bytes) {
    char* begin = const_cast<char*>(bytes.data());
    setg(begin, begin, begin + bytes.size());
  }
};
