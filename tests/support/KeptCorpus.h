// The kept corpus of a fuzz target (a folder beside the tests), replayed by the regular
// tests so that an input kept from a crash stays a regression test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testsupport {

// Hands every file of `folder` (a path from the tests' folder, "store/fuzz/corpus") to
// `check`, its name traced; the test fails when the folder is missing or empty.
template <class Check>
void forEachKeptFile(const std::string& folder, Check&& check) {
  const std::filesystem::path corpus = std::filesystem::path(MORVEL_TESTS_DIR) / folder;
  ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
  int files = 0;
  for (const auto& item : std::filesystem::directory_iterator(corpus)) {
    SCOPED_TRACE(item.path().filename().string());
    ++files;
    check(item.path());
  }
  EXPECT_GT(files, 0);
}

}  // namespace testsupport
