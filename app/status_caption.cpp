/*
 * Supplies the lines of the status caption and turns lines and links into its rich text. The
 * public statusCaptionHtml() overloads all end in captionHtml(), which escapes the lines itself
 * but takes the link line as finished HTML. The font fallback stands apart: it tells Qt which
 * installed fonts replace the face that the captions name.
 */
#include "app/status_caption.h"

#include <QFont>
#include <QFontDatabase>

#include "texts/user_texts.h"

namespace vorn::app {

QStringList statusLines(StatusText text) {
  const QString wait = QStringLiteral("잠시만 기다려 주십시요");
  const QString minutes = QStringLiteral("데이터의 양에 따라 몇분정도 걸릴수 있습니다.");
  switch (text) {
    case StatusText::Waiting:
      return {QStringLiteral("분석 대기중 ..."), QStringLiteral("분석할 파일을 지정해 주십시오.")};
    case StatusText::MemoryRelease:
      return {QStringLiteral("메모리 초기화 중입니다..."), wait, minutes};
    case StatusText::Analysing:
      return {QStringLiteral("운행데이터를 분석 합니다..."), wait, minutes};
    case StatusText::Generating:
      return {QStringLiteral("국토부파일을 생성 중입니다..."), wait, minutes};
    case StatusText::Completion: {
      QStringList lines;
      for (const std::string& line : texts::completionLines({})) lines << QString::fromStdString(line);
      return lines;
    }
  }
  // Reached only by a value outside the enumeration, since each case returns.
  return {};
}

QStringList outputFolderWaitLines(const QString& ksOutputFolder) {
  return {QString::fromUtf8(texts::kWaitingForOutputFolder), ksOutputFolder, QStringLiteral("잠시만 기다려 주십시요")};
}

namespace {

QString captionHtml(const QStringList& lines, const QString& linkLine) {
  // The rich-text engine ends the block at its last break, so a single
  // closing break gives exactly one empty line below the text.
  QString html = QStringLiteral("<font face=\"%1\"><div style=\"margin-left:10px\">").arg(QString::fromUtf8(kCaptionFontFace));
  // Escaping keeps text from being read as markup: "A<B" becomes "A&lt;B<br>".
  for (const QString& line : lines) html += line.toHtmlEscaped() + QStringLiteral("<br>");
  // Inserted as it is, so the caller must have escaped the texts inside it.
  html += linkLine;
  html += QStringLiteral("</div></font>");
  return html;
}

}  // namespace

QString statusCaptionHtml(const QStringList& lines) { return captionHtml(lines, {}); }

QString statusCaptionHtml(const QStringList& lines, const QString& href, const QString& linkText) {
  return statusCaptionHtml(lines, QList<CaptionLink>{{href, linkText}});
}

QString statusCaptionHtml(const QStringList& lines, const QList<CaptionLink>& links) {
  QStringList anchors;
  // Escaping also turns quotes into entities, so an href cannot end its attribute early. Both
  // values go into one arg() call, so a "%2" inside an href is not taken for a placeholder.
  for (const CaptionLink& link : links)
    anchors << QStringLiteral("<a href=\"%1\">%2</a>").arg(link.href.toHtmlEscaped(), link.text.toHtmlEscaped());
  // HTML folds runs of spaces into one; non-breaking spaces keep both on each side of the dot.
  const QString separator = QString::fromUtf8(kCaptionLinkSeparator).replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
  return captionHtml(lines, anchors.isEmpty() ? QString() : anchors.join(separator) + QStringLiteral("<br>"));
}

// Asks the font database, so the QGuiApplication must exist before this is called.
void installKoreanFontFallback() {
  const QStringList wanted = {QString::fromUtf8(kCaptionFontFace), QStringLiteral("Malgun Gothic")};
  const QStringList families = QFontDatabase::families();
  for (const QString& face : wanted) {
    // An installed face needs no substitute and is left alone.
    if (families.contains(face)) continue;
    QStringList fallbacks;
    // The order is the order of preference, and only installed fonts are passed on.
    for (const QString& candidate : {QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Noto Sans KR"),
                                     QStringLiteral("NanumGothic"), QStringLiteral("UnDotum"),
                                     QStringLiteral("Noto Serif CJK KR")})
      if (families.contains(candidate)) fallbacks << candidate;
    if (!fallbacks.isEmpty()) QFont::insertSubstitutions(face, fallbacks);  // keeps entries unique
  }
}

}  // namespace vorn::app
