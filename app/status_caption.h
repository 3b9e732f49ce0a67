#pragma once
// The five texts of the status caption, as lines and as the rich text drawn
// at the bottom left of the top panel.
#include <QString>
#include <QStringList>

namespace vorn::app {

// What the status caption says.
enum class StatusText { Waiting, MemoryRelease, Analysing, Generating, Completion };

// The face every caption names; installKoreanFontFallback() maps it to an
// installed Korean font where it is missing.
inline constexpr const char* kCaptionFontFace = "맑은 고딕";

QStringList statusLines(StatusText text);

// The caption while a batch waits for another conversion into its KS output
// folder to end.
QStringList outputFolderWaitLines(const QString& ksOutputFolder);

// One font tag around everything, every line indented by 10 pixels and
// followed by a line break, and one more break after the last line, so that
// an empty line keeps the text clear of the panel's bottom edge.
QString statusCaptionHtml(const QStringList& lines);

// A link of the caption.
struct CaptionLink {
  QString href;
  QString text;
};

// The same caption with one more line below the others: a link with the
// text `linkText` to `href`.
QString statusCaptionHtml(const QStringList& lines, const QString& href, const QString& linkText);
// The same caption with one more line below the others that holds the
// links in their order, apart by a middle dot (one line, so the caption does
// not grow into the diagnostic buttons above it); no links, no line.
QString statusCaptionHtml(const QStringList& lines, const QList<CaptionLink>& links);
// What separates two links on their line.
inline constexpr const char* kCaptionLinkSeparator = "  \u00b7  ";

// The link the completion caption offers after a batch that analysed KS
// files: it opens the report window.
inline constexpr const char* kShowReportHref = "report";
// The link the completion caption names the KS output folder with: it opens
// the folder in the platform's file manager.
inline constexpr const char* kOpenKsFolderHref = "ks-folder";
// The version entry of the right-click menu; %1 is the version.
inline constexpr const char* kVersionText = "버전 %1";

// Lets "맑은 고딕" (and its English name) fall back by family to an installed
// Korean font. Safe to call more than once.
void installKoreanFontFallback();

}  // namespace vorn::app
