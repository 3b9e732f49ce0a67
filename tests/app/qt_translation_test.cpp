// Qt's own buttons and dialogs in Korean once the translation is installed.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTest>

#include "support/qtest_main.h"
#include "app/qt_translation.h"

// Compares the texts Qt supplies itself before and after the Korean translator is installed on the
// running application, skipping when Qt's qtbase_ko.qm is absent.
class QtTranslationTest : public QObject {
  Q_OBJECT
 private slots:
  void qtsOwnTextsReadKorean() {
    const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ko.qm");
    if (!QFileInfo::exists(qm)) QSKIP("qtbase_ko.qm is not installed (Debian: qt6-translations-l10n)");
    QDialogButtonBox before(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Must run before the install: it proves that the Korean below comes from that call.
    QCOMPARE(before.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));  // English without it

    QVERIFY(vorn::app::installQtKoreanTranslation(*qApp));
    // A fresh box, so its button texts are looked up with the translator in place.
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("확인"));
    QVERIFY2(box.button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("취소")),
             qPrintable(box.button(QDialogButtonBox::Cancel)->text()));
    // The title of the folder dialog and of the save dialog.
    QVERIFY(QCoreApplication::translate("QFileDialog", "Find Directory") != QStringLiteral("Find Directory"));
    QVERIFY(QCoreApplication::translate("QFileDialog", "Save As") != QStringLiteral("Save As"));
  }
};

VORN_QTEST_MAIN(QtTranslationTest)
#include "qt_translation_test.moc"
