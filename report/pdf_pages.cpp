/*
 * Lays headings, tables and paragraphs down a run of PDF pages and puts the finished file in place
 * in one step. writePdf opens the file, the writer and the painter, then hands a Pages to the
 * caller's body. The drawing functions share that object's y: they ask makeRoom for the height
 * they need, which may turn the page and draw its footer, then draw at y and move it down. Column
 * widths are worked out once per table, before its first row is drawn.
 */
#include "report/pdf_pages.h"

#include <algorithm>

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

#include "report/report_font.h"
#include "report/ui_text.h"
#include "texts/report_texts.h"

namespace vorn::report {

namespace pdf {

namespace {

// A4 landscape less its margins is about 1047 x 718 pixels of 1/96 inch.
constexpr int kResolution = 96;
constexpr double kMarginMm = 10;
// A strip taken off the foot of the page; the Pages constructor subtracts it, so the body's text
// ends above it.
constexpr double kFooterHeight = 18;

// A heading's unit stays on one line: "(km/h)" is not broken after its
// slash; it may go to a line of its own (a zero-width space before it).
QString unbrokenUnits(QString heading) {
  // U+2060 forbids a line break after the slash, U+200B allows one before the bracket.
  // headingWords splits at the same bracket, so the widths measured there agree with the wrapping
  // here.
  return heading.replace(QLatin1Char('/'), QStringLiteral("/\u2060")).replace(QLatin1Char('('), QStringLiteral("\u200B("));
}

}  // namespace

// The painter must already have begun on the writer: the first page is then open, so count_ starts
// at 1 and only its footer is left to draw.
Pages::Pages(QPdfWriter& writer, QPainter& painter, QString footer, QString notice)
    : writer_(writer),
      p_(painter),
      footer_(std::move(footer)),
      notice_(std::move(notice)),
      width_(writer.width()),
      bottom_(writer.height() - kFooterHeight) {
  // The parameter of the same name hides the method, hence the this->. The text itself has been
  // moved into footer_ by now.
  this->footer();
}

// The count goes up before footer() is called, as the footer prints it.
void Pages::newPage() {
  writer_.newPage();
  ++count_;
  y = 0;
  footer();
}

// At y == 0 it declines even a block taller than the page, since a new page would give no more
// room. With bottom_ at 700, a row of 16 at y = 690 would end at 706 and so starts a new page. The
// result tells table() when to repeat its headings.
bool Pages::makeRoom(double height) {
  if (y == 0 || y + height <= bottom_) return false;
  newPage();
  return true;
}

void Pages::footer() {
  p_.save();
  p_.setPen(QColor(0x77, 0x77, 0x77));
  // arg() returns a new string, so footer_ keeps its %1 for the next page.
  const QString page = footer_.arg(count_);
  p_.drawText(QRectF(0, bottom_, width_, kFooterHeight), Qt::AlignRight | Qt::AlignBottom, page);
  if (!notice_.isEmpty()) {
    // The notice gets what the page number leaves, less two gaps: with a width of 1047 and a
    // number 60 wide, 1047 - 60 - 20 = 967. A longer notice is cut with an ellipsis instead of
    // running into the number.
    const double room = width_ - p_.fontMetrics().horizontalAdvance(page) - 2 * kGap;
    p_.drawText(QRectF(0, bottom_, room, kFooterHeight), Qt::AlignLeft | Qt::AlignBottom,
                p_.fontMetrics().elidedText(notice_, Qt::ElideRight, int(room)));
  }
  p_.restore();
}

void heading(Pages& pages, const QString& title, int pixelSize) {
  QPainter& p = pages.painter();
  QFont f = reportFont(pixelSize);
  f.setBold(true);
  const double h = QFontMetricsF(f).height() + 4;
  // Called before the bold font is set, because a new page draws its footer in whatever font the
  // painter holds.
  pages.makeRoom(h + 2 * kRowHeight);  // never a heading alone at the foot of a page
  p.save();
  p.setFont(f);
  p.drawText(QRectF(0, pages.y, pages.width(), h), Qt::AlignLeft | Qt::AlignVCenter, title);
  p.restore();
  pages.y += h;
}

// The widths hold for the whole table, so the columns line up from page to page. A model without
// columns draws nothing; one without rows still gets its headings and closing line.
void table(Pages& pages, const QAbstractItemModel& model) {
  QPainter& p = pages.painter();
  const QFontMetricsF fm(p.font());
  const int columns = model.columnCount();
  if (columns == 0) return;
  const std::vector<double> widths = pdfColumnWidths(model, fm, pages.width());
  // Three lines of text with 2 pixels above and 2 below.
  const double headerHeight = 3 * fm.height() + 4;

  auto header = [&] {
    double x = 0;
    p.fillRect(QRectF(0, pages.y, pages.width(), headerHeight), QColor(0xE9, 0xEE, 0xF5));
    for (int c = 0; c < columns; ++c) {
      const double w = widths[static_cast<std::size_t>(c)];
      p.drawText(QRectF(x + kCellPadding, pages.y + 2, w - 2 * kCellPadding, headerHeight - 4),
                 Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, unbrokenUnits(model.headerData(c, Qt::Horizontal).toString()));
      x += w;
    }
    pages.y += headerHeight;
  };
  // Asks for one row more than the headings need, so they do not end a page with no row under
  // them.
  pages.makeRoom(headerHeight + kRowHeight);
  header();
  for (int r = 0; r < model.rowCount(); ++r) {
    // The headings are drawn again before the row, which then lands below them because header()
    // moves y.
    if (pages.makeRoom(kRowHeight)) header();
    // The shading follows the model's row number and not the place on the page, so the stripes run
    // on unbroken over a page change.
    if (r % 2) p.fillRect(QRectF(0, pages.y, pages.width(), kRowHeight), QColor(0xF6, 0xF8, 0xFB));
    double x = 0;
    for (int c = 0; c < columns; ++c) {
      const double w = widths[static_cast<std::size_t>(c)];
      const QModelIndex i = model.index(r, c);
      // The model gives its alignment as an int; a model that gives none yields 0, which draws to
      // the left.
      const auto align = Qt::Alignment(i.data(Qt::TextAlignmentRole).toInt());
      p.drawText(QRectF(x + kCellPadding, pages.y, w - 2 * kCellPadding, kRowHeight), align | Qt::AlignVCenter,
                 fm.elidedText(i.data().toString(), Qt::ElideRight, w - 2 * kCellPadding));
      x += w;
    }
    pages.y += kRowHeight;
  }
  p.save();
  p.setPen(QColor(0xC8, 0xCD, 0xD2));
  p.drawLine(QPointF(0, pages.y), QPointF(pages.width(), pages.y));
  p.restore();
  pages.y += kGap;
}

void paragraph(Pages& pages, const QString& line) {
  QPainter& p = pages.painter();
  // The height of 10000 is only a generous limit: the width decides where the lines break, and the
  // bounds give the height really used.
  const QRectF bounds = p.fontMetrics().boundingRect(QRect(0, 0, int(pages.width()), 10000), Qt::TextWordWrap, line);
  pages.makeRoom(bounds.height());
  p.drawText(QRectF(0, pages.y, pages.width(), bounds.height()), Qt::TextWordWrap, line);
  pages.y += bounds.height() + 2;
}

// There are three outcomes: a page count with no error, an error text, or calledOff with no error.
// QSaveFile writes beside the target and replaces it only in commit(), so an earlier return leaves
// an existing file untouched.
PdfResult writePdf(const QString& file, const QString& title, const QString& footer, const QString& notice,
                   const std::function<bool(Pages&)>& body) {
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return {0, QStringLiteral("%1: %2").arg(file, out.errorString())};
  int pages = 0;
  {
    QPdfWriter writer(&out);
    // Resolution and layout are set before painting begins, so the first page has them and Pages
    // reads its width and height in these pixels.
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("VORN"));
    // Declared after the writer, so it is destroyed before the device it paints on.
    QPainter painter;
    if (!painter.begin(&writer)) {
      out.cancelWriting();
      return {0, ui(texts::report::kCannotWritePdf).arg(file)};
    }
    painter.setFont(reportFont(kFontPixels));
    Pages flow(writer, painter, footer, notice);
    if (!body(flow)) {
      painter.end();
      out.cancelWriting();
      return {0, {}, true};
    }
    // Read out here because flow ends with this block. The block also closes the writer before
    // commit(), so that the PDF is complete when it replaces the file.
    pages = flow.count();
    painter.end();
  }
  if (!out.commit()) return {0, QStringLiteral("%1: %2").arg(file, out.errorString())};
  return {pages, {}};
}

}  // namespace pdf

QStringList headingWords(const QString& heading) {
  // The lookahead matches an empty place before a bracket, so the bracket stays with its unit. In
  // "Speed (km/h)" both the space and that place match, which leaves an empty piece between them
  // for SkipEmptyParts to drop.
  static const QRegularExpression breaks(QStringLiteral(" +|(?=\\()"));
  return heading.split(breaks, Qt::SkipEmptyParts);
}

std::vector<double> pdfColumnWidths(const QAbstractItemModel& model, const QFontMetricsF& fm, double pageWidth) {
  using pdf::kCellPadding;
  const int columns = model.columnCount();
  // Each column as wide as its widest cell and its heading on one line when
  // the page allows; a heading breaks only between words, so its longest
  // word always fits. What is left of the page goes to the columns whose
  // headings need it most; a page too narrow for every cell squeezes the
  // cells (they are elided), never a heading's word.
  std::vector<double> widths(static_cast<std::size_t>(columns)), wanted(widths.size()), words(widths.size());
  // Take column A with longest word 50, widest cell 80 and heading 120, and column B with 40, 60
  // and 60, padding included. Then least is 80 + 60 = 140, more is 40 and wordsTotal is 90.
  double least = 0, more = 0, wordsTotal = 0;
  for (int c = 0; c < columns; ++c) {
    const QString heading = model.headerData(c, Qt::Horizontal).toString();
    double word = 0;
    for (const QString& w : headingWords(heading))
      word = std::max(word, fm.horizontalAdvance(w) + 2 * kCellPadding);
    double cells = 0;
    for (int r = 0; r < model.rowCount(); ++r)
      cells = std::max(cells, fm.horizontalAdvance(model.index(r, c).data().toString()) + 2 * kCellPadding);
    const auto i = static_cast<std::size_t>(c);
    words[i] = word;
    wordsTotal += word;
    widths[i] = std::max(cells, word);
    wanted[i] = std::max(widths[i], fm.horizontalAdvance(heading) + 2 * kCellPadding);
    least += widths[i];
    more += wanted[i] - widths[i];
  }
  const double room = pageWidth - least;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (room <= 0) {
      // Shrink what the cells take beyond the heading's words, in proportion.
      const double squeeze = least > wordsTotal ? std::max(0.0, pageWidth - wordsTotal) / (least - wordsTotal) : 0;
      // In the example a page of 120 gives squeeze (120 - 90) / (140 - 90) = 0.6, so A gets 50 +
      // 30 * 0.6 = 68 and B gets 52. When the words alone fill least, squeeze is 0, which also
      // avoids dividing by zero.
      widths[i] = words[i] + (widths[i] - words[i]) * std::min(1.0, squeeze);
    } else if (room < more) {
      // A page of 160 leaves room 20 of the 40 wanted, so A grows to 100 and B stays at 60. Here
      // more is above room, which is above 0, so the division is sound.
      widths[i] += (wanted[i] - widths[i]) * room / more;
    } else {
      // A page of 200 leaves 20 beyond all wishes, shared equally: A gets 130 and B gets 70.
      widths[i] = wanted[i] + (room - more) / static_cast<double>(widths.size());
    }
  }
  return widths;
}

}  // namespace vorn::report
