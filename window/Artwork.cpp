#include "Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <utility>

#include "PagePreview.h"

namespace {

// Where the 3x3 preview lies on every backdrop.
const QRect PreviewWell(6, 16, PreviewSize, PreviewSize);
constexpr int PanelWidth = 142;

QImage Transparent(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QColor Tint(BackdropStyle style) {
  switch (style) {
    case BackdropStyle::Nature: return {58, 78, 52};
    case BackdropStyle::American: return {52, 66, 92};
    case BackdropStyle::Arabian: return {96, 78, 48};
  }
  return {64, 64, 64};
}

void DrawWell(QPainter& p, QColor tint) {
  const QRect frame = PreviewWell.adjusted(-3, -3, 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(tint.darker(260));
  p.drawRoundedRect(frame, 3, 3);
  p.setPen(QPen(tint.darker(160), 1));
  for (int i = 1; i < 3; ++i) {
    const int x = PreviewWell.left() + IconSize * i, y = PreviewWell.top() + IconSize * i;
    p.drawLine(x, PreviewWell.top(), x, PreviewWell.bottom());
    p.drawLine(PreviewWell.left(), y, PreviewWell.right(), y);
  }
  p.setPen(QPen(QColor(0, 0, 0, 140), 1));
  p.drawLine(frame.topLeft(), frame.topRight());
  p.drawLine(frame.topLeft(), frame.bottomLeft());
  p.setPen(QPen(tint.lighter(170), 1));
  p.drawLine(frame.bottomLeft(), frame.bottomRight());
  p.drawLine(frame.topRight(), frame.bottomRight());
}

void DrawLamps(QPainter& p, QColor tint, int top, int width) {
  const QColor lamp = tint.lighter(220);
  for (int i = 0; i < 6; ++i) {
    const QRectF bulb(10 + i * 21, top, 12, 6);
    p.setPen(QPen(tint.darker(250), 1));
    p.setBrush(i % 3 == 0 ? lamp : tint.darker(140));
    p.drawRoundedRect(bulb, 2, 2);
  }
  p.setPen(QPen(tint.darker(200), 2));
  p.drawLine(8, top + 16, width - 8, top + 16);
}

// One command panel, 142 pixels wide, its well at PreviewWell.
void DrawPanel(QPainter& p, int height, QColor tint) {
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient body(0, 0, 0, height);
  body.setColorAt(0, tint.lighter(130));
  body.setColorAt(0.5, tint);
  body.setColorAt(1, tint.darker(170));
  const QRectF outline = QRectF(0, 0, PanelWidth, height).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(tint.darker(300), 1));
  p.setBrush(body);
  p.drawRoundedRect(outline, 7, 7);
  p.setPen(QPen(QColor(255, 255, 255, 60), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(outline.adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);

  // A title plate above the well and a row of lamps below it.
  p.setPen(Qt::NoPen);
  p.setBrush(tint.darker(190));
  p.drawRoundedRect(QRectF(40, 4, 56, 6), 3, 3);

  p.setRenderHint(QPainter::Antialiasing, false);
  DrawWell(p, tint);
  p.setRenderHint(QPainter::Antialiasing);
  DrawLamps(p, tint, PreviewWell.bottom() + 14, PanelWidth);
}

}  // namespace

// One panel at the picture's left edge; the rest of a wider picture stays
// transparent, so that no neighbouring panel shows at the edge of the
// frame that clips the picture.
QPixmap Backdrop(QSize size, BackdropStyle style) {
  QImage image = Transparent(size);
  QPainter p(&image);
  DrawPanel(p, size.height(), Tint(style));
  p.end();
  return QPixmap::fromImage(std::move(image));
}

QPixmap ThumbnailBackground() {
  QImage image(422, 192, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(34, 40, 37));
  QPainter p(&image);
  // A fine diagonal weave with a little grain, dark enough for white captions.
  p.setPen(QPen(QColor(44, 52, 47), 1));
  for (int x = -192; x < 422; x += 6) p.drawLine(x, 0, x + 192, 192);
  p.setPen(QPen(QColor(29, 34, 31), 1));
  for (int x = 0; x < 422 + 192; x += 6) p.drawLine(x, 0, x - 192, 192);
  p.end();
  // The grain: single opaque pixels, set straight into the image. Each takes
  // its shade, then its row, then its column from the generator.
  QRandomGenerator grain(422192);
  for (int i = 0; i < 1600; ++i) {
    const int shade = 30 + static_cast<int>(grain.bounded(24));
    const int y = static_cast<int>(grain.bounded(192));
    const int x = static_cast<int>(grain.bounded(422));
    image.setPixel(x, y, qRgb(shade, shade + 6, shade + 3));
  }
  return QPixmap::fromImage(std::move(image));
}

QIcon Glyph(GlyphShape shape) {
  QImage image = Transparent({16, 16});
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath arrow;
  if (shape == GlyphShape::Up) {
    arrow.moveTo(8, 3);
    arrow.lineTo(14, 11);
    arrow.lineTo(2, 11);
  } else {
    arrow.moveTo(2, 5);
    arrow.lineTo(14, 5);
    arrow.lineTo(8, 13);
  }
  arrow.closeSubpath();
  p.setPen(QPen(QColor(40, 60, 40), 1));
  p.setBrush(QColor(120, 170, 110));
  p.drawPath(arrow);
  p.end();
  return QIcon(QPixmap::fromImage(std::move(image)));
}

QIcon ProgramIcon() {
  QImage image = Transparent({64, 64});
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 28, 22), 2));
  p.setBrush(QColor(52, 70, 56));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
  const QColor cells[] = {{196, 170, 90}, {110, 160, 210}, {150, 200, 120}};
  for (int i = 0; i < 9; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(i == 4 ? cells[0] : (i % 2 ? cells[1] : cells[2]));
    p.drawRoundedRect(QRectF(10 + (i % 3) * 16, 10 + (i / 3) * 16, 12, 12), 2, 2);
  }
  p.end();
  return QIcon(QPixmap::fromImage(std::move(image)));
}
