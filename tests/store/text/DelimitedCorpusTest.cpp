// Replays the delimited reader's fuzzing corpus kept beside these tests: every file, read
// as its first bytes choose, gives on that road what the sequential road gives, with a
// sound sheet (the checks of the fuzz target, tests/store/fuzz/DelimitedCase.h).
#include <gtest/gtest.h>

#include "tests/store/fuzz/DelimitedCase.h"
#include "tests/support/KeptCorpus.h"
#include "tests/support/Scratch.h"

namespace {

TEST(DelimitedCorpus, EveryFileReadsAlikeOnEveryRoad) {
  testsupport::ScratchDir dir;
  testsupport::forEachKeptFile("store/fuzz/corpus-delimited", [&](const std::filesystem::path& file) {
    const std::string bytes = testsupport::readBytes(file.string());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(delimitedfuzz::checkCase(delimitedfuzz::decode(data, bytes.size()), dir.dir()), "");
  });
}

}  // namespace
