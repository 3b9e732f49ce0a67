#pragma once
// The report window's bridge to the fleet's report: a period's trips are
// read from the KS output folder's ledger (the core's makeFleetReport: the
// folder's lock, the ledger brought up to date, stale analyses made again)
// beside the window, and its tables made ready to show. One read at a time:
// a period asked for while one is read waits, and only the latest one asked
// for is read next.
#include <filesystem>
#include <memory>
#include <optional>

#include <QDate>
#include <QFutureWatcher>
#include <QObject>

#include "analysis/period_report.h"
#include "report/period_models.h"
#include "run/fleet_report.h"

namespace vorn::report {

// Each month's drivers down to this rank come with their events.
inline constexpr int kRankedDriversWithEvents = 10;

struct PeriodRequest {
  std::filesystem::path ksOutputFolder;
  QDate from, to;  // both whole days
  analysis::PeriodSettings settings;
};

// A period read, with its tables as the pages show them.
struct LoadedPeriod {
  PeriodRequest request;
  FleetReport made;
  PreparedTable training, drivers, vehicles, gaps, daysWithoutTrip, faults, toCheck;
};

class PeriodLoader : public QObject {
  Q_OBJECT
 public:
  explicit PeriodLoader(QObject* parent = nullptr);
  ~PeriodLoader() override;  // waits for the read in hand

  void load(PeriodRequest request);
  bool busy() const { return running_; }

 signals:
  void busyChanged(bool busy);
  // Another conversion holds the folder: the read waits for it.
  void waitingForOutputFolder();
  void loaded(std::shared_ptr<const vorn::report::LoadedPeriod> period);
  void failed(const QString& error);

 private:
  struct Outcome {
    std::shared_ptr<const LoadedPeriod> period;
    QString error;
  };
  void start(PeriodRequest request);
  void finished();

  QFutureWatcher<Outcome>* watcher_ = nullptr;
  std::optional<PeriodRequest> next_;
  bool running_ = false;
};

// Reads the period on the calling thread; throws as makeFleetReport does.
std::shared_ptr<const LoadedPeriod> loadPeriod(const PeriodRequest& request, const std::function<void()>& waiting = {});

}  // namespace vorn::report
