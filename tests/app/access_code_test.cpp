#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/access_code.h"
#include "app/conversion_settings.h"

using namespace vorn::app;

// The access code as an administrator leaves it in the settings file.
class AccessCodeTest : public QObject {
  Q_OBJECT

  QTemporaryDir settingsDir_;

  // The settings file as written with a text editor; nothing: no file.
  bool writeSettingsFile(const QByteArray& ini) const {
    if (ini.isEmpty()) return true;
    QFile file(settingsFile());
    return QDir().mkpath(QFileInfo(settingsFile()).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(ini) == ini.size();
  }

  QString settingsFile() const {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(kSettingsOrganisation),
                     QString::fromUtf8(kSettingsApplication))
        .fileName();
  }

 private slots:
  void initTestCase() {
    QVERIFY(settingsDir_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
  }

  void cleanup() { QFile::remove(settingsFile()); }

  void storedCodeOrTheShippedOne_data() {
    QTest::addColumn<QByteArray>("ini");  // the settings file as written with a text editor
    QTest::addColumn<QString>("expected");
    QTest::newRow("no file") << QByteArray() << "mozgelti";
    QTest::newRow("no key") << QByteArray("[diagnostics]\nother=1\n") << "mozgelti";
    QTest::newRow("a code") << QByteArray("[diagnostics]\naccessCode=Geheim7\n") << "Geheim7";
    QTest::newRow("digits") << QByteArray("[diagnostics]\naccessCode=4711\n") << "4711";
    QTest::newRow("blanks kept inside") << QByteArray("[diagnostics]\naccessCode=\"a b \"\n") << "a b ";
    QTest::newRow("empty") << QByteArray("[diagnostics]\naccessCode=\n") << "mozgelti";
    QTest::newRow("empty quotes") << QByteArray("[diagnostics]\naccessCode=\"\"\n") << "mozgelti";
    QTest::newRow("blanks only") << QByteArray("[diagnostics]\naccessCode=\"   \"\n") << "mozgelti";
    QTest::newRow("a list") << QByteArray("[diagnostics]\naccessCode=a, b\n") << "mozgelti";
    QTest::newRow("invalid value") << QByteArray("[diagnostics]\naccessCode=@Invalid()\n") << "mozgelti";
    QTest::newRow("not a text") << QByteArray("[diagnostics]\naccessCode=@Rect(1 2 3 4)\n") << "mozgelti";
    QTest::newRow("control character") << QByteArray("[diagnostics]\naccessCode=\"ab\\tc\"\n") << "mozgelti";
  }
  void storedCodeOrTheShippedOne() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, expected);
    QVERIFY(writeSettingsFile(ini));
    QCOMPARE(accessCode(), expected);
  }

  void valuesStoredByTheProgramItself() {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(kSettingsOrganisation),
                       QString::fromUtf8(kSettingsApplication));
    settings.setValue(QString::fromUtf8(kAccessCodeKey), QStringList{QString(), QString()});
    settings.sync();
    QCOMPARE(accessCode(), QStringLiteral("mozgelti"));
    settings.setValue(QString::fromUtf8(kAccessCodeKey), QByteArray());
    settings.sync();
    QCOMPARE(accessCode(), QStringLiteral("mozgelti"));
    settings.setValue(QString::fromUtf8(kAccessCodeKey), QStringLiteral("코드"));
    settings.sync();
    QCOMPARE(accessCode(), QStringLiteral("코드"));
  }

  // The report window's ranking distance, as an administrator writes it:
  // anything but a number in range leaves the shipped 100 km.
  void rankingDistanceOrTheShippedOne_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<double>("expected");
    QTest::newRow("no file") << QByteArray() << 100.0;
    QTest::newRow("a distance") << QByteArray("[report]\nrankFromKm=250\n") << 250.0;
    QTest::newRow("decimals, blanks") << QByteArray("[report]\nrankFromKm= 12.5 \n") << 12.5;
    QTest::newRow("zero ranks everyone") << QByteArray("[report]\nrankFromKm=0\n") << 0.0;
    QTest::newRow("negative") << QByteArray("[report]\nrankFromKm=-5\n") << 100.0;
    QTest::newRow("too far") << QByteArray("[report]\nrankFromKm=1e9\n") << 100.0;
    QTest::newRow("not a number") << QByteArray("[report]\nrankFromKm=hundred\n") << 100.0;
    QTest::newRow("not finite") << QByteArray("[report]\nrankFromKm=nan\n") << 100.0;
  }
  void rankingDistanceOrTheShippedOne() {
    QFETCH(QByteArray, ini);
    QFETCH(double, expected);
    QVERIFY(writeSettingsFile(ini));
    QCOMPARE(rankFromKm(), expected);
  }

  // The wait for another conversion: whole seconds from 1 to a day, else 600.
  void waitSecondsOrTheShippedOnes_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("expected");
    QTest::newRow("no file") << QByteArray() << 600;
    QTest::newRow("a minute") << QByteArray("[conversion]\nwaitSeconds=60\n") << 60;
    QTest::newRow("zero") << QByteArray("[conversion]\nwaitSeconds=0\n") << 600;
    QTest::newRow("over a day") << QByteArray("[conversion]\nwaitSeconds=86401\n") << 600;
    QTest::newRow("a fraction") << QByteArray("[conversion]\nwaitSeconds=1.5\n") << 600;
  }
  void waitSecondsOrTheShippedOnes() {
    QFETCH(QByteArray, ini);
    QFETCH(int, expected);
    QVERIFY(writeSettingsFile(ini));
    QCOMPARE(outputFolderWaitSeconds(), expected);
  }
};

QTEST_GUILESS_MAIN(AccessCodeTest)
#include "access_code_test.moc"
