/*
 * Runs KS text analyses on one worker thread: add() queues a copied text, work() takes the jobs in
 * order, and takeDone() or finish() moves the results out. One mutex guards the queue, results,
 * byte count and flags, while the analysis itself runs unlocked.
 */
#include "ledger/analysis_queue.h"

namespace vorn::ledger {

// thread_ is declared last, so every member work() uses exists before the thread starts.
AnalysisQueue::AnalysisQueue(const analysis::ThresholdTable& thresholds)
    : thresholds_(thresholds), thread_([this] { work(); }) {}

AnalysisQueue::~AnalysisQueue() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void AnalysisQueue::add(std::int64_t ksFileId, std::string_view ksText, std::string name, std::string folder) {
  std::unique_lock lock(mutex_);
  // The new text is not counted yet, so a text of whatever size enters while less than 16 MiB
  // waits.
  room_.wait(lock, [&] { return waitingBytes_ < kMaxWaitingBytes || failure_; });
  waitingBytes_ += ksText.size();
  jobs_.push_back({ksFileId, std::string(ksText), std::move(name), std::move(folder)});
  lock.unlock();
  wake_.notify_one();
}

std::vector<AnalysisQueue::Done> AnalysisQueue::takeDone() {
  std::lock_guard lock(mutex_);
  if (failure_) std::rethrow_exception(failure_);
  return std::exchange(done_, {});
}

std::vector<AnalysisQueue::Done> AnalysisQueue::finish() {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return (jobs_.empty() && !busy_) || failure_; });
  if (failure_) std::rethrow_exception(failure_);
  return std::exchange(done_, {});
}

void AnalysisQueue::work() {
  analysis::KsTextScratch room;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
    // Jobs still queued at quit are analysed first.
    if (jobs_.empty()) return;  // quit, nothing left
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    try {
      Done done{job.id, analysis::analyseKsText(job.text, job.name, job.folder, thresholds_, room)};
      lock.lock();
      done_.push_back(std::move(done));
    } catch (...) {
      lock.lock();
      failure_ = std::current_exception();
    }
    busy_ = false;
    waitingBytes_ -= job.text.size();
    room_.notify_all();
  }
}

}  // namespace vorn::ledger
