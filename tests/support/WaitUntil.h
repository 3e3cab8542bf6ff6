// Waiting in a test for what another thread or process brings about: the condition is
// checked every millisecond (after `between`, which may pump the thread's messages)
// until it holds or the time limit passes, so that a test takes only as long as the
// machine needs and fails, instead of hanging, when the condition never comes.
#pragma once
#include <chrono>
#include <thread>

namespace testsupport {

// Whether `done()` held before `limit` passed; `between()` runs before each check.
template <class Done, class Between>
bool waitUntil(Done&& done, std::chrono::milliseconds limit, Between&& between) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    between();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

template <class Done>
bool waitUntil(Done&& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  return waitUntil(done, limit, [] {});
}

}  // namespace testsupport
