#pragma once

#include <QImage>

#include "IconImage.h"
#include "PagePreview.h"

// Pictures for the screen from the two-plane images: premultiplied 32-bit
// pixels, ready to be blended over what lies beneath.
QImage ToQImage(const TIconImage& icon);
QImage ToQImage(const TPreviewImage& preview);
