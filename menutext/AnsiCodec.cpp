#include "AnsiCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

struct TIconvClose {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

}  // namespace

const TAnsiCodec& TAnsiCodec::Windows1252() {
  static const TAnsiCodec codec;
  return codec;
}

TAnsiCodec::TAnsiCodec() : FByCodePoint(0x800) {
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
    const TCodePoint codePoint = LongerCodePoint(form);
    if (codePoint.Length != form.size()) throw std::runtime_error("Unexpected Windows-1252 conversion");
    if (codePoint.Value >= FByCodePoint.size()) FByCodePoint.resize(codePoint.Value + 1);
    FByCodePoint[codePoint.Value] = static_cast<std::uint8_t>(byte);
  }
}
