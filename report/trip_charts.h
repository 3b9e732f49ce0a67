#pragma once
// The two charts of one analysed trip: its speed over time with the engine
// speed and the braking, and its track from the recorded coordinates, both
// with the trip's events marked.
#include <filesystem>
#include <memory>
#include <vector>

#include "analysis/trip_analysis.h"
#include "report/chart_data.h"

#include <QStringList>

namespace vorn::report {

// A trip's seconds as read again from its DTG file (loadTripSeries), shared
// by its charts, which keep them as long as they describe their points.
using TripSeries = std::shared_ptr<const std::vector<analysis::SeriesPoint>>;

// Both charts describe their points from `trip`, which must outlive them.

// x: seconds since the trip's first second; speed on the left axis, RPM on
// the right; the seconds with the brake on shaded; one marker per event at
// its first second.
ChartData speedChart(const analysis::TripAnalysis& trip, TripSeries series);

// x: longitude, y: latitude, in degrees; seconds without a position are left
// out; markers at the start and the end and one per event that has a
// position. With `span` (seconds since the trip's first second, as the speed
// chart's x) the stretch driven in it is drawn over the track, bolder.
ChartData trackChart(const analysis::TripAnalysis& trip, TripSeries series,
                     std::optional<std::pair<double, double>> span = std::nullopt);

// The two charts of a trip whose seconds are not at hand: their titles and
// `message` in place of the plot.
ChartData speedChartSaying(const QString& message);
ChartData trackChartSaying(const QString& message);

// What a chart says for a trip's seconds that could not be read again:
// why, with the DTG file's path.
QString seriesProblemText(analysis::SeriesProblem problem, const std::filesystem::path& file);

// What a chart says while its trip's seconds are read.
QString seriesLoadingText();

// The trip's events as the table beside its charts lists them, one row
// each in the order of their numbers: number, time, behaviour, speed
// ("62→41"), and size (the speed step, the heading change, or how long a
// speeding lasted).
QStringList eventTableHeadings();
std::vector<QStringList> eventTableRows(const analysis::TripAnalysis& trip);

// The colour an event of this behaviour is marked with.
QColor behaviourColour(analysis::Behaviour b);

}  // namespace vorn::report
