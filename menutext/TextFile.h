#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

// A text file's bytes, read whole into memory that nothing fills first: the
// text form of a large menu is a gigabyte or more, and the reader takes it
// from memory.
class TTextFile {
 public:
  // "Cannot open file %s" when no regular file at path can be opened,
  // "%s: Stream read error" when it cannot be read in full (EMenuError).
  explicit TTextFile(const std::filesystem::path& path);

  std::string_view Text() const { return {FBytes.get(), FSize}; }

 private:
  std::unique_ptr<char[]> FBytes;
  std::size_t FSize = 0;
};
