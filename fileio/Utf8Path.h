// Paths as UTF-8 text and back, the same on every system: on Linux the
// path's own bytes, on Windows its wide characters, so that a name outside
// the system's code page ("меню.dat") survives the trip through a string.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline std::filesystem::path PathOfUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
