// The window's pictures, drawn by the program itself: the panel backdrops
// behind the previews, the thumbnail list's background, the speed-button
// glyphs and the program icon.
#pragma once

#include <QIcon>
#include <QPixmap>

enum class BackdropStyle { Nature, American, Arabian };
enum class GlyphShape { Up, Down };

QPixmap Backdrop(QSize size, BackdropStyle style);
QPixmap ThumbnailBackground();
QIcon Glyph(GlyphShape shape);
QIcon ProgramIcon();
