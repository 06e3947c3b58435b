#pragma once

#include <filesystem>

// The number of icon images that the sheet file yields, 2 * (height div 41),
// read from its PNG header alone: nothing of the image is decoded. Throws
// EImageError: "Cannot open file %s" with the full path, or the decoder's
// text, after the file's name, for a file that is not a PNG image.
int SheetImageCount(const std::filesystem::path& file);
