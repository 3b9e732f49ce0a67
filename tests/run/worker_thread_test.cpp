#include "run/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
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

// A batch that ends early drops the future of the file it read ahead: the
// job still runs to its end before the worker goes.
TEST(WorkerThread, RunsTheJobsAlreadyGivenBeforeItGoes) {
  std::atomic<int> ran = 0;
  {
    WorkerThread worker;
    for (int i = 0; i < 50; ++i) worker.run([&] { ++ran; });
  }
  EXPECT_EQ(ran, 50);
}

}  // namespace
}  // namespace vorn
