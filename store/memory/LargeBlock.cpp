#include "store/memory/LargeBlock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/FileIo.h"

namespace largeblock {

namespace {

constexpr size_t ORDINARY_PAGE = 4096;  // the processor's ordinary page

enum class Fixed { No, Small, Large };

// The page kind the environment fixes, if any.
Fixed fixedPages() {
  static const Fixed fixed = std::getenv("MORVEL_SMALL_PAGES")   ? Fixed::Small
                             : std::getenv("MORVEL_LARGE_PAGES") ? Fixed::Large
                                                                 : Fixed::No;
  return fixed;
}

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr size_t TIMED_PART = 8;  // a span of ordinary pages is timed in part: its pages cost alike

// Faults in the first 1 / TIMED_PART of a large page's span of a fresh block on ordinary
// pages (a zero written on each page, as the block holds) and gives what the whole span
// would take at the median page's cost. Each page is timed: a few of them may wait
// behind another thread's fault that holds the address-space lock (a large page being
// compacted and zeroed, tens of milliseconds), and the sum of such a part once made a
// thread find ordinary pages as dear as large pages at their dearest.
int64_t smallTouchNs(void* block) {
  constexpr size_t MAX_TIMED = 512;
  const size_t timed = std::min(GetLargePageMinimum() / TIMED_PART / ORDINARY_PAGE, MAX_TIMED);
  int64_t took[MAX_TIMED];
  auto* bytes = static_cast<volatile char*>(block);
  int64_t before = nowNs();
  for (size_t i = 0; i < timed; ++i) {
    bytes[i * ORDINARY_PAGE] = 0;
    const int64_t after = nowNs();
    took[i] = after - before;
    before = after;
  }
  std::nth_element(took, took + timed / 2, took + timed);
  return took[timed / 2] * int64_t(GetLargePageMinimum() / ORDINARY_PAGE);
}

// smallTouchNs on a quiet process: the least of three tries; taken once per process, by
// the first thread that maps a block on large pages, while any other that does waits.
int64_t smallSpanNs() {
  static const int64_t least = [] {
    int64_t best = INT64_MAX;
    for (int round = 0; round < 3; ++round) {
      void* block =
          VirtualAlloc(nullptr, GetLargePageMinimum() / TIMED_PART, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
      if (block == nullptr) continue;
      best = std::min(best, smallTouchNs(block));
      VirtualFree(block, 0, MEM_RELEASE);
    }
    return best;
  }();
  return least;
}

thread_local PageLearning tLearning;

// Touches the first page of a fresh block on large pages and times it.
int64_t firstTouchNs(void* block) {
  const int64_t start = nowNs();
  *static_cast<volatile char*>(block) = 0;
  return nowNs() - start;
}

}  // namespace

DWORD pageFlags() { return fixedPages() == Fixed::Small ? 0 : MEM_LARGE_PAGES; }

DWORD PageLearning::next(DWORD allowed) {
  if (allowed == 0 || mSmallLeft == 0) return allowed;
  --mSmallLeft;
  return 0;
}

void PageLearning::learn(int64_t tookNs, int64_t smallNs) {
  // tookNs <= smallNs * DEAR_RATIO, divided instead: smallNs may be INT64_MAX (never timed).
  if ((tookNs + DEAR_RATIO - 1) / DEAR_RATIO <= smallNs) {
    mStreak = FIRST_STREAK;
    mDearBefore = false;
  } else if (!mDearBefore && (tookNs + FAR_RATIO - 1) / FAR_RATIO <= smallNs) {
    mDearBefore = true;  // one dear page may be chance (the system tidying its memory)
  } else {
    mDearBefore = true;
    mSmallLeft = mStreak;
    mStreak = std::min(mStreak * 2, LAST_STREAK);
  }
}

void PageLearning::absorb(const PageLearning& other) {
  if (other.mSmallLeft > mSmallLeft || (other.mSmallLeft == mSmallLeft && other.mStreak > mStreak)) *this = other;
}

PageLearning threadLearning() { return tLearning; }
void setThreadLearning(const PageLearning& learned) { tLearning = learned; }

namespace {

void* mapPages(size_t bytes, size_t alignment, DWORD pages) {
  MEM_ADDRESS_REQUIREMENTS needs{nullptr, nullptr, alignment};
  MEM_EXTENDED_PARAMETER parameter{};
  parameter.Type = MemExtendedParameterAddressRequirements;
  parameter.Pointer = &needs;
  return VirtualAlloc2(nullptr, nullptr, bytes, MEM_RESERVE | MEM_COMMIT | pages, PAGE_READWRITE,
                       alignment ? &parameter : nullptr, alignment ? 1 : 0);
}

// The latest learning of any thread that sent its blocks to ordinary pages, and how many
// times one did. Large pages grow dear for every thread at once (the system has run out
// of free ones and compacts memory for each), so the threads of a load tell each other
// as they go instead of each paying for its own dear pages before it learns.
struct Shared {
  std::mutex lock;
  PageLearning learning;
  std::atomic<uint32_t> told{0};
};
Shared& shared() {
  static Shared* s = new Shared;
  return *s;
}
thread_local uint32_t tHeard = 0;  // the shared learning's `told` this thread has taken

// Takes what another thread has told since this one last looked, when it is the warier.
void hear() {
  Shared& s = shared();
  const uint32_t told = s.told.load(std::memory_order_acquire);
  if (told == tHeard) return;
  std::lock_guard<std::mutex> guard(s.lock);
  tLearning.absorb(s.learning);
  tHeard = s.told.load(std::memory_order_relaxed);
}

// Learns from a large page's first touch, and tells the other threads when it sends the
// next blocks to ordinary pages.
void learnLarge(int64_t tookNs) {
  tLearning.learn(tookNs, tLearning.smallNs(smallSpanNs()));
  if (tLearning.wantsLarge()) return;
  Shared& s = shared();
  std::lock_guard<std::mutex> guard(s.lock);
  s.learning = tLearning;
  tHeard = s.told.fetch_add(1, std::memory_order_release) + 1;
}

// Learns from one large page mapped, touched and given back on its own: what a block
// of many large pages is mapped with is then settled before it is mapped.
void probeLargePage() {
  void* probe = mapPages(GetLargePageMinimum(), 0, MEM_LARGE_PAGES);
  if (probe == nullptr) return;
  learnLarge(firstTouchNs(probe));
  VirtualFree(probe, 0, MEM_RELEASE);
}

}  // namespace

void* mapFresh(size_t bytes, size_t alignment) {
  if (fixedPages() != Fixed::No) return mapPages(bytes, alignment, pageFlags());
  if (pageFlags() != 0) hear();
  const bool probed = pageFlags() != 0 && tLearning.wantsLarge() &&
                      (bytes >= PROBED_BYTES || (tLearning.wary() && bytes > GetLargePageMinimum()));
  if (probed) probeLargePage();
  const DWORD pages = tLearning.next(pageFlags());
  void* block = mapPages(bytes, alignment, pages);
  if (block == nullptr || pageFlags() == 0) return block;
  if (pages != 0) {
    if (!probed) learnLarge(firstTouchNs(block));
  } else if (bytes >= GetLargePageMinimum()) {
    tLearning.timedSmall(smallTouchNs(block));
  }
  return block;
}

// Under AddressSanitizer every block comes from the C library, which it watches: a read
// past a block is then still seen.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kMappedMin = SIZE_MAX;
#else
constexpr size_t kMappedMin = MAPPED_MIN;
#endif

bool mapped(size_t bytes) { return bytes >= kMappedMin; }

void* allocate(size_t bytes) {
  if (bytes < kMappedMin) {
    const size_t rounded = (bytes + 63) / 64 * 64 + (bytes == 0 ? 64 : 0);
    void* p = std::aligned_alloc(64, rounded);
    if (p) std::memset(p, 0, rounded);
    return p;
  }
  return mapFresh(bytes, 0);
}

void release(void* p, size_t bytes) {
  if (p == nullptr) return;
  if (bytes < kMappedMin) std::free(p);
  else VirtualFree(p, 0, MEM_RELEASE);
}

void touchForWrite(void* p, size_t bytes) {
  if (!mapped(bytes)) return;  // from the C library, which has written it (memset)
  auto* page = static_cast<volatile char*>(p);
  for (size_t at = 0; at < bytes; at += ORDINARY_PAGE) page[at] = 0;
}

}  // namespace largeblock
