/*
 * Runs SheetImageCount over a table of small files and compares either the count, as text, or the
 * EImageError message with one expected string.
 */
#include <gtest/gtest.h>
#include <spng.h>

#include <optional>
#include <string>

#include "IconSheet.h"
#include "ImageTestFiles.h"
#include "TestSupport.h"
#include "Utf8Path.h"

// The count comes from the header alone: most of these files hold no image
// data at all.
TEST(SheetImageCount, TwoImagesPerWholeBandOfTheHeader) {
  test::TempDir dir;
  const auto full = [&](const char* name) { return Utf8Of(std::filesystem::absolute(dir.Path()) / name); };
  std::filesystem::create_directory(dir / "folder.png");
  const struct {
    const char* name;
    // Without bytes nothing is written: missing.png stays absent and folder.png stays the
    // directory made above.
    std::optional<std::string> bytes;
    // A band is 41 rows: 100 rows hold two whole ones, so 4 images, and 2147483647 rows hold
    // 52377649, so 104755298.
    std::string result;  // the count, or the error's text
  } cases[] = {
      {"decodable.png", test::EncodeSheet(287, 100), "4"},
      {"no-band.png", test::PngStart(287, 40), "0"},
      {"one-band.png", test::PngStart(287, 41), "2"},
      {"tall.png", test::PngStart(50, 2147483647), "104755298"},
      {"missing.png", std::nullopt, "Cannot open file " + full("missing.png")},
      {"folder.png", std::nullopt, "Cannot open file " + full("folder.png")},
      {"text.png", "A text file with enough bytes for a signature and a header chunk.",
       "The icon sheet " + full("text.png") + " cannot be read: " + spng_strerror(SPNG_ESIGNATURE)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.bytes) test::WriteFile(dir / c.name, *c.bytes);
    // A count returned where an error is due fails as well, since its digits cannot equal the
    // message.
    try {
      EXPECT_EQ(std::to_string(SheetImageCount(dir / c.name)), c.result);
    } catch (const EImageError& e) {
      EXPECT_EQ(e.what(), c.result);
    }
  }
}
