// Writing saved cells back many at a time: the sheet and the pool come out as writing
// the cells one at a time makes them, and whatever it does not write goes back.
#include "commands/CellRestore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/memory/Alloc.h"
#include "store/pool/TextKey.h"
#include "store/sheet/TextPromise.h"
#include "tests/support/SheetSnapshot.h"

namespace {

// A text as the pool and the saved texts hold it: its UTF-16 units and a NUL.
std::string unitsOf(std::u16string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2) + std::string(2, '\0');
}

CellRecord textCell(int32_t row, int32_t col, uint64_t key, uint8_t kind = CELL_TEXT) {
  return CellRecord{row, col, Cell{kind, CELL_FLAG_KEEP, key}};
}
CellRecord textCell(int32_t row, int32_t col, std::u16string_view text) {
  return textCell(row, col, textKey(text));
}
CellRecord numberCell(int32_t row, int32_t col, int64_t n, uint8_t flag = CELL_FLAG_KEEP) {
  return CellRecord{row, col, Cell{CELL_INT64, flag, static_cast<uint64_t>(n)}};
}

// The key under which the fixture's pool holds "other" although it is "clash"'s own.
const uint64_t kClashKey = textKey(u"clash");

// Three rows of texts, numbers and a formula with its value; cell (3, 2) holds "other"
// under the key of "clash", so that "clash" itself must go under a later key.
void sheetOf(CDataCore& core) {
  buildSheet(core, {{u"a", u"b", u"=A1"}, {u"b", u"7", u"c"}, {u"甲", u"", u"a"}});
  core.mFormulaValues[cellPos(1, 3)] = 2.5;
  *core.cellAt(3, 2) = Cell{CELL_TEXT, 0, core.internBytes(kClashKey, unitsOf(u"other"))};
}

// The saved texts of the records below; "kept empty" is kept without its text.
TextMap savedTexts() {
  TextMap texts;
  for (const char16_t* t : {u"a", u"b", u"new", u"甲", u"=B2", u"clash"}) texts.emplace(textKey(t), unitsOf(t));
  texts.emplace(textKey(u"kept empty"), "");
  return texts;
}

// What the batch stands for: a promise of the texts, then each cell alone.
void restoreOneAtATime(CDataCore& core, const std::vector<CellRecord>& records, bool backwards,
                       const TextMap& texts) {
  const TextPromise promise(core, texts);
  for (size_t k = 0; k < records.size(); ++k) {
    const CellRecord& r = records[backwards ? records.size() - 1 - k : k];
    core.restoreCell(r.row, r.col, r.cell, texts);
  }
}

struct RecordsCase {
  const char* name;
  std::vector<CellRecord> records;
};

const RecordsCase kCases[] = {
    {"a new text in three cells, one of them given twice",
     {textCell(1, 1, u"new"), textCell(2, 1, u"new"), textCell(1, 1, u"b"), textCell(3, 3, u"new")}},
    {"texts the sheet holds, a number over a text, a formula over the formula",
     {textCell(2, 3, u"甲"), numberCell(1, 2, 42, 1), textCell(1, 3, textKey(u"=B2"), CELL_FORMULA),
      textCell(3, 1, u"a")}},
    {"a key the texts lack, a key kept without its text",
     {textCell(1, 1, textKey(u"not kept"), CELL_FORMULA), textCell(2, 2, u"kept empty")}},
    {"a key the pool holds for another text", {textCell(1, 2, u"clash"), textCell(2, 2, u"clash")}},
    {"positions outside the sheet", {textCell(9, 1, u"new"), textCell(1, 9, u"a"), textCell(2, 1, u"a")}},
};

TEST(CellRestore, WritesWhatWritingOneCellAtATimeWrites) {
  const TextMap texts = savedTexts();
  for (const RecordsCase& c : kCases) {
    for (const bool backwards : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (backwards ? ", backwards" : ""));
      CDataCore one, many;
      sheetOf(one);
      sheetOf(many);
      restoreOneAtATime(one, c.records, backwards, texts);
      restoreCells(many, c.records.data(), c.records.size(), backwards, texts);
      EXPECT_SAME_SHEET(SheetSnapshot::take(one), SheetSnapshot::take(many));
      EXPECT_EQ(many.integrityCheck(), "");
    }
  }
  CDataCore core;
  sheetOf(core);
  const std::vector<CellRecord> clash{textCell(1, 1, u"clash")};
  restoreCells(core, clash.data(), clash.size(), false, texts);
  EXPECT_NE(core.cellAt(1, 1)->value, kClashKey);
  EXPECT_EQ(core.getText(1, 1), u"clash");
  EXPECT_EQ(core.getText(3, 2), u"other");
}

TEST(CellRestore, WhatIsNotWrittenGoesBack) {
  const TextMap texts = savedTexts();
  const std::vector<CellRecord> records{textCell(1, 1, u"new"), textCell(3, 3, u"new"), textCell(3, 1, u"b")};
  {
    SCOPED_TRACE("never written");
    CDataCore core;
    sheetOf(core);
    const SheetSnapshot before = SheetSnapshot::take(core);
    { const CellRestore restore(core, records.data(), records.size(), false, texts); }
    EXPECT_SAME_SHEET(before, SheetSnapshot::take(core));
  }
  {
    SCOPED_TRACE("the sheet shrunk between taking and writing");
    CDataCore core;
    sheetOf(core);
    CellRestore restore(core, records.data(), records.size(), false, texts);
    core.resize(3, 3);  // rows 0..2, columns 0..2: only (1, 1) stays inside
    restore.write();
    EXPECT_EQ(core.getText(1, 1), u"new");
    EXPECT_EQ(core.integrityCheck(), "");
    StringPool::Entry e;
    ASSERT_TRUE(core.mPool.lookup(textKey(u"new"), e));
    EXPECT_EQ(e.count, 1u);
  }
}

// Enough new texts that taking their references grows the pool's storage more than once.
TEST(CellRestore, AFailureTakingTheReferencesLeavesThePoolAsItWas) {
  TextMap texts;
  std::vector<CellRecord> records;
  for (int i = 0; i < 3000; ++i) {
    std::u16string t = u"text ";
    for (char d : std::to_string(i)) t += char16_t(d);
    texts.emplace(textKey(t), unitsOf(t));
    records.push_back(textCell(1 + i % 3, 1 + (i / 3) % 3, t));
  }
  CDataCore expected;
  sheetOf(expected);
  restoreOneAtATime(expected, records, false, texts);
  int64_t n = 1;
  for (; n < 10000; ++n) {
    CDataCore core;
    sheetOf(core);
    const SheetSnapshot before = SheetSnapshot::take(core);
    allocfail::failNth(n, allocfail::POOL);
    bool threw = false;
    try {
      restoreCells(core, records.data(), records.size(), false, texts);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool reached = !allocfail::armed();
    allocfail::failNth(0);
    ASSERT_EQ(core.integrityCheck(), "") << "failing allocation " << n;
    if (threw) {
      ASSERT_EQ("", diffSnapshots(before, SheetSnapshot::take(core))) << "failing allocation " << n;
    }
    if (!reached) {
      EXPECT_SAME_SHEET(SheetSnapshot::take(expected), SheetSnapshot::take(core));
      break;
    }
  }
  EXPECT_GT(n, 2) << "taking the references allocated";
  EXPECT_LT(n, 10000);
}

}  // namespace
