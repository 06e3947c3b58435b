#include <gtest/gtest.h>
#include <spng.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "IconSheet.h"
#include "ImageTestFiles.h"
#include "LinuxTestSupport.h"

using test::EncodePng;
using test::EncodeSheet;
using test::PngChunk;
using test::PngStart;
using test::SheetPixel;
using test::TRgba;

namespace {

// The first pixel where the icon differs from the expected pixels at
// (x0 + i, y0 + k), or an empty text.
std::string Mismatch(const TIconImage& icon, int x0, int y0, const std::function<TRgba(int, int)>& expected) {
  for (int k = 0; k < IconSize; ++k)
    for (int i = 0; i < IconSize; ++i) {
      const TRgba want = expected(x0 + i, y0 + k);
      const TRgba got = {icon.Color[k][3 * i + 2], icon.Color[k][3 * i + 1], icon.Color[k][3 * i], icon.Alpha[k][i]};
      if (got != want)
        return "icon pixel " + std::to_string(i) + "," + std::to_string(k) + " is " + std::to_string(got[0]) + "," +
               std::to_string(got[1]) + "," + std::to_string(got[2]) + "," + std::to_string(got[3]) + ", want " +
               std::to_string(want[0]) + "," + std::to_string(want[1]) + "," + std::to_string(want[2]) + "," +
               std::to_string(want[3]);
    }
  return "";
}

// Every image of the list from index first on is the sheet's icon at column
// c, band r for index first + c * bands + r.
void ExpectSheetIcons(const TPngImageList& list, int first, int bands, int seed) {
  ASSERT_EQ(list.Count(), first + 2 * bands);
  for (int c = 0; c < 2; ++c)
    for (int r = 0; r < bands; ++r) {
      SCOPED_TRACE("column " + std::to_string(c) + " band " + std::to_string(r));
      EXPECT_EQ(Mismatch(list.Image(first + c * bands + r), 41 + 205 * c, 41 * r,
                         [seed](int x, int y) { return SheetPixel(x, y, seed); }),
                "");
    }
}

// The message of the error that loading the sheet raises, "" when none.
std::string LoadError(const std::filesystem::path& file, TPngImageList& list) {
  return test::ErrorText([&] { LoadIconSheet(file, list); });
}

// The message for a sheet that the decoder refuses: the sheet's full path,
// then the decoder's words.
std::string CannotRead(const std::filesystem::path& file, int spngError) {
  return "The icon sheet " + std::filesystem::absolute(file).string() + " cannot be read: " + spng_strerror(spngError);
}

// Where the checksums of a PNG's chunks of this type lie.
std::vector<std::size_t> ChunkChecksums(const std::string& png, const std::string& type) {
  std::vector<std::size_t> offsets;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    std::size_t length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<std::uint8_t>(png[at + static_cast<std::size_t>(i)]);
    if (png.compare(at + 4, 4, type) == 0) offsets.push_back(at + 8 + length);
    at += 12 + length;
  }
  return offsets;
}

TIconImage Filled(std::uint8_t value) {
  TIconImage icon;
  std::memset(&icon, value, sizeof icon);
  return icon;
}

}  // namespace

TEST(IconSheet, CutsTwoIconsPerWholeBandColumnByColumn) {
  // clang-format off
  const struct {
    int width, height, bands;
  } sheets[] = {
      {287, 82, 2},   // index 0 = column 0 band 0, 1 = c0 b1, 2 = c1 b0, 3 = c1 b1
      {287, 100, 2},  // rows 82..99 left over
      {300, 123, 3},  // wider than needed
      {287, 41, 1},
      {287, 40, 0},  // no whole band: no icons, no error
      {287, 1, 0},
  };
  // clang-format on
  for (const auto& s : sheets) {
    SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
    test::TempDir dir;
    test::WriteFile(dir.Path() / "buttons.png", EncodeSheet(s.width, s.height, 3));
    TPngImageList list;
    list.Add(Filled(0xEE));  // the sheet's icons come after the images already there
    LoadIconSheet(dir.Path() / "buttons.png", list);
    ExpectSheetIcons(list, 1, s.bands, 3);
    EXPECT_EQ(Mismatch(list.Image(0), 0, 0, [](int, int) { return TRgba{0xEE, 0xEE, 0xEE, 0xEE}; }), "");
  }
}

TEST(IconSheet, InterlacedSheetCutsTheSame) {
  test::TempDir dir;
  test::WriteFile(dir.Path() / "buttons.png", EncodeSheet(290, 130, 1, true));
  TPngImageList list;
  LoadIconSheet(dir.Path() / "buttons.png", list);
  ExpectSheetIcons(list, 0, 3, 1);
}

// A sheet is read no further than its last whole band: a file whose image
// data stops right after the rows of its second band (and the filter byte of
// the next row, which the decoder reads ahead) loads when it claims 100 or
// 122 rows. Claiming 123 rows (a third band) or exactly 82 (so the
// whole image is needed, to the end of its file) it fails with the decoder's
// error.
TEST(IconSheet, RowsBelowTheLastBandAreNotRead) {
  const int width = 287, present = 82;
  std::string raw;
  for (int y = 0; y < present; ++y) {
    raw += '\0';  // filter: none
    for (int x = 0; x < width; ++x)
      for (std::uint8_t sample : SheetPixel(x, y)) raw += static_cast<char>(sample);
  }
  raw += '\0';
  z_stream z{};
  ASSERT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
  std::string packed(deflateBound(&z, static_cast<uLong>(raw.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(raw.data());
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  ASSERT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);  // all of it out, stream not ended
  packed.resize(z.total_out);
  deflateEnd(&z);

  test::TempDir dir;
  for (int height : {82, 100, 122, 123}) {
    SCOPED_TRACE("claimed height " + std::to_string(height));
    test::WriteFile(dir.Path() / "cut.png",
                    PngStart(width, static_cast<std::uint32_t>(height)) + PngChunk("IDAT", packed));
    TPngImageList list;
    if (height == 100 || height == 122) {
      LoadIconSheet(dir.Path() / "cut.png", list);
      ExpectSheetIcons(list, 0, 2, 0);
    } else {
      EXPECT_EQ(LoadError(dir.Path() / "cut.png", list), CannotRead(dir.Path() / "cut.png", SPNG_IO_EOF));
      EXPECT_EQ(list.Count(), 0);
    }
  }
}

// Sheets in other colour types and bit depths are turned into 8-bit RGBA,
// alpha 255 where the sheet has none; nothing else changes a sample.
TEST(IconSheet, OtherPngFormatsAreConvertedTo8BitRgba) {
  std::vector<TRgba> palette;
  for (int i = 0; i < 256; ++i)
    palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                       static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 3)});
  auto paletteIndex = [](int x, int y) { return static_cast<std::uint8_t>(x * 3 + y); };
  const struct {
    const char* name;
    std::uint8_t colorType, bitDepth;
    std::function<void(int x, int y, std::vector<std::uint8_t>& out)> store;  // 8-bit and wider
    std::function<TRgba(int x, int y)> expected;
  } formats[] = {
      {"RGB 8", 2, 8,
       [](int x, int y, auto& out) {
         const TRgba p = SheetPixel(x, y);
         out.insert(out.end(), p.begin(), p.begin() + 3);
       },
       [](int x, int y) {
         TRgba p = SheetPixel(x, y);
         p[3] = 255;
         return p;
       }},
      {"grey and alpha 8", 4, 8,
       [](int x, int y, auto& out) {
         const TRgba p = SheetPixel(x, y);
         out.insert(out.end(), {p[0], p[3]});
       },
       [](int x, int y) {
         const TRgba p = SheetPixel(x, y);
         return TRgba{p[0], p[0], p[0], p[3]};
       }},
      {"RGBA 16", 6, 16,
       [](int x, int y, auto& out) {
         for (std::uint8_t v : SheetPixel(x, y)) out.insert(out.end(), {v, v});  // v * 257, big-endian
       },
       [](int x, int y) { return SheetPixel(x, y); }},
      {"palette with transparency", 3, 8, [&](int x, int y, auto& out) { out.push_back(paletteIndex(x, y)); },
       [&](int x, int y) { return palette[paletteIndex(x, y)]; }},
  };
  for (const auto& f : formats) {
    SCOPED_TRACE(f.name);
    const int width = 287, height = 82;
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) f.store(x, y, rows);
    test::TempDir dir;
    test::WriteFile(dir.Path() / "sheet.png", EncodePng({width, height, f.colorType, f.bitDepth}, rows,
                                                        f.colorType == 3 ? palette : std::vector<TRgba>{}));
    TPngImageList list;
    LoadIconSheet(dir.Path() / "sheet.png", list);
    ASSERT_EQ(list.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Mismatch(list.Image(i), 41 + 205 * (i / 2), 41 * (i % 2), f.expected), "");
  }
}

TEST(IconSheet, LowBitDepthGreySheetIsScaledToFullRange) {
  const int width = 288, height = 41;  // 36 bytes per row of 1-bit samples
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < height; ++y)
    for (int byte = 0; byte < width / 8; ++byte) rows.push_back(static_cast<std::uint8_t>(y % 2 ? 0xF0 : 0x55));
  test::TempDir dir;
  test::WriteFile(dir.Path() / "sheet.png", EncodePng({width, height, 0, 1}, rows));
  TPngImageList list;
  LoadIconSheet(dir.Path() / "sheet.png", list);
  ASSERT_EQ(list.Count(), 2);
  auto expected = [&](int x, int y) {
    const bool set = (rows[static_cast<std::size_t>(y * width / 8 + x / 8)] >> (7 - x % 8)) & 1;
    const std::uint8_t v = set ? 255 : 0;
    return TRgba{v, v, v, 255};
  };
  EXPECT_EQ(Mismatch(list.Image(0), 41, 0, expected), "");
  EXPECT_EQ(Mismatch(list.Image(1), 246, 0, expected), "");
}

TEST(IconSheet, BadSheetsFailWithAMessageAndAppendNothing) {
  test::TempDir dir;
  const std::filesystem::path p = dir.Path();
  const std::string full = std::filesystem::absolute(p).string();
  // A wrong checksum on the first image data chunk, and on the last one,
  // which only reading to the end of the file finds. Noise does not
  // compress, so the image data spans several chunks.
  std::mt19937 random(7);
  std::vector<std::uint8_t> noise(287 * 82 * 4);
  for (std::uint8_t& sample : noise) sample = static_cast<std::uint8_t>(random());
  const std::string sheet = EncodePng({287, 82}, noise);
  const std::vector<std::size_t> checksums = ChunkChecksums(sheet, "IDAT");
  ASSERT_GE(checksums.size(), 2u);
  std::string corrupt = sheet, corruptEnd = sheet;
  corrupt[checksums.front()] ^= 0x40;
  corruptEnd[checksums.back()] ^= 0x40;
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // the file, if any
    bool folder;
    std::string message;
  } cases[] = {
      {"missing.png", std::nullopt, false, "Cannot open file " + full + "/missing.png"},
      {"folder.png", std::nullopt, true, "Cannot open file " + full + "/folder.png"},
      {"text.png", "A text file with enough bytes for a signature and a header chunk.", false,
       CannotRead(p / "text.png", SPNG_ESIGNATURE)},
      {"empty.png", "", false, CannotRead(p / "empty.png", SPNG_IO_EOF)},
      {"corrupt.png", corrupt, false, CannotRead(p / "corrupt.png", SPNG_ECHUNK_CRC)},
      {"corrupt-end.png", corruptEnd, false, CannotRead(p / "corrupt-end.png", SPNG_ECHUNK_CRC)},
      {"narrow.png", EncodeSheet(286, 82), false,
       "The icon sheet " + full + "/narrow.png is 286 pixels wide; it must be at least 287 pixels wide"},
      // 287 x 233900 RGBA is just over 256 MiB; the file holds no image data.
      {"huge.png", PngStart(287, 233900), false,
       "The icon sheet " + full + "/huge.png is too large: 287 x 233900 pixels"},
      {"vast.png", PngStart(100000, 100000), false,
       "The icon sheet " + full + "/vast.png is too large: 100000 x 100000 pixels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.folder) std::filesystem::create_directory(p / c.name);
    if (c.bytes) test::WriteFile(p / c.name, *c.bytes);
    TPngImageList list;
    list.Add(Filled(1));
    EXPECT_EQ(LoadError(p / c.name, list), c.message);
    EXPECT_EQ(list.Count(), 1);
  }
}

// Only a regular file is read as a sheet: a pipe (which could keep the
// start-up waiting for a writer forever) or a device is refused at once.
TEST(IconSheet, PipeOrDeviceIsRefusedWithoutWaiting) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0644), 0);
  for (const std::filesystem::path& file : {dir / "pipe.png", std::filesystem::path("/dev/zero")}) {
    SCOPED_TRACE(file);
    const std::string result = test::InChild([&] {
      ::alarm(5 * 60);  // a child that waits on the pipe ends here: a bound on that hang only
      TPngImageList list;
      return LoadError(file, list) + "; " + std::to_string(list.Count());
    });
    EXPECT_EQ(result, "Cannot open file " + std::filesystem::absolute(file).string() + "; 0");
  }
}

// Text and colour profile chunks are unpacked and kept by the decoder: a
// few hundred kilobytes of them could otherwise take gigabytes.
TEST(IconSheet, ChunksBesideTheImageTakeBoundedMemory) {
  auto packed = [](std::size_t zeros) {
    const std::string raw(zeros, '\0');
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    out.resize(size);
    return out;
  };
  const std::string sheet = EncodeSheet(287, 41);
  const std::size_t afterHeader = 8 + 25;
  const std::string beyond = packed(MaxSheetChunkBytes + (1 << 20));
  const struct {
    const char* what;
    std::string chunks;
    bool loads;
  } cases[] = {
      {"a megabyte of text and of profile",
       PngChunk("tEXt", "Comment" + std::string(1, '\0') + std::string(1 << 20, 'x')) +
           PngChunk("iCCP", std::string("icc\0\0", 5) + packed(1 << 20)),
       true},
      {"packed text beyond the limit", PngChunk("zTXt", std::string("Comment\0\0", 9) + beyond), false},
      {"a profile beyond the limit", PngChunk("iCCP", std::string("icc\0\0", 5) + beyond), false},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFile(dir.Path() / "sheet.png", sheet.substr(0, afterHeader) + c.chunks + sheet.substr(afterHeader));
    TPngImageList list;
    if (c.loads) {
      LoadIconSheet(dir.Path() / "sheet.png", list);
      ExpectSheetIcons(list, 0, 1, 0);
    } else {
      EXPECT_EQ(LoadError(dir.Path() / "sheet.png", list), CannotRead(dir.Path() / "sheet.png", SPNG_ECHUNK_LIMITS));
    }
  }
}

TEST(IconSheet, CutIconRejectsPlacesOutsideTheSheet) {
  TIconSheet sheet;
  sheet.Width = 287;
  sheet.Height = 41;
  sheet.Bands = 1;
  sheet.Rgba.assign(41 * TIconSheet::RowBytes, 9);
  EXPECT_EQ(CutIcon(sheet, 1, 0).Alpha[40][40], 9);
  for (auto [column, band] : {std::pair{2, 0}, {-1, 0}, {0, 1}, {0, -1}})
    EXPECT_THROW(CutIcon(sheet, column, band), std::out_of_range) << column << " " << band;
}

TEST(LoadIconSheets, CutsTheThreeSheetsIntoTheirLists) {
  test::TempDir game;
  const std::filesystem::path sgui = game.Path() / "interface" / "SGUI";
  test::WriteFile(sgui / "Amer" / "buttons.png", EncodeSheet(287, 82, 1));
  test::WriteFile(sgui / "Arab" / "buttons.png", EncodeSheet(287, 130, 2));
  test::WriteFile(sgui / "Rus" / "buttons.png", EncodeSheet(300, 41, 3));
  TPngImageList amer, arab, rus;
  LoadIconSheets(game.Path(), amer, arab, rus);
  ExpectSheetIcons(amer, 0, 2, 1);
  ExpectSheetIcons(arab, 0, 3, 2);
  ExpectSheetIcons(rus, 0, 1, 3);
}

TEST(LoadIconSheets, StopsAtTheFirstSheetThatFailsKeepingEarlierImages) {
  test::TempDir game;
  const std::filesystem::path sgui = game.Path() / "interface" / "SGUI";
  test::WriteFile(sgui / "Amer" / "buttons.png", EncodeSheet(287, 82, 1));
  test::WriteFile(sgui / "Rus" / "buttons.png", EncodeSheet(287, 82, 3));
  TPngImageList amer, arab, rus;
  try {
    LoadIconSheets(game.Path(), amer, arab, rus);
    FAIL() << "no error";
  } catch (const EImageError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot open file " + std::filesystem::absolute(sgui / "Arab" / "buttons.png").string());
  }
  ExpectSheetIcons(amer, 0, 2, 1);
  EXPECT_EQ(arab.Count(), 0);
  EXPECT_EQ(rus.Count(), 0);
}
