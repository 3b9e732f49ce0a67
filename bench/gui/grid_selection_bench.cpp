// What selecting a trip costs: a ten-hour trip of 36,000 samples against a
// short trip of 100, each selection timed until the grids have painted the
// rows on screen. The long trip must cost no more than three times the short.
// Run with QT_QPA_PLATFORM=offscreen where there is no display.
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "dtg/byte_reader.h"
#include "grids/detail_grid_models.h"
#include "grids/grid_panel.h"
#include "grids/trip_grid_model.h"
#include "tools/dtg_writer.h"

namespace {

using namespace vorn;

Trip tripOf(int seconds) {
  Trip t;
  t.header = dtgw::blankHeader();
  dtgw::putTime(t.header, hdr::Time, dtgw::recordTime(14, 3, 25, 9, 30, 0));
  le::put_u16(t.header, hdr::K_Factor, 5096);
  t.trailer = dtgw::blankTrailer();
  t.samples.resize(static_cast<std::size_t>(seconds));
  const std::span<Sample> samples = t.samples.writable();
  for (int k = 0; k < seconds; ++k) {
    auto& b = samples[static_cast<std::size_t>(k)].bytes;
    const int s = k % 86400;
    dtgw::putTime(b, smp::Time, dtgw::recordTime(14, 3, 25, s / 3600, s / 60 % 60, s % 60));
    b[smp::Speed] = static_cast<std::uint8_t>(k % 120);
    le::put_u16(b, smp::RPM, static_cast<std::uint16_t>(800 + k % 2000));
    le::put_u32(b, smp::Latitude, 37512345u + static_cast<std::uint32_t>(k));
    le::put_u32(b, smp::Longitude, 127012345u + static_cast<std::uint32_t>(k));
    le::put_f32(b, smp::Fuel_Consump, static_cast<float>(k) * 0.01f);
  }
  return t;
}

double medianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TripList trips = {tripOf(36000), tripOf(100), tripOf(100)};
  GridPanel panel;
  panel.setTripSource([&](const TripRow& row) { return &trips[static_cast<std::size_t>(row.tripIndex)]; });
  panel.resize(950, 600);
  panel.show();
  panel.tripGridStart();
  for (int i = 0; i < static_cast<int>(trips.size()); ++i) panel.tripGridRow(tripRowFor(trips[static_cast<std::size_t>(i)], i, 0));
  panel.tripGridFinish(static_cast<int>(trips.size()));
  app.processEvents();

  // One selection: the handler fills the detail grids, then everything on
  // screen is laid out and painted.
  auto select = [&](int row) {
    QElapsedTimer timer;
    timer.start();
    panel.tripView()->setCurrentIndex(panel.tripModel()->index(row, 0));
    app.processEvents();
    panel.repaint();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
  };

  constexpr int kRounds = 40;
  std::vector<double> longTrip, shortTrip;
  select(2);
  for (int r = 0; r < kRounds; ++r) {
    longTrip.push_back(select(0));
    select(2);  // leave the rows so that every timed selection is a change
    shortTrip.push_back(select(1));
    select(2);
  }
  if (panel.sampleModel()->rowCount() != 100) {
    std::fprintf(stderr, "unexpected sample grid: %d rows\n", panel.sampleModel()->rowCount());
    return 1;
  }
  const double l = medianOf(longTrip);
  const double s = medianOf(shortTrip);
  std::printf("grid selection, median of %d: 36,000 samples %.3f ms, 100 samples %.3f ms\n", kRounds, l, s);
  std::printf("ratio 36,000 / 100 samples: %.2f (target <= 3)\n", l / s);
  return 0;
}
