// Decoding icon sheets with libspng and cutting them into icon images.
#include "IconSheet.h"

#include <spng.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "FileHandle.h"
#include "FileReadBuf.h"
#include "GameFolder.h"
#include "IconCache.h"
#include "Interruption.h"
#include "Utf8Path.h"

namespace {

std::string ImageErrorText(TImageErrorCode code, const std::string& file, const std::string& words) {
  switch (code) {
    case TImageErrorCode::CannotOpenFile: return "Cannot open file " + file;
    case TImageErrorCode::CannotDecode: return "The icon sheet " + file + " cannot be read: " + words;
    case TImageErrorCode::TooNarrow:
      return "The icon sheet " + file + " is " + words + " pixels wide; it must be at least " +
             std::to_string(MinSheetWidth) + " pixels wide";
    case TImageErrorCode::TooLarge: return "The icon sheet " + file + " is too large: " + words + " pixels";
  }
  return "Image error " + std::to_string(static_cast<int>(code));
}

}  // namespace

EImageError::EImageError(TImageErrorCode code, const std::string& file, const std::string& words, std::string detail)
    : EDetailedError(ImageErrorText(code, file, words), std::move(detail)), Code(code) {}

namespace {

struct TSpngFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// The decoder's reads, from the sheet's stream buffer. Nothing may be
// thrown through the decoder: a failed read is its stream error.
int ReadSheetBytes(spng_ctx*, void* buf, void* dst, std::size_t length) {
  try {
    const std::streamsize n =
        static_cast<std::streambuf*>(buf)->sgetn(static_cast<char*>(dst), static_cast<std::streamsize>(length));
    return static_cast<std::size_t>(n) == length ? 0 : SPNG_IO_EOF;
  } catch (...) {
    return SPNG_IO_ERROR;
  }
}

// The pixels of one cut column in a row of a TIconSheet.
constexpr std::size_t HalfRow = TIconSheet::RowBytes / SheetColumns;

// A failure of the decoder, in its own words, naming the sheet. A read that
// stopped for a request to end the program (Interruption.h) fails the
// decoder like any failed read; it goes on as EInterrupted.
void Check(int result, const std::string& name) {
  if (result == SPNG_OK) return;
  ThrowIfInterrupted();
  throw EImageError(TImageErrorCode::CannotDecode, name, spng_strerror(result));
}

// A decoder reading the sheet from the buffer, with the sheet's header read.
std::unique_ptr<spng_ctx, TSpngFree> OpenDecoder(std::streambuf& file, const std::string& name, spng_ihdr& ihdr) {
  std::unique_ptr<spng_ctx, TSpngFree> ctx(spng_ctx_new(0));
  if (!ctx) throw std::bad_alloc();
  Check(spng_set_png_stream(ctx.get(), ReadSheetBytes, &file), name);
  Check(spng_set_chunk_limits(ctx.get(), MaxSheetChunkBytes, MaxSheetChunkBytes), name);
  Check(spng_get_ihdr(ctx.get(), &ihdr), name);
  return ctx;
}

}  // namespace

TIconSheet ReadIconSheet(std::streambuf& file, const std::string& name) {
  spng_ihdr ihdr;
  const std::unique_ptr<spng_ctx, TSpngFree> ctx = OpenDecoder(file, name, ihdr);
  spng_ctx* c = ctx.get();
  if (ihdr.width < static_cast<std::uint32_t>(MinSheetWidth))
    throw EImageError(TImageErrorCode::TooNarrow, name, std::to_string(ihdr.width));
  std::size_t decodedBytes;
  const int sized = spng_decoded_image_size(c, SPNG_FMT_RGBA8, &decodedBytes);
  if (sized == SPNG_EOVERFLOW || (sized == SPNG_OK && decodedBytes > MaxSheetBytes))
    throw EImageError(TImageErrorCode::TooLarge, name,
                      std::to_string(ihdr.width) + " x " + std::to_string(ihdr.height));
  Check(sized, name);

  TIconSheet sheet;
  sheet.Width = static_cast<int>(ihdr.width);
  sheet.Height = static_cast<int>(ihdr.height);
  sheet.Bands = sheet.Height / IconSize;
  if (sheet.Bands == 0) return sheet;

  // Each row is decoded into one scratch row, and the pixels of the two cut
  // columns are kept. A plain sheet stops after the last row of the last
  // band; a sheet decoded to its end is also checked to the end of its file.
  // An interlaced sheet delivers each row several times and in no simple
  // order, each time only some of its pixels, so all its passes are read and
  // a row's kept pixels go back into the scratch row before each pass.
  const std::uint32_t rowsUsed = static_cast<std::uint32_t>(sheet.Bands) * IconSize;
  const bool interlaced = ihdr.interlace_method != SPNG_INTERLACE_NONE;
  std::vector<std::uint8_t> scratch(std::size_t{ihdr.width} * 4);
  sheet.Rgba.resize(rowsUsed * TIconSheet::RowBytes);
  auto inScratch = [&](int column) { return scratch.data() + 4 * SheetCutLeft(column); };
  auto inSheet = [&](std::uint32_t y, int column) {
    return sheet.Rgba.data() + y * TIconSheet::RowBytes + static_cast<std::size_t>(column) * HalfRow;
  };
  Check(spng_decode_image(c, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE), name);
  for (;;) {
    ThrowIfInterrupted();
    spng_row_info row;
    Check(spng_get_row_info(c, &row), name);
    const bool used = row.row_num < rowsUsed;
    for (int column = 0; interlaced && used && column < SheetColumns; ++column)
      std::memcpy(inScratch(column), inSheet(row.row_num, column), HalfRow);
    const int decoded = spng_decode_row(c, scratch.data(), scratch.size());
    if (decoded != SPNG_EOI) Check(decoded, name);
    for (int column = 0; used && column < SheetColumns; ++column)
      std::memcpy(inSheet(row.row_num, column), inScratch(column), HalfRow);
    if (decoded == SPNG_EOI) {
      Check(spng_decode_chunks(c), name);
      break;
    }
    if (!interlaced && row.row_num + 1 == rowsUsed) break;
  }
  return sheet;
}

std::string SheetName(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(file, error);
  return Utf8Of(error ? file : full);
}

TFileHandle OpenIconSheet(const std::filesystem::path& file) {
  TFileHandle handle = OpenRegularFile(file);
  if (!handle) {
    const int error = errno;
    throw EImageError(TImageErrorCode::CannotOpenFile, SheetName(file), {}, SystemReason(error));
  }
  return handle;
}

TIconSheet ReadIconSheet(const std::filesystem::path& file) {
  const TFileHandle handle = OpenIconSheet(file);
  TFileReadBuf buf(handle.Get());
  return ReadIconSheet(buf, SheetName(file));
}

int SheetImageCount(const std::filesystem::path& file) {
  const TFileHandle handle = OpenIconSheet(file);
  TFileReadBuf buf(handle.Get());
  spng_ihdr ihdr;
  OpenDecoder(buf, SheetName(file), ihdr);
  return SheetColumns * static_cast<int>(ihdr.height / IconSize);
}

TIconImage CutIcon(const TIconSheet& sheet, int column, int band) {
  if (column < 0 || column >= SheetColumns || band < 0 || band >= sheet.Bands)
    throw std::out_of_range("CutIcon: no icon at this column and band");
  const std::uint8_t* rgba = sheet.Rgba.data() + static_cast<std::size_t>(band) * IconSize * TIconSheet::RowBytes +
                             static_cast<std::size_t>(column) * HalfRow;
  TIconImage icon;
  for (int line = 0; line < IconSize; ++line, rgba += TIconSheet::RowBytes) {
    for (int x = 0; x < IconSize; ++x) {
      const std::uint8_t* pixel = rgba + 4 * x;
      icon.Color[line][3 * x] = pixel[2];
      icon.Color[line][3 * x + 1] = pixel[1];
      icon.Color[line][3 * x + 2] = pixel[0];
      icon.Alpha[line][x] = pixel[3];
    }
  }
  return icon;
}

std::vector<TIconImage> CutIcons(const TIconSheet& sheet) {
  std::vector<TIconImage> icons;
  icons.reserve(static_cast<std::size_t>(SheetColumns * sheet.Bands));
  for (int column = 0; column < SheetColumns; ++column)
    for (int band = 0; band < sheet.Bands; ++band) icons.push_back(CutIcon(sheet, column, band));
  return icons;
}

void LoadIconSheet(const std::filesystem::path& file, TPngImageList& list) {
  list.Append(CutIcons(ReadIconSheet(file)));
}

void LoadIconSheets(const std::filesystem::path& appDir, TPngImageList& amer, TPngImageList& arab, TPngImageList& rus,
                    TIconCache* cache) {
  const TGameFolder game(appDir);
  for (auto [sheet, list] : {std::pair{TSheet::American, &amer}, {TSheet::Arabian, &arab}, {TSheet::Russian, &rus}}) {
    if (cache)
      cache->Load(game.IconSheet(sheet), *list);
    else
      LoadIconSheet(game.IconSheet(sheet), *list);
  }
}
