#include "grids/csv_export.h"

#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>

#include "base/utf8_path.h"
#include "grids/grid_panel.h"
#include "grids/save_name.h"
#include "support/fixture_trip.h"
#include "support/golden.h"
#include "support/temp_dir.h"

namespace vorn::grids {
namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

QString dirOf(const TempDir& dir) { return QString::fromStdString(pathUtf8(dir.path())); }

// Switches the C library's locale, as QApplication does from the
// environment at start-up, for the life of the object.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    active_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  bool active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

// The CSV of the fixture trip, as committed: a header row and one line per sample.
const std::filesystem::path kFixtureCsv = goldenPath("grids/fixture-trip.csv");

class SampleCsvTest : public ::testing::Test {
 protected:
  void show(Trip trip) {
    trips = {std::move(trip)};
    panel.setTripSource([this](const TripRow& row) { return &trips[static_cast<std::size_t>(row.tripIndex)]; });
    panel.tripGridStart();
    panel.tripGridRow(tripRowFor(trips[0], 0, 0));
    panel.tripGridFinish(1);
    panel.showTripOfRow(0);
  }
  GridPanel panel;
  TripList trips;
  TempDir dir;
};

TEST_F(SampleCsvTest, HeaderRowThenOneLinePerSampleInUtf8WithBom) {
  show(test::fixtureTrip());
  const QString name = dirOf(dir) + "/운행";
  QString error;
  ASSERT_TRUE(panel.saveSamplesCsv(csvFileName(name), &error)) << error.toStdString();
  EXPECT_TRUE(matchesGoldenFile(kFixtureCsv, readAll(name + ".csv").toStdString()));
}

// On a system with a decimal comma the fuel cell keeps its point, so every
// line keeps its twelve fields.
TEST_F(SampleCsvTest, NumbersIgnoreALocaleWithADecimalComma) {
  const ScopedLocale german("de_DE.UTF-8");
  if (!german.active()) GTEST_SKIP() << "no de_DE.UTF-8 locale here (localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");  // the locale is in force
  show(test::fixtureTrip());
  const QString name = dirOf(dir) + "/trip";
  QString error;
  ASSERT_TRUE(panel.saveSamplesCsv(csvFileName(name), &error)) << error.toStdString();
  EXPECT_TRUE(matchesGoldenFile(kFixtureCsv, readAll(name + ".csv").toStdString()));
}

TEST(SaveName, TheExtensionIsAddedOnlyWhenTheNameDoesNotEndInIt) {
  EXPECT_EQ(csvFileName("/tmp/trip"), "/tmp/trip.csv");
  EXPECT_EQ(csvFileName("/tmp/trip1.csv"), "/tmp/trip1.csv");
  EXPECT_EQ(csvFileName("/tmp/TRIP1.CSV"), "/tmp/TRIP1.CSV");
  EXPECT_EQ(csvFileName("/tmp/trip.csv.bak"), "/tmp/trip.csv.bak.csv");
  EXPECT_EQ(csvFileName("/tmp/trip.txt"), "/tmp/trip.txt.csv");
  EXPECT_EQ(csvFileName("/tmp/csv"), "/tmp/csv.csv");
  EXPECT_EQ(logFileName("/tmp/log"), "/tmp/log.txt");
  EXPECT_EQ(logFileName("/tmp/log.Txt"), "/tmp/log.Txt");
  EXPECT_EQ(logFileName("/tmp/log.csv"), "/tmp/log.csv.txt");
}

TEST_F(SampleCsvTest, TheFileNamedIsReplaced) {
  show(test::fixtureTrip());
  const QString name = dirOf(dir) + "/trip.csv";
  {
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(10000, 'x'));
  }
  QString error;
  ASSERT_TRUE(panel.saveSamplesCsv(name, &error));
  EXPECT_FALSE(QFile::exists(name + ".csv"));
  EXPECT_TRUE(readAll(name).startsWith("\xEF\xBB\xBFNo,"));
  EXPECT_LT(readAll(name).size(), 10000);
}

TEST_F(SampleCsvTest, TripWithoutSamplesGivesTheSingleLineNo) {
  Trip t = test::fixtureTrip();
  t.samples.clear();
  show(t);
  const QString name = dirOf(dir) + "/empty.csv";
  QString error;
  ASSERT_TRUE(panel.saveSamplesCsv(name, &error));
  EXPECT_EQ(readAll(name), QByteArray("\xEF\xBB\xBFNo\r\n"));
}

TEST_F(SampleCsvTest, AFileThatCannotBeCreatedIsReported) {
  show(test::fixtureTrip());
  QString error;
  const QString file = dirOf(dir) + "/no/such/folder/trip.csv";
  EXPECT_FALSE(panel.saveSamplesCsv(file, &error));
  // In Korean, with the file and the system's reason.
  EXPECT_TRUE(error.startsWith(QStringLiteral("파일을 저장할 수 없습니다.\n경로: ") + file + "\n원인: "))
      << error.toStdString();
  EXPECT_GT(error.section(QStringLiteral("원인: "), 1).size(), 0);
}

TEST(CsvBytes, EmptyCellsAreTwoQuotesAndMovedRowsKeepTheirPlace) {
  QStandardItemModel model(2, 3);
  model.setHorizontalHeaderLabels({"a", "", "c"});
  model.setItem(0, 0, new QStandardItem("1"));
  model.setItem(0, 2, new QStandardItem(" x"));
  model.setItem(1, 0, new QStandardItem("2"));
  EXPECT_EQ(csvBytes(model), QByteArray("\xEF\xBB\xBF" "a,\"\",c\r\n1,\"\", x\r\n2,\"\",\"\"\r\n"));

  // Rows and columns dragged by the operator are written where they are shown.
  QTableView view;
  view.setModel(&model);
  view.verticalHeader()->moveSection(1, 0);
  view.horizontalHeader()->moveSection(2, 0);
  EXPECT_EQ(csvBytes(model, view.verticalHeader(), view.horizontalHeader()),
            QByteArray("\xEF\xBB\xBF" "c,a,\"\"\r\n\"\",2,\"\"\r\n x,1,\"\"\r\n"));
}

}  // namespace
}  // namespace vorn::grids
