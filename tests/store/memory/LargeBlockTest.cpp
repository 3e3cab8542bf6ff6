// Fresh blocks: the page kind a thread maps them with follows what large pages have
// cost it, and every block is zero-filled on its boundary whichever kind it got.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/FileIo.h"
#include "store/memory/LargeBlock.h"
#include "store/memory/Parallel.h"

namespace {

using largeblock::PageLearning;

constexpr int64_t SMALL_NS = 1'000'000;                          // what ordinary pages cost
constexpr int64_t CHEAP = SMALL_NS / 4, DEAR = SMALL_NS * 5;     // a large page's first touch
constexpr int64_t BORDER = SMALL_NS * PageLearning::DEAR_RATIO;  // the dearest still cheap
constexpr int64_t FAR = SMALL_NS * PageLearning::FAR_RATIO;      // the dearest that may be chance

// Blocks mapped on ordinary pages before the next large one.
uint32_t smallRun(PageLearning& learning) {
  uint32_t run = 0;
  while (learning.next(MEM_LARGE_PAGES) == 0) ++run;
  return run;
}

TEST(PageLearning, DearLargePagesSendBlocksToOrdinaryPagesInDoublingStreaks) {
  PageLearning learning;
  EXPECT_EQ(smallRun(learning), 0u);  // large pages until two in a row are found dear
  EXPECT_FALSE(learning.wary());
  struct Step {
    int64_t took;  // the first touch of the large block just mapped
    uint32_t run;  // ordinary blocks before the next large one
    bool wary;     // that one is probed alone first
  } steps[] = {{CHEAP, 0, false},      {DEAR, 0, true},     {DEAR, 16, true},   {DEAR, 32, true},
               {DEAR, 64, true},       {CHEAP, 0, false},   {DEAR, 0, true},    {CHEAP, 0, false},
               {DEAR, 0, true},        {DEAR, 16, true},    {BORDER, 0, false}, {BORDER + 1, 0, true},
               {BORDER + 1, 16, true}, {CHEAP, 0, false},   {FAR, 0, true},     {CHEAP, 0, false},
               {FAR + 1, 16, true},    {FAR + 1, 32, true}, {CHEAP, 0, false},  {FAR + 1, 16, true}};
  for (const Step& s : steps) {
    learning.learn(s.took, SMALL_NS);
    EXPECT_EQ(smallRun(learning), s.run) << "after a touch of " << s.took << " ns";
    EXPECT_EQ(learning.wary(), s.wary) << "after a touch of " << s.took << " ns";
  }
  for (int i = 0; i < 3; ++i) {  // ordinary pages that could not be timed: never dearer
    learning.learn(DEAR, INT64_MAX);
    EXPECT_EQ(smallRun(learning), 0u);
  }
  for (int i = 0; i < 20; ++i) learning.learn(DEAR, SMALL_NS), smallRun(learning);
  learning.learn(DEAR, SMALL_NS);
  EXPECT_EQ(smallRun(learning), PageLearning::LAST_STREAK);
}

TEST(PageLearning, OrdinaryPagesAskedForStayOrdinary) {
  PageLearning learning;
  for (int64_t took : {CHEAP, DEAR}) {
    learning.learn(took, SMALL_NS);
    EXPECT_EQ(learning.next(0), 0u);
  }
}

TEST(PageLearning, AbsorbingKeepsTheWarierOfTwo) {
  auto learned = [](std::vector<int64_t> touches) {
    PageLearning l;
    for (int64_t took : touches) l.learn(took, SMALL_NS);
    return l;
  };
  struct Case {
    std::vector<int64_t> mine, theirs;
    uint32_t run;  // ordinary blocks before the next large one, after absorbing
  } cases[] = {
      {{}, {DEAR, DEAR}, 16},                  // they found large pages dear
      {{DEAR, DEAR}, {}, 16},                  // I did; they know nothing
      {{DEAR, DEAR}, {DEAR, DEAR, DEAR}, 32},  // their streak is the longer
      {{DEAR, DEAR, DEAR}, {DEAR, DEAR}, 32},  //
      {{DEAR, DEAR}, {CHEAP}, 16},             // a cheap page elsewhere does not end my streak
  };
  for (const Case& c : cases) {
    PageLearning mine = learned(c.mine);
    mine.absorb(learned(c.theirs));
    EXPECT_EQ(smallRun(mine), c.run);
  }
}

// Workers start with what the thread that starts them has learned, and that thread
// takes back what they found once they are joined.
TEST(PageLearning, WorkersStartWithTheirStartersLearningAndHandTheirsBack) {
  PageLearning dear;
  dear.learn(DEAR, SMALL_NS);
  dear.learn(DEAR, SMALL_NS);
  largeblock::setThreadLearning(dear);
  std::vector<int> startedWary(4, 0);
  parallelChunks(4, 4,
                 [&](unsigned p, size_t, size_t) { startedWary[p] = !largeblock::threadLearning().wantsLarge(); });
  EXPECT_EQ(startedWary, std::vector<int>(4, 1));

  largeblock::setThreadLearning(PageLearning{});
  parallelChunks(4, 4, [&](unsigned p, size_t, size_t) {
    if (p == 3) largeblock::setThreadLearning(dear);  // one worker meets a dear large page
  });
  PageLearning after = largeblock::threadLearning();
  EXPECT_EQ(smallRun(after), 16u);
  largeblock::setThreadLearning(PageLearning{});
}

TEST(LargeBlock, FreshBlocksAreZeroOnTheirBoundaryOnEveryKindOfPage) {
  // More slabs than a streak, so that a machine where large pages are dear maps both
  // kinds here; and blocks large enough to be settled by a probe first.
  struct Case {
    size_t bytes, alignment;
    int count;
  } cases[] = {{size_t(4) << 20, size_t(4) << 20, 40}, {largeblock::PROBED_BYTES, 0, 2}};
  for (const Case& c : cases) {
    std::vector<void*> blocks;
    for (int i = 0; i < c.count; ++i) {
      auto* p = static_cast<unsigned char*>(largeblock::mapFresh(c.bytes, c.alignment));
      ASSERT_NE(p, nullptr);
      if (c.alignment) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
      }
      for (size_t at = 0; at < c.bytes; at += 4096) ASSERT_EQ(p[at] | p[at + 4095], 0) << c.bytes << " #" << i;
      p[c.bytes - 1] = 1;
      blocks.push_back(p);
    }
    for (void* p : blocks) EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
  }
}

}  // namespace
