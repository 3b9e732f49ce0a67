#include "run/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <stdexcept>
#include <vector>

namespace vorn {
namespace {

TEST(WorkerThread, RunsJobsInTheOrderGivenAndHandsBackResultsAndErrors) {
  std::vector<int> order;  // written by the worker only
  std::future<int> first, second;
  std::future<void> failing;
  {
    WorkerThread worker;
    first = worker.run([&] {
      order.push_back(1);
      return 10;
    });
    failing = worker.run([&]() -> void {
      order.push_back(2);
      throw std::runtime_error("cannot read");
    });
    second = worker.run([&] {
      order.push_back(3);
      return 30;
    });
    EXPECT_EQ(second.get(), 30);
  }
  EXPECT_EQ(first.get(), 10);
  EXPECT_THROW(failing.get(), std::runtime_error);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// A batch that ends early leaves the files it asked to read ahead: the read
// in hand ends, the others are not started.
TEST(WorkerThread, LetsTheJobInHandEndAndDropsTheRest) {
  std::promise<void> started, release;
  std::atomic<bool> ended = false;
  auto worker = std::make_unique<WorkerThread>();
  worker->run([&] {
    started.set_value();
    release.get_future().wait();
    ended = true;
  });
  std::future<int> later = worker->run([] { return 1; });
  started.get_future().wait();
  std::thread goes([&] { worker.reset(); });
  try {
    later.get();  // ready once the worker has dropped it
    ADD_FAILURE() << "a job not yet started ran";
  } catch (const std::future_error& e) {
    EXPECT_EQ(e.code(), std::future_errc::broken_promise);
  }
  EXPECT_FALSE(ended);
  release.set_value();
  goes.join();
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace vorn
