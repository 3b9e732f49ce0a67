#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "support/qtest_main.h"
#include "app/status_caption.h"

using namespace vorn::app;
using vorn::app::StatusText;
Q_DECLARE_METATYPE(vorn::app::StatusText)

class StatusCaptionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { installKoreanFontFallback(); }

  void everyTextHasItsLines_data() {
    QTest::addColumn<StatusText>("text");
    QTest::addColumn<QStringList>("lines");
    const QString wait = QStringLiteral("잠시만 기다려 주십시요");
    const QString minutes = QStringLiteral("데이터의 양에 따라 몇분정도 걸릴수 있습니다.");
    QTest::newRow("waiting") << StatusText::Waiting
                             << QStringList{QStringLiteral("분석 대기중 ..."), QStringLiteral("분석할 파일을 지정해 주십시오.")};
    QTest::newRow("memory-release") << StatusText::MemoryRelease
                                    << QStringList{QStringLiteral("메모리 초기화 중입니다..."), wait, minutes};
    QTest::newRow("analysing") << StatusText::Analysing
                               << QStringList{QStringLiteral("운행데이터를 분석 합니다..."), wait, minutes};
    QTest::newRow("generating") << StatusText::Generating
                                << QStringList{QStringLiteral("국토부파일을 생성 중입니다..."), wait, minutes};
    QTest::newRow("completion") << StatusText::Completion
                                << QStringList{QStringLiteral("국토부 파일을 생성 완료 하였습니다."),
                                               QStringLiteral("폴더를 확인하여 주십시오.")};
  }
  void everyTextHasItsLines() {
    QFETCH(StatusText, text);
    QFETCH(QStringList, lines);
    QCOMPARE(statusLines(text), lines);

    // Rendered: the lines, then one empty line; indented 10 px; in the caption face.
    QTextDocument doc;
    doc.setHtml(statusCaptionHtml(lines));
    QString expected = lines.join(QChar::LineSeparator) + QChar::LineSeparator;
    QCOMPARE(doc.firstBlock().text(), expected);
    QCOMPARE(doc.blockCount(), 1);
    QCOMPARE(doc.firstBlock().blockFormat().leftMargin(), 10.0);
    const auto fragment = doc.firstBlock().begin().fragment();
    QVERIFY(fragment.charFormat().fontFamilies().toStringList().contains(QString::fromUtf8(kCaptionFontFace)));
  }

  void captionFaceFallsBackToAKoreanFont() {
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK KR")))
      QSKIP("no Korean font installed (tools/install-deps.sh installs fonts-noto-cjk)");
    const QFontInfo info(QFont(QString::fromUtf8(kCaptionFontFace)));
    QVERIFY2(info.family().contains(QStringLiteral("CJK KR")) || info.family() == QString::fromUtf8(kCaptionFontFace),
             qPrintable(info.family()));
  }

  void textIsEscaped() {
    QTextDocument doc;
    doc.setHtml(statusCaptionHtml({QStringLiteral("a <b> & c")}));
    QCOMPARE(doc.toPlainText(), QStringLiteral("a <b> & c\n"));
  }

  // While another conversion holds the KS output folder: what happens, the
  // folder (escaped like any text), and the usual request to wait.
  void outputFolderWaitNamesTheFolder() {
    const QString folder = QStringLiteral("/data/a&b/국토부파일/");
    const QStringList lines = outputFolderWaitLines(folder);
    QCOMPARE(lines, (QStringList{QStringLiteral("다른 변환 작업이 끝나기를 기다리는 중입니다..."), folder,
                                 QStringLiteral("잠시만 기다려 주십시요")}));
    QTextDocument doc;
    doc.setHtml(statusCaptionHtml(lines));
    QCOMPARE(doc.toPlainText(), lines.join(QChar('\n')) + QChar('\n'));
  }
};

VORN_QTEST_MAIN(StatusCaptionTest)
#include "status_caption_test.moc"
