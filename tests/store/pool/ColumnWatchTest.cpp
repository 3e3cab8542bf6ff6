// When a column's texts skip a worker's table of texts: after two windows in a row of
// texts nearly all new, or one of half new texts once the table has spilled; a window
// in which the table begins to know the column's texts keeps the column in it.
#include <gtest/gtest.h>

#include <vector>

#include "store/pool/ColumnWatch.h"

namespace {

struct Window {
  uint32_t missed;
  bool spilled;
};

TEST(ColumnWatch, PassesAColumnOnlyWhenTheTableCannotKeepItsTexts) {
  constexpr uint32_t W = ColumnWatch::WINDOW;
  struct Case {
    const char* what;
    std::vector<Window> windows;
    bool passes;
  };
  const Case cases[] = {
      {"one window all new (the table just begun)", {{W, false}}, false},
      {"two windows all new (a code)", {{W, false}, {W, false}}, true},
      {"all new, then the table learning", {{W, false}, {W * 7 / 8, false}}, false},
      {"half new in a table that has not spilled", {{W / 2, false}, {W / 2, false}}, false},
      {"half new once the table has spilled", {{W / 2, true}}, true},
      {"a third new once the table has spilled", {{W / 3, true}, {W / 3, true}}, false},
  };
  for (const Case& c : cases) {
    ColumnWatch watch;
    for (const Window& w : c.windows)
      for (uint32_t i = 0; i < W; ++i) watch.count(i < w.missed, w.spilled);
    EXPECT_EQ(watch.passLeft != 0, c.passes) << c.what;
  }
}

}  // namespace
