// Where the window first opens on a screen.
#pragma once

#include <QRect>
#include <QSize>

// The window's first place in the screen's available area: the size it was
// designed at, bounded to the area's size in each direction where the area is
// smaller (the form's content then scrolls), centred on the area.
QRect StartGeometry(QSize designed, const QRect& available);
