#include "run/worker_thread.h"

namespace vorn {

WorkerThread::WorkerThread() : thread_([this](std::stop_token stop) { loop(stop); }) {}

WorkerThread::~WorkerThread() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(jobs_);
  }
  // `dropped` goes before the thread is joined: their futures are ready at once.
  dropped.clear();
}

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
      if (!given_.wait(lock, stop, [&] { return !jobs_.empty(); })) return;  // stopped
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();  // a packaged task: what it throws goes into its future
  }
}

}  // namespace vorn
