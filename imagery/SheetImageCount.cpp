/*
 * Counts a sheet's icons by having libspng parse just the PNG header of a regular file, with
 * decoder errors rethrown as EImageError.
 */
#include "SheetImageCount.h"

#include <spng.h>

#include <cstdio>
#include <memory>

#include "IconSheet.h"

int SheetImageCount(const std::filesystem::path& file) {
  const auto close = [](std::FILE* f) { std::fclose(f); };
  const std::unique_ptr<std::FILE, decltype(close)> f(std::fopen(file.c_str(), "rb"), close);
  // Declared after f, so the context is freed before the file it reads is closed.
  const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
  std::error_code error;
  if (!f || !std::filesystem::is_regular_file(file, error))
    throw EImageError("Cannot open file " + std::filesystem::absolute(file).string());
  spng_ihdr ihdr;
  int result = ctx ? spng_set_png_file(ctx.get(), f.get()) : SPNG_EMEM;
  if (result == SPNG_OK) result = spng_get_ihdr(ctx.get(), &ihdr);
  if (result != SPNG_OK) throw EImageError(file.string() + ": " + spng_strerror(result));
  // The division drops a partial band: height 100 gives 2 * 2 = 4.
  return SheetColumns * static_cast<int>(ihdr.height / IconSize);
}
