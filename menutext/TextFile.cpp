/*
 * Loads a regular file whole into one block of uninitialized memory, and reports a failure to
 * open, size or read it as EMenuError.
 */
#include "TextFile.h"

#include <fstream>

#include "CommPanelButtons.h"

TTextFile::TTextFile(const std::filesystem::path& path) {
  std::error_code error;
  std::ifstream in;
  if (std::filesystem::is_regular_file(path, error)) in.open(path, std::ios::binary);
  if (!in.is_open()) throw EMenuError("Cannot open file " + path.string());
  FSize = static_cast<std::size_t>(std::filesystem::file_size(path, error));
  if (error) throw EMenuError(path.string() + ": Stream read error");
  FBytes = std::make_unique_for_overwrite<char[]>(FSize);
  in.read(FBytes.get(), static_cast<std::streamsize>(FSize));
  // A file that shrank after its size was taken yields fewer bytes and is refused.
  if (static_cast<std::size_t>(in.gcount()) != FSize) throw EMenuError(path.string() + ": Stream read error");
}
