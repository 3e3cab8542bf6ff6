// The compiled-script cache against fresh compiles: number literals whose exponents look
// like cells (1E1, 2.5e2), beside real cells of the same name in either letter case, in
// formulas and in script cells that write; a run with the cache gives what a run without
// it gives, cell by cell.
#include <random>
#include <string>
#include <vector>

#include "tests/script/ScriptFixture.h"
#include "tests/support/SheetSnapshot.h"

namespace {

using scripttest::FakeDocument;

std::u16string num(int64_t n) { return utf8ToWide(std::to_string(n)); }

// Columns D and E hold 10..40 and 1..4 in rows 1..4; each case puts one text per row into column F (a
// formula or a script cell, as filling it down would) and expects column E and F's
// formula values after F5 with the cache on.
TEST(RunCacheAgreement, ExponentsAreNoCells) {
  struct Case {
    const char* name;
    uint8_t kind;  // CELL_FORMULA, or the script kind
    std::u16string (*text)(int64_t row);
    std::vector<double> e;       // column E after the run
    std::vector<double> values;  // formula values of column F (formulas only)
  } cases[] = {
      {"formula times an exponent",
       CELL_FORMULA,
       [](int64_t r) { return u"=E" + num(r) + u"*1E1"; },
       {1, 2, 3, 4},
       {10, 20, 30, 40}},
      {"lower-case cell, upper-case exponent",
       CELL_FORMULA,
       [](int64_t r) { return u"=e" + num(r) + u"*1E1"; },
       {1, 2, 3, 4},
       {10, 20, 30, 40}},
      {"exponents with sign and fraction",
       CELL_FORMULA,
       [](int64_t r) { return u"=E" + num(r) + u" + 2.5e1 + 1e+1 - 3E-1"; },
       {1, 2, 3, 4},
       {35.7, 36.7, 37.7, 38.7}},
      {"exponent before the colon of a choice",
       CELL_FORMULA,
       [](int64_t r) { return u"=E" + num(r) + u" > 2 ? 1E1:E" + num(r); },
       {1, 2, 3, 4},
       {1, 2, 10, 10}},
      {"a number times a fixed cell beside the moving one",
       CELL_FORMULA,
       [](int64_t r) { return u"=2D1 + d" + num(r); },
       {1, 2, 3, 4},
       {30, 40, 50, 60}},
      {"writes below one another",
       CELL_EXPRTK,
       [](int64_t r) { return u"E" + num(r) + u" := 1E1 * 2"; },
       {20, 20, 20, 20},
       {}},
      {"writes of the cell's own value",
       CELL_EXPRTK,
       [](int64_t r) { return u"e" + num(r) + u" := E" + num(r) + u" * 1e1"; },
       {10, 20, 30, 40},
       {}},
  };
  for (const Case& c : cases) {
    FakeDocument d;
    d.core.resize(5, 7);
    for (int64_t r = 1; r <= 4; ++r) {
      d.core.setInt64(int32_t(r), 4, 10 * r);
      d.core.setInt64(int32_t(r), 5, r);
      if (c.kind == CELL_FORMULA) d.core.setText(int32_t(r), 6, c.text(r));
      else d.setScript(int32_t(r), 6, c.kind, c.text(r));
    }
    runAllScripts(d);
    for (int32_t r = 1; r <= 4; ++r) {
      EXPECT_EQ(d.core.getDouble(r, 5), c.e[size_t(r - 1)]) << c.name << " E" << r;
      if (!c.values.empty()) {
        EXPECT_DOUBLE_EQ(d.core.formulaValue(r, 6), c.values[size_t(r - 1)]) << c.name << " F" << r;
      }
    }
    EXPECT_EQ(d.outputText(), "") << c.name;
  }
}

// Random sheets of numbers and texts under columns of formulas and writing script cells,
// each column one text shape filled down (references moving with the row, literals as
// written), run twice with and twice without the cache.
class RandomSheet {
 public:
  explicit RandomSheet(uint32_t seed) : mRandom(seed) {
    mRows = pick(3, 6);
    for (int32_t r = 1; r <= mRows; ++r)
      for (int32_t c = 1; c <= kDataCols; ++c) mData.push_back(pick(0, 5) == 0 ? u"x" + num(r) : num(pick(-3, 9)));
    for (int32_t c = kDataCols + 1; c <= kDataCols + kScriptCols; ++c) {
      Column column;
      column.formula = pick(0, 1) == 0;
      column.target = {pick(0, kDataCols - 1), pick(-1, 1), pick(0, 1) == 1};
      const int32_t parts = pick(1, 4);
      for (int32_t i = 0; i < parts; ++i) column.parts.push_back(part());
      mColumns.push_back(column);
    }
  }

  void build(FakeDocument& d) const {
    d.core.resize(mRows + 1, kDataCols + kScriptCols + 1);
    size_t i = 0;
    for (int32_t r = 1; r <= mRows; ++r)
      for (int32_t c = 1; c <= kDataCols; ++c) d.core.setTextTyped(r, c, mData[i++].c_str());
    for (size_t k = 0; k < mColumns.size(); ++k)
      for (int32_t r = 1; r <= mRows; ++r) {
        const int32_t col = kDataCols + 1 + int32_t(k);
        if (mColumns[k].formula) d.core.setText(r, col, u"=" + expression(mColumns[k], r));
        else d.setScript(r, col, CELL_EXPRTK, ref(mColumns[k].target, r) + u" := " + expression(mColumns[k], r));
      }
  }

  std::u16string describe() const {
    FakeDocument d;
    build(d);
    std::u16string out;
    for (int32_t r = 1; r <= mRows; ++r)
      for (int32_t c = kDataCols + 1; c <= kDataCols + kScriptCols; ++c) out += d.core.getText(r, c) + u"\n";
    return out;
  }

 private:
  static constexpr int32_t kDataCols = 5;  // A..E: E is the column that exponents name
  static constexpr int32_t kScriptCols = 3;

  // A cell at a column and a row distance from the running row, in either letter case.
  struct Ref {
    int32_t col;  // 0 = A
    int32_t rowOffset;
    bool lower;
  };
  // One operand: a moving cell (its text too, read as a number), or a text kept as it is
  // in every row (a number with an exponent, a string, a number times a fixed cell).
  struct Part {
    enum { CELL, CELL_TEXT, LITERAL } kind;
    Ref ref;
    std::u16string literal;
  };
  struct Column {
    bool formula;
    Ref target;  // what a script cell assigns
    std::vector<Part> parts;
  };

  int32_t pick(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(mRandom); }

  Part part() {
    static const char16_t* const kLiterals[] = {u"1E1", u"1e1", u"1E2", u"2e1", u"2.5e2", u"1e+1", u"3E-1", u".5E1",
                                                u"7e0", u"2E1", u"3e2", u"to_number('1E1')", u"to_number('e2')",
                                                u"('E1' == 'e1' ? 1 : 2)", u"(A2 > 0 ? 1E1:E2)",
                                                // a number times a cell that stays the same in every row
                                                u"2A1", u"3a2", u"2B2", u"1E1B1", u"4b1", u"2C1"};
    const int32_t kind = pick(0, 4);
    Ref r{pick(0, kDataCols - 1), pick(-1, 1), pick(0, 1) == 1};
    if (kind == 0) r.col = kDataCols - 1;  // column E, as often as the exponents name it
    if (kind <= 1) return {Part::CELL, r, {}};
    if (kind == 2) return {Part::CELL_TEXT, r, {}};
    return {Part::LITERAL, r, kLiterals[pick(0, int32_t(std::size(kLiterals)) - 1)]};
  }

  static std::u16string ref(const Ref& r, int32_t row) {
    const char16_t letter = char16_t((r.lower ? u'a' : u'A') + r.col);
    return std::u16string(1, letter) + num(row + r.rowOffset);
  }

  static std::u16string expression(const Column& column, int32_t row) {
    static const char16_t* const kOps[] = {u" + ", u" * ", u" - "};
    std::u16string out;
    for (size_t i = 0; i < column.parts.size(); ++i) {
      const Part& p = column.parts[i];
      if (i > 0) out += kOps[i % 3];
      if (p.kind == Part::CELL) out += ref(p.ref, row);
      else if (p.kind == Part::CELL_TEXT) out += u"to_number(" + ref(p.ref, row) + u"_)";
      else out += p.literal;
    }
    return out;
  }

  std::mt19937 mRandom;
  int32_t mRows = 0;
  std::vector<std::u16string> mData;
  std::vector<Column> mColumns;
};

TEST(RunCacheAgreement, RandomSheetsRunAsFreshCompiles) {
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    const RandomSheet sheet(seed);
    FakeDocument cached, fresh;
    sheet.build(cached);
    sheet.build(fresh);
    fresh.mExprtkHost.mCacheEnabled = false;
    for (int round = 0; round < 2; ++round) {
      runAllScripts(cached);
      runAllScripts(fresh);
      const std::string diff = diffSnapshots(SheetSnapshot::take(fresh.core), SheetSnapshot::take(cached.core));
      ASSERT_EQ(diff, "") << "seed " << seed << " round " << round << "\n" << wideToUtf8(sheet.describe());
      ASSERT_EQ(cached.outputText(), fresh.outputText()) << "seed " << seed;
      ASSERT_EQ(cached.manager.modified(), fresh.manager.modified()) << "seed " << seed;
    }
  }
}

}  // namespace
