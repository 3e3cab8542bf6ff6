#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <random>
#include <set>
#include <vector>

#include "commands/ComManag.h"

namespace {

// A command that logs what happens to it; serialize gives its name and state.
struct Log {
  std::vector<std::string> events;
  int deleted = 0;
};

class FakeCommand : public iCommand {
 public:
  FakeCommand(Log& log, std::string name, bool empty = false, CDataCore* sheet = nullptr)
      : iCommand(sheet, nullptr, KIND_CELL), mLog(log), mName(std::move(name)), mEmpty(empty) {}
  ~FakeCommand() override {
    ++mLog.deleted;
    mLog.events.push_back("delete " + mName);
  }
  bool isEmpty() const override { return mEmpty; }
  void redo() override { mLog.events.push_back("redo " + mName); }
  void undo() override { mLog.events.push_back("undo " + mName); }
  std::string serialize() const override { return mName + (mState == COMMAND_UNDONE ? "-" : "+"); }

 private:
  Log& mLog;
  std::string mName;
  bool mEmpty;
};

// A manager whose callbacks record the modified values and the saved signals.
struct Manager : ::testing::Test {
  Manager() {
    m.mOnModified = [this](iComManag*, intptr_t v) { modified.push_back(int(v)); };
    m.mOnSaved = [this](iComManag*, intptr_t) { ++saved; };
  }
  std::unique_ptr<FakeCommand> make(const std::string& name, bool empty = false) {
    return std::make_unique<FakeCommand>(log, name, empty);
  }
  Log log;
  iComManag m;
  std::vector<int> modified;
  int saved = 0;
};

TEST_F(Manager, AddRunsTheCommandOnceAndReportsModified) {
  int notified = 0;
  m.mNotify = [&](void*, void*) { ++notified; };
  auto owned = make("a");
  FakeCommand* c = owned.get();
  m.add(std::move(owned));
  EXPECT_EQ(log.events, (std::vector<std::string>{"redo a"}));
  EXPECT_EQ(modified, (std::vector<int>{1}));
  ASSERT_TRUE(c->mNotify);
  c->mNotify(nullptr, nullptr);
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(m.modified());
}

TEST_F(Manager, EmptyCommandIsDeletedAndChangesNothing) {
  m.add(make("a"));
  m.undo();
  modified.clear();
  m.add(make("empty", true));
  EXPECT_EQ(log.deleted, 1);
  EXPECT_EQ(m.mRedoList.size(), 1u) << "the redo list survives";
  EXPECT_TRUE(modified.empty());
  EXPECT_EQ(m.mCommands.size(), 1u);
}

// A command whose emptiness test or first run throws, as one may for want of memory.
class ThrowingCommand : public FakeCommand {
 public:
  enum class At { IsEmpty, Run };
  ThrowingCommand(Log& log, At at, CDataCore* sheet) : FakeCommand(log, "thrower", false, sheet), mAt(at) {}
  bool isEmpty() const override {
    if (mAt == At::IsEmpty) throw std::bad_alloc();
    return false;
  }
  void redo() override {
    if (mAt == At::Run) throw std::bad_alloc();
    FakeCommand::redo();
  }

 private:
  At mAt;
};

// Whatever throws while add takes a command, the command is deleted once and the lists
// stay as they were.
TEST_F(Manager, ACommandAddCannotTakeIsDeleted) {
  struct Case {
    const char* name;
    bool gateThrows;
    ThrowingCommand::At at;
  } cases[] = {
      {"the change gate throws", true, ThrowingCommand::At::Run},
      {"the emptiness test throws", false, ThrowingCommand::At::IsEmpty},
      {"the first run throws", false, ThrowingCommand::At::Run},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    iComManag manager;
    manager.add(make("a"));
    manager.undo();
    CDataCore sheet;
    if (c.gateThrows) sheet.mBeforeChange = [] { throw std::bad_alloc(); };
    log.deleted = 0;
    EXPECT_THROW(manager.add(std::make_unique<ThrowingCommand>(log, c.at, &sheet)), std::bad_alloc);
    EXPECT_EQ(log.deleted, 1);
    EXPECT_EQ(manager.mCommands.size(), 1u);
    EXPECT_EQ(manager.mRedoList.size(), 1u) << "the redo list survives";
    EXPECT_TRUE(manager.mUndoList.empty());
  }
}

// The manager passes the change gate of the command's sheet before every run of a
// command, as the sheet's own operations do (the document stops its readers of the
// sheet there); an empty command and a disabled manager pass it too, before the
// command is dropped, and nothing passes it when there is nothing to undo or redo.
TEST_F(Manager, EveryRunPassesTheSheetsChangeGateFirst) {
  CDataCore sheet;
  sheet.mBeforeChange = [&] { log.events.push_back("gate"); };
  m.add(std::make_unique<FakeCommand>(log, "a", false, &sheet));
  m.undo();
  m.redo();
  m.undo();
  m.undo();
  m.redo();
  m.redo();
  m.add(std::make_unique<FakeCommand>(log, "empty", true, &sheet));
  m.mEnabled = 0;
  m.add(std::make_unique<FakeCommand>(log, "disabled", false, &sheet));
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"gate", "redo a", "gate", "undo a", "gate", "redo a", "gate", "undo a",
                                      "gate", "redo a", "gate", "delete empty", "gate", "delete disabled"}));
}

TEST_F(Manager, DisabledManagerDeletesEveryCommand) {
  m.mEnabled = 0;
  m.add(make("a"));
  EXPECT_EQ(log.deleted, 1);
  EXPECT_TRUE(m.mUndoList.empty());
  EXPECT_TRUE(modified.empty());
}

TEST_F(Manager, UndoingEveryUnsavedEditMakesTheDocumentUnmodified) {
  m.add(make("a"));
  m.add(make("b"));
  m.undo();
  m.undo();
  EXPECT_EQ(modified, (std::vector<int>{1, 1, 1, 0}));
  m.redo();
  EXPECT_EQ(modified.back(), 1);
  EXPECT_EQ(log.events, (std::vector<std::string>{"redo a", "redo b", "undo b", "undo a", "redo a"}));
}

TEST_F(Manager, UndoPastTheSavePointIsAChangeAndRedoReturnsToSaved) {
  m.add(make("a"));
  m.add(make("b"));
  EXPECT_EQ(m.collect(), "a+b+");
  EXPECT_EQ(saved, 1);
  EXPECT_FALSE(m.modified());
  m.undo();
  EXPECT_EQ(modified.back(), 1);
  m.redo();
  EXPECT_EQ(modified.back(), 0);
  EXPECT_EQ(log.deleted, 0) << "saved commands stay in the undo list";
}

TEST_F(Manager, SaveWithoutChangesWritesNothingAndSignalsNothing) {
  EXPECT_EQ(m.collect(), "");
  m.add(make("a"));
  m.collect();
  EXPECT_EQ(m.collect(), "");
  EXPECT_EQ(saved, 1);
}

TEST_F(Manager, UndoneSavedCommandLeavingTheRedoListIsKeptUntilTheNextSave) {
  m.add(make("a"));
  m.collect();
  m.undo();          // a: undone, now a change
  m.add(make("b"));  // a leaves the redo list but stays a change
  EXPECT_EQ(log.deleted, 0);
  EXPECT_TRUE(m.modified());
  EXPECT_EQ(m.collect(), "a-b+");
  EXPECT_EQ(log.deleted, 1) << "a belongs to no list after the save";
  EXPECT_EQ(m.mCommands.size(), 1u);
}

TEST_F(Manager, NewCommandDeletesTheUnsavedRedoList) {
  m.add(make("a"));
  m.add(make("b"));
  m.undo();
  m.add(make("c"));
  EXPECT_EQ(log.deleted, 1);
  EXPECT_EQ(m.mChangeList.size(), 2u);
  m.undo();
  m.undo();
  EXPECT_FALSE(m.modified());
}

TEST_F(Manager, UndoAndRedoOnEmptyListsDoNothing) {
  m.undo();
  m.redo();
  EXPECT_TRUE(modified.empty());
  EXPECT_TRUE(log.events.empty());
}

// New or open in the same tab: every command deleted once, and the tab told that the
// document is saved, whatever it showed before.
TEST_F(Manager, ClearDeletesEveryCommandOnceAndReportsSaved) {
  m.add(make("a"));
  m.collect();
  m.add(make("b"));
  m.add(make("c"));
  m.undo();  // c in redo and change lists
  m.undo();  // b popped from the change list
  m.undo();  // a pushed as a change
  m.add(make("d"));
  m.redo();
  saved = 0;
  const int before = log.deleted;
  const size_t owned = m.mCommands.size();
  m.clear();
  EXPECT_EQ(log.deleted - before, int(owned));
  EXPECT_TRUE(m.mCommands.empty());
  EXPECT_TRUE(m.mUndoList.empty() && m.mRedoList.empty() && m.mChangeList.empty());
  EXPECT_EQ(saved, 1);
  EXPECT_FALSE(m.modified());
}

TEST_F(Manager, DestructorDeletesEveryCommandWithoutSignals) {
  auto manager = std::make_unique<iComManag>();
  int signals = 0;
  manager->mOnSaved = [&](iComManag*, intptr_t) { ++signals; };
  manager->add(make("a"));
  manager->add(make("b"));
  manager->undo();
  manager.reset();
  EXPECT_EQ(log.deleted, 2);
  EXPECT_EQ(signals, 0);
}

TEST_F(Manager, CommandsAreConstructedWithSelectionOfOnes) {
  FakeCommand c(log, "x");
  EXPECT_EQ(c.mSelection.anchorRow, 1);
  EXPECT_EQ(c.mSelection.range, (Range{1, 1, 1, 1}));
  EXPECT_EQ(c.mState, COMMAND_APPLIED);
}

}  // namespace

namespace {

// Cells written outside the commands (scripts, data tools) keep the document modified
// until the next save or clear, whatever undo and redo do.
TEST_F(Manager, AnOutsideChangeLastsUntilTheSave) {
  m.markOutsideChange();
  EXPECT_TRUE(m.modified());
  EXPECT_EQ(modified.back(), 1);
  m.add(std::make_unique<FakeCommand>(log, "a"));
  m.undo();
  EXPECT_TRUE(m.modified()) << "undo back to the saved commands leaves the mark";
  EXPECT_EQ(modified.back(), 1);
  EXPECT_EQ(m.collect(), "");
  EXPECT_FALSE(m.modified());
  EXPECT_EQ(saved, 1) << "the save of an outside change alone is signalled";
  m.markOutsideChange();
  m.clear();
  EXPECT_FALSE(m.modified());
}

}  // namespace

namespace {

// The manager's lists kept by names, with the ownership rule stated plainly: a released
// list's command is deleted when no other list names it.
struct ListModel {
  std::vector<std::string> undo, redo, changes;
  std::set<std::string> deleted;

  static bool names(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  }
  void release(std::vector<std::string>& list) {
    for (const std::string& name : list) {
      const bool kept = &list == &changes ? names(undo, name) || names(redo, name) : names(changes, name);
      if (!kept) deleted.insert(name);
    }
    list.clear();
  }
  void step(const std::string& name) {
    if (!changes.empty() && changes.back() == name) changes.pop_back();
    else changes.push_back(name);
  }
};

std::vector<std::string> namesOf(const std::vector<iCommand*>& list) {
  std::vector<std::string> out;
  for (const iCommand* c : list) {
    const std::string record = c->serialize();  // the name and the state's sign
    out.push_back(record.substr(0, record.size() - 1));
  }
  return out;
}

// The names of the commands deleted, each as often as it was deleted.
std::multiset<std::string> deletedNames(const Log& log) {
  std::multiset<std::string> out;
  for (const std::string& event : log.events)
    if (event.rfind("delete ", 0) == 0) out.insert(event.substr(7));
  return out;
}

}  // namespace

// Long random sessions of edits, undos, redos, saves and clears: every command is
// deleted exactly once, when the last list holding it lets it go, as the plain rule says.
TEST_F(Manager, RandomSessionsDeleteEachCommandOnceWhenItsLastListLetsItGo) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    ListModel model;
    Log session;
    int made = 0;
    {
      iComManag manager;
      for (int i = 0; i < 400; ++i) {
        const unsigned op = rng() % 20;
        if (op < 7) {
          const std::string name = "c" + std::to_string(made++);
          manager.add(std::make_unique<FakeCommand>(session, name));
          model.undo.push_back(name);
          model.changes.push_back(name);
          model.release(model.redo);
        } else if (op < 13 && !model.undo.empty()) {
          manager.undo();
          model.redo.push_back(model.undo.back());
          model.undo.pop_back();
          model.step(model.redo.back());
        } else if (op < 18 && !model.redo.empty()) {
          manager.redo();
          model.undo.push_back(model.redo.back());
          model.redo.pop_back();
          model.step(model.undo.back());
        } else if (op == 18) {
          manager.collect();
          model.release(model.changes);
        } else if (op == 19 && rng() % 4 == 0) {
          manager.clear();
          model.release(model.undo);
          model.release(model.redo);
          model.release(model.changes);
        }
        ASSERT_EQ(namesOf(manager.mUndoList), model.undo);
        ASSERT_EQ(namesOf(manager.mRedoList), model.redo);
        ASSERT_EQ(namesOf(manager.mChangeList), model.changes);
        const std::multiset<std::string> deleted = deletedNames(session);
        ASSERT_EQ(deleted, std::multiset<std::string>(model.deleted.begin(), model.deleted.end()));
        ASSERT_EQ(manager.mCommands.size(), size_t(made) - deleted.size());
      }
    }
    const std::multiset<std::string> deleted = deletedNames(session);
    EXPECT_EQ(deleted.size(), size_t(made));
    EXPECT_EQ(std::set<std::string>(deleted.begin(), deleted.end()).size(), size_t(made)) << "one deleted twice";
  }
}
