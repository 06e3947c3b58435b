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

// The longest UTF-8 form that a Windows-1252 character takes (the euro
// sign's, E2 82 AC, for one).
constexpr std::size_t MaxForm = 3;

// A lookup key for a UTF-8 form of 1..MaxForm bytes: its length and bytes.
std::uint64_t Key(std::string_view form) {
  std::uint64_t key = form.size();
  for (char c : form) key = key << 8 | static_cast<std::uint8_t>(c);
  return key;
}

}  // namespace

const TAnsiCodec& TAnsiCodec::Windows1252() {
  static const TAnsiCodec codec;
  return codec;
}

TAnsiCodec::TAnsiCodec() {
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
    if (form.size() > MaxForm) throw std::runtime_error("Unexpected Windows-1252 conversion");
    FDecoded[byte] = form;
    if (byte >= 0x80) FEncoded.emplace_back(Key(form), static_cast<std::uint8_t>(byte));
  }
  std::sort(FEncoded.begin(), FEncoded.end());
}

TAnsiCodec::TEncoded TAnsiCodec::Encode(std::string_view text) const {
  if (text.empty()) return {0, 0};
  const auto first = static_cast<std::uint8_t>(text[0]);
  if (first < 0x80) return {first, 1};
  // UTF-8 forms are prefix-free: at most one of them begins the text.
  for (std::size_t length = 2; length <= std::min(MaxForm, text.size()); ++length) {
    const std::uint64_t key = Key(text.substr(0, length));
    const auto it = std::lower_bound(FEncoded.begin(), FEncoded.end(), std::make_pair(key, std::uint8_t{0}));
    if (it != FEncoded.end() && it->first == key) return {it->second, length};
  }
  return {0, 0};
}
