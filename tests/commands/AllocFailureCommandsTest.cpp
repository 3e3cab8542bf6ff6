// Every store allocation of a command's run, undo and redo failing in turn (the store's
// hook fails the first, then the second, ... until a run completes): a failed step
// leaves the sheet and the command lists exactly as they were, a completed one gives
// exactly the sheet an undisturbed step gives. Never half.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "commands/CellAction.h"
#include "commands/DeleteAction.h"
#include "commands/InsertAction.h"
#include "store/memory/Alloc.h"
#include "store/pool/TextKey.h"
#include "tests/support/GridOpsFixture.h"
#include "tests/support/SheetSnapshot.h"

namespace {

using testsupport::GridOpsFixture;

// Each case builds its command against the fixture's store and selection and gives it to the
// manager. For the Run step, calling build is the step under test. For Undo and Redo, build only
// sets up the state that the step starts from.
struct CommandCase {
  const char* name;
  std::function<void(GridOpsFixture&)> build;  // builds the command and hands it to the manager
};

// Every case starts from this sheet. It has five data rows with repeated (b, 2) rows for the
// duplicate cases and a formula at row 2, column 3 whose computed value is seeded as 3.0. It also
// has a C script attribute, so a step that disturbs formula values or attributes is caught too.
void sheetOf(GridOpsFixture& f) {
  buildSheet(
      f.core,
      {{u"k", u"v", u"w"}, {u"b", u"2", u"=A1"}, {u"a", u"x", u"甲"}, {u"b", u"2", u"y"}, {u"c", u"1", u"x"}});
  f.core.mFormulaValues[cellPos(2, 3)] = 3.0;
  f.core.setAttrText(ATTR_C_SCRIPT, u"int main(){}");
}

// The active cell is the range's top-left corner. The cases pair column 0 with row deletes
// (2,0,3,0), row 0 with column deletes (0,2,0,2), and both with the whole sheet (0,0,0,0).
void select(GridOpsFixture& f, int32_t top, int32_t left, int32_t bottom, int32_t right) {
  f.selection = Selection{top, left, Range{top, left, bottom, right}};
}

// Several lambdas use the comma operator, so select runs first and the ops call then reads that
// selection.
const CommandCase kCommands[] = {
    {"fill new texts",
     [](GridOpsFixture& f) {
       select(f, 2, 1, 4, 2);
       auto a = std::make_unique<CCellAction>(&f.core, &f.selection);
       a->fill(u"new1", true);
       f.manager.add(std::move(a));
     }},
    {"paste growing the sheet",
     [](GridOpsFixture& f) {
       select(f, 4, 2, 4, 2);
       std::vector<std::vector<std::u16string>> t{{u"p", u"q", u"r"}, {u"s", u"=B1", u"5"}, {u"甲", u"u"}};
       size_t next = 0;
       auto a = std::make_unique<CCellAction>(&f.core, &f.selection);
       a->paste(t.size(), 3, [&] { return t[next++]; });
       f.manager.add(std::move(a));
     }},
    {"replace", [](GridOpsFixture& f) { f.ops.replaceAll(u"b", u"bee", true, false, false); }},
    {"clear",
     [](GridOpsFixture& f) {
       select(f, 1, 1, 3, 3);
       auto d = std::make_unique<CDeleteAction>(&f.core, &f.selection);
       d->mKind = KIND_CLEAR;
       d->prepare();
       f.manager.add(std::move(d));
     }},
    {"delete cells", [](GridOpsFixture& f) { select(f, 2, 1, 3, 2), f.ops.deleteSelection(); }},
    {"delete rows", [](GridOpsFixture& f) { select(f, 2, 0, 3, 0), f.ops.deleteSelection(); }},
    {"delete columns", [](GridOpsFixture& f) { select(f, 0, 2, 0, 2), f.ops.deleteSelection(); }},
    {"delete the sheet", [](GridOpsFixture& f) { select(f, 0, 0, 0, 0), f.ops.deleteSelection(); }},
    {"insert rows",
     [](GridOpsFixture& f) {
       select(f, 2, 0, 2, 0);
       auto a = std::make_unique<CInsertAction>(&f.core, &f.selection);
       a->mCount = 2;
       f.manager.add(std::move(a));
     }},
    {"insert columns",
     [](GridOpsFixture& f) {
       select(f, 0, 1, 0, 1);
       auto a = std::make_unique<CInsertAction>(&f.core, &f.selection);
       a->mCount = 2;
       f.manager.add(std::move(a));
     }},
    {"resize", [](GridOpsFixture& f) { f.ops.resize(9, 2); }},
    {"sort", [](GridOpsFixture& f) { select(f, 1, 1, 5, 1), f.ops.sort(true, true); }},
    {"filter on", [](GridOpsFixture& f) { select(f, 0, 0, 0, 0), f.ops.toggleFilter(); }},
    {"delete duplicate rows",
     [](GridOpsFixture& f) {
       select(f, 1, 1, 5, 2), f.ops.deleteDuplicates(true, false, true, {1, 2});
     }},
    {"delete duplicate cells",
     [](GridOpsFixture& f) { select(f, 1, 1, 5, 1), f.ops.deleteDuplicates(false, false, true, {1}); }},
    {"hide rows", [](GridOpsFixture& f) { select(f, 2, 0, 3, 0), f.ops.setVisible(false); }},
};

// These are the sizes of the manager's four lists. After a failed step they must equal the sizes
// from before it, so the command was neither recorded nor half-added.
struct Lists {
  size_t undo, redo, changes, owned;
  bool operator==(const Lists&) const = default;
};
Lists listsOf(const iComManag& m) {
  return Lists{m.mUndoList.size(), m.mRedoList.size(), m.mChangeList.size(), m.mCommands.size()};
}

enum class Step { Run, Undo, Redo };

// For each command and step, n is the index of the store allocation made to fail, counting from 1.
// The loop ends at the first n the step never reaches, because the step then completed with fewer
// than n allocations.
TEST(AllocFailureCommands, EachStepIsWholeOrNothing) {
  for (const CommandCase& c : kCommands) {
    for (Step step : {Step::Run, Step::Undo, Step::Redo}) {
      SCOPED_TRACE(std::string(c.name) + (step == Step::Run ? ": run" : step == Step::Undo ? ": undo" : ": redo"));
      // The sheet an undisturbed step gives.
      auto prepare = [&](GridOpsFixture& f) {
        sheetOf(f);
        if (step == Step::Run) return;
        c.build(f);
        if (step == Step::Redo) f.manager.undo();
      };
      auto act = [&](GridOpsFixture& f) {
        if (step == Step::Run) c.build(f);
        else if (step == Step::Undo) f.manager.undo();
        else f.manager.redo();
      };
      // The expected sheet comes from a separate fixture with no failure, so it is exactly what an
      // undisturbed step gives.
      SheetSnapshot expected;
      {
        GridOpsFixture f;
        prepare(f);
        act(f);
        expected = SheetSnapshot::take(f.core);
      }
      std::unique_ptr<GridOpsFixture> f;
      SheetSnapshot before;
      Lists lists{};
      int64_t n = 1;
      for (; n < 100000; ++n) {
        // A fresh fixture for each n makes the allocation count repeatable from the same starting
        // state.
        f = std::make_unique<GridOpsFixture>();
        prepare(*f);
        before = SheetSnapshot::take(f->core);
        lists = listsOf(f->manager);
        allocfail::failNth(n);
        // A bad_alloc, a std::string or a const char* all count as a failed step.
        bool threw = false;
        try {
          act(*f);
        } catch (const std::bad_alloc&) {
          threw = true;
        } catch (const std::string&) {
          threw = true;
        } catch (const char*) {
          threw = true;
        }
        // If the hook is still armed after the step, the nth allocation never happened.
        const bool reached = !allocfail::armed();
        // The hook is disarmed before the checks so the snapshot and diff allocations cannot fail.
        allocfail::failNth(0);
        ASSERT_EQ(f->core.integrityCheck(), "") << "failing allocation " << n;
        // A step that threw must leave the sheet and the lists untouched. A step that returned,
        // even one that met the failure and swallowed it, must give the full expected sheet.
        if (threw) {
          ASSERT_EQ("", diffSnapshots(before, SheetSnapshot::take(f->core))) << "failing allocation " << n;
          ASSERT_TRUE(lists == listsOf(f->manager)) << "failing allocation " << n;
        } else {
          ASSERT_EQ("", diffSnapshots(expected, SheetSnapshot::take(f->core))) << "failing allocation " << n;
        }
        if (!reached) break;
      }
      // Reaching the bound means no n let the step complete.
      EXPECT_LT(n, 100000);
    }
  }
}

}  // namespace
