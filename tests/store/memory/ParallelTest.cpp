#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <vector>

#include "store/memory/Parallel.h"

// waitFinished() answers false while a body still runs and true as soon as the last
// one returns, without waiting out its timeout.
TEST(WorkerThreads, WaitFinishedReturnsWhenTheLastBodyReturns) {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  WorkerThreads workers(3, [&](unsigned i) {
    if (i == 2) gate.wait();
  });
  EXPECT_FALSE(workers.waitFinished(std::chrono::milliseconds(5)));
  release.set_value();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(workers.waitFinished(std::chrono::seconds(30)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(workers.waitFinished(std::chrono::milliseconds(0)));
  workers.join();
}

// parallelEach does every item exactly once, whatever the threads and items, and
// raises what an item throws once every thread has stopped.
TEST(WorkerThreads, ParallelEachDoesEveryItemOnce) {
  const struct {
    size_t items;
    unsigned threads;
  } cases[] = {{0, 4}, {1, 4}, {5, 1}, {5, 8}, {1000, 3}, {3, 64}};
  for (const auto& c : cases) {
    std::vector<std::atomic<int>> done(c.items);
    parallelEach(c.items, c.threads, [&](size_t i) { done[i].fetch_add(1); });
    for (size_t i = 0; i < c.items; ++i)
      EXPECT_EQ(done[i].load(), 1) << c.items << " items on " << c.threads << " threads, item " << i;
  }
  std::atomic<int> after{0};
  EXPECT_THROW(parallelEach(100, 4,
                            [&](size_t i) {
                              if (i == 10) throw std::runtime_error("item 10");
                              after.fetch_add(1);
                            }),
               std::runtime_error);
  EXPECT_EQ(after.load(), 99);  // the other items still done, the threads joined
}
