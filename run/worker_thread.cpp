#include "run/worker_thread.h"

namespace vorn {

WorkerThread::WorkerThread() : thread_([this](std::stop_token stop) { loop(stop); }) {}

WorkerThread::~WorkerThread() = default;

void WorkerThread::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  given_.notify_one();
}

void WorkerThread::loop(std::stop_token stop) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      given_.wait(lock, stop, [&] { return !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopped with nothing left to run
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();  // a packaged task: what it throws goes into its future
  }
}

}  // namespace vorn
