/*
 * Reads a period on a pool thread and reports back by signals. load() either starts a read or,
 * while one runs, puts the request in next_; finished() then starts that one or announces the
 * result. The worker hands everything back through the future, so running_ and next_ are touched
 * only by the loader's own methods and need no lock.
 */
#include "report/period_loader.h"

#include <QtConcurrent/QtConcurrentRun>

#include "analysis/period_report_files.h"
#include "texts/report_texts.h"
#include "texts/user_texts.h"

namespace vorn::report {

namespace {

DateTime midnight(QDate day) { return makeDateTime(day.year(), day.month(), day.day(), 0, 0, 0, 0); }

}  // namespace

std::shared_ptr<const LoadedPeriod> loadPeriod(const PeriodRequest& request, const std::function<void()>& waiting) {
  FleetReportRequest asked;
  asked.ksOutputFolder = request.ksOutputFolder;
  // An invalid date leaves that end of the request at its default.
  if (request.from.isValid()) asked.fromDay = midnight(request.from);
  if (request.to.isValid()) asked.toDay = midnight(request.to);
  asked.settings = request.settings;
  asked.eventsDownToRank = kRankedDriversWithEvents;
  asked.waiting = waiting;
  auto period = std::make_shared<LoadedPeriod>();
  period->request = request;
  period->made = makeFleetReport(asked);
  // A reference into the period being filled, so made must be set before the tables are built from
  // it.
  const analysis::PeriodReport& r = period->made.report;
  period->training = prepareTable(analysis::trainingTable(r));
  period->drivers = prepareTable(analysis::figuresTable(texts::report::kDriverFigures, "운전자 코드", r.drivers));
  period->vehicles = prepareTable(analysis::figuresTable(texts::report::kVehicleFigures, "차량번호", r.vehicles));
  period->gaps = prepareTable(analysis::gapTable(r));
  period->daysWithoutTrip = prepareTable(analysis::daysWithoutTripTable(r));
  period->faults = prepareTable(analysis::faultTable(r));
  period->toCheck = prepareTable(analysis::vehiclesToCheckTable(r));
  return period;
}

PeriodLoader::PeriodLoader(QObject* parent) : QObject(parent), watcher_(new QFutureWatcher<Outcome>(this)) {
  connect(watcher_, &QFutureWatcherBase::finished, this, &PeriodLoader::finished);
}

// The running job calls back through this, so the loader must outlive it.
PeriodLoader::~PeriodLoader() { watcher_->waitForFinished(); }

void PeriodLoader::load(PeriodRequest request) {
  if (running_) {
    next_ = std::move(request);  // an earlier one still waiting is passed over
    return;
  }
  running_ = true;
  emit busyChanged(true);
  start(std::move(request));
}

void PeriodLoader::start(PeriodRequest request) {
  watcher_->setFuture(QtConcurrent::run([this, request = std::move(request)]() -> Outcome {
    try {
      // The read runs on a pool thread; the queued call has the signal sent from the loader's own
      // thread.
      return {loadPeriod(request, [this] { QMetaObject::invokeMethod(this, &PeriodLoader::waitingForOutputFolder, Qt::QueuedConnection); }),
              {}};
    } catch (const std::exception& e) {
      // A failed read travels as an Outcome without a period, which finished() tells apart by the
      // null pointer.
      return {nullptr, QString::fromStdString(texts::errorMessage(e))};
    }
  }));
}

void PeriodLoader::finished() {
  const Outcome outcome = watcher_->result();
  // The result is dropped, even if it was an error. running_ stays true and no signal goes out, so
  // listeners see one unbroken busy spell.
  if (next_) {
    // What was read is no longer asked for.
    start(*std::exchange(next_, std::nullopt));
    return;
  }
  // Cleared before the signals, so a slot that calls load() starts a read at once. outcome is a
  // copy and outlasts such a new read.
  running_ = false;
  emit busyChanged(false);
  if (outcome.period) emit loaded(outcome.period);
  else emit failed(outcome.error);
}

}  // namespace vorn::report
