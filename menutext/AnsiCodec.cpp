#include "AnsiCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

struct TIconvClose {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// The first bytes of a UTF-8 form as a number.
std::uint32_t Bytes(std::string_view form, std::size_t count) {
  std::uint32_t bytes = 0;
  for (std::size_t i = 0; i < count; ++i) bytes = bytes << 8 | static_cast<std::uint8_t>(form[i]);
  return bytes;
}

}  // namespace

const TAnsiCodec& TAnsiCodec::Windows1252() {
  static const TAnsiCodec codec;
  return codec;
}

TAnsiCodec::TAnsiCodec() : FByFirstTwo(std::size_t{1} << 16, -1) {
  const iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("Cannot convert from Windows-1252: ") + std::strerror(errno));
  const std::unique_ptr<void, TIconvClose> closer(cd);
  for (std::size_t byte = 0; byte < FDecoded.size(); ++byte) {
    char in = static_cast<char>(byte);
    char out[8];
    char* inPtr = &in;
    char* outPtr = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) continue;  // undefined
    const std::string_view form(out, static_cast<std::size_t>(outPtr - out));
    FDecoded[byte] = form;
    if (byte < 0x80) continue;
    std::int16_t& entry = FByFirstTwo[Bytes(form, 2)];
    if (form.size() == 2) {
      entry = static_cast<std::int16_t>(byte);
    } else if (form.size() == 3) {
      entry = Longer;
      FLonger.emplace_back(Bytes(form, 3), static_cast<std::uint8_t>(byte));
    } else {
      throw std::runtime_error("Unexpected Windows-1252 conversion");
    }
  }
  std::sort(FLonger.begin(), FLonger.end());
}

TAnsiCodec::TEncoded TAnsiCodec::Encode(std::string_view text) const {
  if (text.empty()) return {0, 0};
  const auto first = static_cast<std::uint8_t>(text[0]);
  if (first < 0x80) return {first, 1};
  if (text.size() < 2) return {0, 0};
  const std::int16_t entry = FByFirstTwo[Bytes(text, 2)];
  if (entry >= 0 && entry < Longer) return {static_cast<std::uint8_t>(entry), 2};
  if (entry != Longer || text.size() < 3) return {0, 0};
  const std::uint32_t form = Bytes(text, 3);
  const auto it = std::lower_bound(FLonger.begin(), FLonger.end(), std::make_pair(form, std::uint8_t{0}));
  if (it == FLonger.end() || it->first != form) return {0, 0};
  return {it->second, 3};
}
