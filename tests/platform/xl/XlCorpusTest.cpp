// Replays the workbook readers' fuzzing corpus kept beside these tests: every book that
// loads is read whole, saved and loaded again (the checks of the fuzz target,
// tests/platform/xl/fuzz/XlCase.h).
#include <gtest/gtest.h>

#include "tests/platform/xl/fuzz/XlCase.h"
#include "tests/support/KeptCorpus.h"
#include "tests/support/Scratch.h"

namespace {

TEST(XlCorpus, EveryKeptBookSavesAndLoadsAgain) {
  testsupport::ScratchDir dir;
  testsupport::forEachKeptFile("platform/xl/fuzz/corpus", [&](const std::filesystem::path& file) {
    const std::string bytes = testsupport::readBytes(file.string());
    EXPECT_EQ(xlfuzz::checkCase(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), dir.dir()), "");
  });
}

}  // namespace
