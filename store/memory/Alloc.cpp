/*
 * Keeps the hook's countdown and kind mask in two atomics: failNth arms them, each matching inject
 * counts down by one, and Suspended zeroes the countdown, restoring it and the mask when it is
 * destroyed.
 */
#include "store/memory/Alloc.h"

#include <atomic>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace allocfail {
namespace {

std::atomic<int64_t> gFailCountdown{0};  // > 0: allocations left until the failing one
std::atomic<unsigned> gKinds{ALL};       // the kinds counted

}  // namespace

void failNth(int64_t n, unsigned kinds) {
  gKinds.store(kinds, std::memory_order_relaxed);
  gFailCountdown.store(n > 0 ? n : 0, std::memory_order_relaxed);
}

Suspended::Suspended()
    : mLeft(gFailCountdown.exchange(0, std::memory_order_relaxed)), mKinds(gKinds.load(std::memory_order_relaxed)) {
}

Suspended::~Suspended() { failNth(mLeft, mKinds); }

bool armed() { return gFailCountdown.load(std::memory_order_relaxed) > 0; }

bool inject(Kind kind) {
  int64_t left = gFailCountdown.load(std::memory_order_relaxed);
  if (left <= 0 || (gKinds.load(std::memory_order_relaxed) & kind) == 0) return false;
  while (left > 0) {
    // Retries when another thread counted in between; only the call that takes the count from 1 to
    // 0 fails, so n = 3 fails the third.
    if (gFailCountdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return left == 1;
  }
  return false;
}

}  // namespace allocfail
