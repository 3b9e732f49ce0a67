/*
 * Paints the title-strip logo in code on each call, from back to front, onto a transparent image.
 */
#include "app/logo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vorn::app {

QImage makeLogo() {
  QImage image(60, 20, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so it is cleared before painting.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  // A small dial for the recorder, then the name on a blue plate.
  p.setPen(QPen(QColor(0x2A, 0x5D, 0xA8), 2));
  // Qt counts sixteenths of a degree, counter-clockwise from three o'clock: 30 to 270 degrees,
  // open at the lower right.
  p.drawArc(QRectF(2, 3, 15, 15), 30 * 16, 240 * 16);
  p.setPen(QPen(QColor(0xE0, 0x5A, 0x2B), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(9.5, 10.5), QPointF(14, 6));

  QPainterPath plate;
  plate.addRoundedRect(QRectF(20.5, 2.5, 38, 15), 4, 4);
  QLinearGradient g(0, 2, 0, 18);
  g.setColorAt(0, QColor(0x4F, 0x86, 0xD0));
  g.setColorAt(1, QColor(0x1F, 0x4E, 0x93));
  p.fillPath(plate, g);

  QFont font;
  font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Tahoma"), QStringLiteral("Arial")});
  // Pixels, not points, keep the text fitted to the 15-pixel plate at any screen resolution.
  font.setPixelSize(10);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRectF(20.5, 2.5, 38, 15), Qt::AlignCenter, QStringLiteral("VORN"));
  return image;
}

}  // namespace vorn::app
