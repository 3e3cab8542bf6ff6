// The handle table behind dropped-file lists and directory searches.
#include <gtest/gtest.h>

#include "platform/user/LiveHandles.h"

namespace {

// Counts its own destruction through the shared counter, so the test sees exactly when the table
// deletes an object.
struct Counted {
  explicit Counted(int* deleted) : deleted(deleted) {}
  ~Counted() { ++*deleted; }
  int* deleted;
};

TEST(LiveHandles, AHandleFindsItsObjectUntilItIsFinishedOnce) {
  int deleted = 0;
  platform::LiveHandles<Counted> handles;
  Counted* a = handles.add(new Counted(&deleted));
  Counted* b = handles.add(new Counted(&deleted));
  // An address the table never handed out: find and finish must both reject it without deleting
  // anything.
  int foreign = 0;
  EXPECT_EQ(handles.find(a), a);
  EXPECT_EQ(handles.find(b), b);
  EXPECT_EQ(handles.find(&foreign), nullptr);
  EXPECT_EQ(handles.find(nullptr), nullptr);
  EXPECT_FALSE(handles.finish(&foreign));
  EXPECT_EQ(deleted, 0);

  // finish deletes the object once and then treats its handle as stale, so a second finish returns
  // false.
  EXPECT_TRUE(handles.finish(a));
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(handles.find(a), nullptr) << "a finished handle is stale";
  EXPECT_FALSE(handles.finish(a)) << "and is not deleted twice";
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(handles.find(b), b) << "the other one lives on";
  EXPECT_TRUE(handles.finish(b));
  EXPECT_EQ(deleted, 2);
}

}  // namespace
