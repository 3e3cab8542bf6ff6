/*
 * Gives every command its defaults: a selection of ones that the caller's copy replaces, hooks
 * that do nothing and report empty, and a notify that counts the row change first.
 */
#include "commands/Command.h"

iCommand::iCommand(CDataCore* core, const Selection* selection, CommandKind kind) : mKind(kind), mCore(core) {
  mSelection = Selection{1, 1, Range{1, 1, 1, 1}};
  if (selection != nullptr) mSelection = *selection;
}

iCommand::~iCommand() = default;

// Because the base reports empty, iComManag::add deletes a command without its own override and
// never runs it.
bool iCommand::isEmpty() const { return true; }
void iCommand::redo() {}
void iCommand::undo() {}
std::string iCommand::serialize() const { return std::string(); }

void iCommand::notify() const {
  if (mCore != nullptr) mCore->rowsChanged();
  if (mNotify) mNotify(nullptr, nullptr);
}
