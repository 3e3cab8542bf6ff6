// libFuzzer target for the workbook readers: every input goes through xlfuzz::checkCase
// (XlCase.h), and a fault it reports stops the run.
//
// Build (clang): see tests/platform/xl/fuzz/README.md.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "tests/platform/xl/fuzz/XlCase.h"

namespace {

const std::string& dir() {
  static const std::string d = "/tmp/xl_fuzz_" + std::to_string(getpid());
  static const bool made = (mkdir(d.c_str(), 0700), true);
  (void)made;
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!xlfuzz::checkCase(data, size, dir()).empty()) __builtin_trap();
  return 0;
}
