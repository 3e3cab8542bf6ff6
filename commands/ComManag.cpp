#include "commands/ComManag.h"

#include <algorithm>
#include <cassert>

iComManag::~iComManag() { releaseAll(); }

// Room for one more command in a list, grown by doubling so that a long session of
// commands stays linear; it may throw, before anything has changed.
static void roomForOne(std::vector<iCommand*>& list) {
  if (list.size() == list.capacity()) list.reserve(std::max<size_t>(16, list.capacity() * 2));
}

// The change gate of the command's sheet, before the command changes it.
static void passGate(const iCommand* command) {
  if (command->mCore != nullptr) command->mCore->beforeChange();
}

void iComManag::checkSheet(const iCommand* command, const char* after) {
  if (command->mCore != nullptr) command->mCore->checkInDebug(after);
}

void iComManag::checkLists() const {
#ifndef NDEBUG
  std::map<iCommand*, size_t> listed;
  for (iCommand* command : mUndoList) ++listed[command];
  for (iCommand* command : mRedoList) assert(listed.count(command) == 0 && "a command both applied and undone");
  for (iCommand* command : mRedoList) ++listed[command];
  for (iCommand* command : mChangeList) ++listed[command];
  assert(listed == mCommands && "the commands owned are not those the lists hold");
#endif
}

void iComManag::reportModified() {
  if (mEnabled != 0 && mOnModified) mOnModified(this, modified() ? 1 : 0);
}

void iComManag::afterChange() {
  if (mAfterChange) mAfterChange();
}

void iComManag::markOutsideChange() {
  mOutsideChange = true;
  if (mOnModified) mOnModified(this, 1);
}

void iComManag::add(std::unique_ptr<iCommand> owned) {
  if (!owned) return;
  passGate(owned.get());
  if (mEnabled == 0 || owned->isEmpty()) return;  // `owned` deletes it
  iCommand* command = owned.get();
  command->mNotify = mNotify;
  command->mState = COMMAND_APPLIED;
  try {
    // Room in the lists first, then the run: a run that fails (out of memory) has left
    // the sheet as it was, and the command is dropped as if it had never come.
    roomForOne(mUndoList);
    roomForOne(mChangeList);
    mCommands.emplace(command, 0);
    command->redo();
  } catch (...) {
    mCommands.erase(command);
    throw;
  }
  static_cast<void>(owned.release());  // the lists hold it from here on
  mUndoList.push_back(command);
  mChangeList.push_back(command);
  mCommands[command] = 2;
  if (!mRedoList.empty()) release(mRedoList);
  checkSheet(command, "the run of a command");
  checkLists();
  afterChange();
  if (mEnabled != 0 && mOnModified) mOnModified(this, 1);
}

void iComManag::stepChangeList(iCommand* command) {
  size_t& places = mCommands.at(command);  // at least its place in the undo or redo list
  if (!mChangeList.empty() && mChangeList.back() == command) {
    mChangeList.pop_back();
    --places;
  } else {
    mChangeList.push_back(command);
    ++places;
  }
}

void iComManag::step(std::vector<iCommand*>& from, std::vector<iCommand*>& to, bool undoing) {
  if (from.empty()) return;
  iCommand* command = from.back();
  passGate(command);
  roomForOne(to);
  roomForOne(mChangeList);
  const int32_t was = command->mState;
  command->mState = undoing ? COMMAND_UNDONE : COMMAND_APPLIED;
  try {
    if (undoing) command->undo();
    else command->redo();
  } catch (...) {
    command->mState = was;  // a failed run has left the sheet as it was
    throw;
  }
  from.pop_back();
  to.push_back(command);
  checkSheet(command, undoing ? "an undo" : "a redo");
  stepChangeList(command);
  checkLists();
  afterChange();
  reportModified();
}

void iComManag::undo() { step(mUndoList, mRedoList, true); }

void iComManag::redo() { step(mRedoList, mUndoList, false); }

std::string iComManag::collect() {
  std::string records;
  if (mEnabled == 0) return records;
  const bool outside = mOutsideChange;
  mOutsideChange = false;
  if (mChangeList.empty()) {
    if (outside && mOnSaved) mOnSaved(this, 0);
    return records;
  }
  for (const iCommand* command : mChangeList) records += command->serialize();
  release(mChangeList);
  checkLists();
  if (mOnSaved) mOnSaved(this, 0);
  return records;
}

void iComManag::release(std::vector<iCommand*>& list) {
  // Each place a command leaves is counted off; the command goes with its last place,
  // so one listed twice, or in two of the lists, is deleted exactly once.
  for (iCommand* command : list) {
    const auto owned = mCommands.find(command);
    if (owned == mCommands.end() || --owned->second != 0) continue;
    mCommands.erase(owned);
    delete command;
  }
  list.clear();
}

void iComManag::releaseAll() {
  release(mUndoList);
  release(mRedoList);
  release(mChangeList);
}

void iComManag::clear() {
  releaseAll();
  checkLists();
  mOutsideChange = false;
  if (mOnSaved) mOnSaved(this, 0);
}
