#pragma once
// The page machinery of the report PDFs: A4 landscape through QPdfWriter,
// drawn in pixels of 1/96 inch as on screen; the pages fill from the top,
// each with its footer, and tables run on to more pages with their headings
// repeated.
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QFontMetricsF;
class QPainter;
class QPdfWriter;

namespace vorn::report {

struct PdfResult {
  int pages = 0;
  QString error;  // empty when the file was written or the writing was called off
  bool calledOff = false;
};

namespace pdf {

inline constexpr double kRowHeight = 16;
inline constexpr double kGap = 10;
inline constexpr double kCellPadding = 5;  // on each side of a cell's text
inline constexpr int kFontPixels = 10;

// The pages as they fill: where the next line goes, and a new page with its
// footer when it does not fit.
class Pages {
 public:
  // footer: the text at the foot of each page, with %1 for its number, at
  // its right; notice: a line at its left on every page (may be empty).
  Pages(QPdfWriter& writer, QPainter& painter, QString footer, QString notice = {});

  QPainter& painter() { return p_; }
  double width() const { return width_; }
  double bottom() const { return bottom_; }
  double y = 0;
  int count() const { return count_; }

  void newPage();
  // Starts a new page unless `height` still fits below y (a fresh page always takes it).
  bool makeRoom(double height);

 private:
  void footer();

  QPdfWriter& writer_;
  QPainter& p_;
  QString footer_;
  QString notice_;
  double width_;
  double bottom_;
  int count_ = 1;
};

void heading(Pages& pages, const QString& title, int pixelSize = 13);
// A model's rows as a table across the page: the headings wrapped between
// words onto up to three lines and repeated on every page; cells elided to
// their column, with room on both sides.
void table(Pages& pages, const QAbstractItemModel& model);
// A line of text wrapped across the page.
void paragraph(Pages& pages, const QString& line);

// Writes `file` whole with the pages `body` fills (the report's font set,
// the first page begun), or leaves it as it was when writing fails or
// `body` returns false (called off). Runs on any one thread.
PdfResult writePdf(const QString& file, const QString& title, const QString& footer, const QString& notice,
                   const std::function<bool(Pages&)>& body);

}  // namespace pdf

// The widths of a table's columns across `pageWidth`: every column at least
// as wide as its heading's longest word and, while the page allows, as its
// widest cell, with room on both sides of every cell.
std::vector<double> pdfColumnWidths(const QAbstractItemModel& model, const QFontMetricsF& metrics, double pageWidth);

// The pieces a table heading may break between: its words, and a unit in
// brackets apart from the word it follows ("최고", "속도", "(km/h)").
QStringList headingWords(const QString& heading);

}  // namespace vorn::report
