// vorn-window-icon: writes the window's icon, app/vorn.ico, which the
// Windows build puts into vorn.exe (Explorer, the Start menu, the taskbar,
// the title bar).
//
//   vorn-window-icon FILE.ico
//
// The picture is the logo of the window's title strip (app/logo.cpp) made
// square: its recorder dial, white, on its blue plate. It is drawn anew at
// each size, with strokes no thinner than a pixel and a half, so that the
// 16-pixel icon stays a dial rather than a blur. Every size is stored as a
// PNG, which Windows reads in icons since Vista.
#include <QBuffer>
#include <QByteArray>
#include <QSaveFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The sizes Windows asks for: 16 to 48 for lists and title bars at 100 to
// 300 %, 64 and 256 for Explorer's larger views.
constexpr int kSizes[] = {16, 20, 24, 32, 40, 48, 64, 256};

QImage drawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size;

  // The plate, in the logo's blue gradient.
  QPainterPath plate;
  plate.addRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.2, s * 0.2);
  QLinearGradient g(0, 0, 0, s);
  g.setColorAt(0, QColor(0x4F, 0x86, 0xD0));
  g.setColorAt(1, QColor(0x1F, 0x4E, 0x93));
  p.fillPath(plate, g);

  // The dial: the logo's arc (open towards the lower right) and its needle.
  const double stroke = std::max(1.5, s * 0.09);
  const QPointF centre(s * 0.5, s * 0.55);
  const double radius = s * 0.31;
  p.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 30 * 16, 240 * 16);
  const double reach = radius * 0.85 / std::sqrt(2.0);
  p.setPen(QPen(QColor(0xE0, 0x5A, 0x2B), stroke, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre, centre + QPointF(reach, -reach));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE0, 0x5A, 0x2B));
  p.drawEllipse(centre, stroke * 0.9, stroke * 0.9);
  return image;
}

QByteArray pngOf(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

void appendLe16(QByteArray& out, quint16 v) {
  const quint16 le = qToLittleEndian(v);
  out.append(reinterpret_cast<const char*>(&le), 2);
}
void appendLe32(QByteArray& out, quint32 v) {
  const quint32 le = qToLittleEndian(v);
  out.append(reinterpret_cast<const char*>(&le), 4);
}

// An ICO file: a 6-byte header, a 16-byte entry per image, then the images.
QByteArray icoOf(const std::vector<QByteArray>& pngs) {
  constexpr int kHeaderSize = 6, kEntrySize = 16;
  QByteArray out;
  appendLe16(out, 0);  // reserved
  appendLe16(out, 1);  // type: icon
  appendLe16(out, static_cast<quint16>(pngs.size()));
  quint32 offset = kHeaderSize + kEntrySize * static_cast<quint32>(pngs.size());
  for (std::size_t i = 0; i < pngs.size(); ++i) {
    const int size = kSizes[i];
    out.append(static_cast<char>(size == 256 ? 0 : size));  // width, 0 meaning 256
    out.append(static_cast<char>(size == 256 ? 0 : size));  // height
    out.append('\0');                                       // no palette
    out.append('\0');                                       // reserved
    appendLe16(out, 1);                                     // colour planes
    appendLe16(out, 32);                                    // bits per pixel
    appendLe32(out, static_cast<quint32>(pngs[i].size()));
    appendLe32(out, offset);
    offset += static_cast<quint32>(pngs[i].size());
  }
  for (const QByteArray& png : pngs) out.append(png);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: vorn-window-icon FILE.ico\n", stderr);
    return 64;
  }
  std::vector<QByteArray> pngs;
  for (int size : kSizes) pngs.push_back(pngOf(drawIcon(size)));
  QSaveFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::WriteOnly) || file.write(icoOf(pngs)) < 0 || !file.commit()) {
    std::fprintf(stderr, "vorn-window-icon: cannot write %s: %s\n", argv[1], qPrintable(file.errorString()));
    return 73;
  }
  return 0;
}
