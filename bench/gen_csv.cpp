// Writes the benchmark CSV (bench/CsvGen.h): a header line, then `rows` records of 10
// columns. 10,000,000 rows make about 850 MB. The content is the same on every run
// (fixed seed). With --utf16le the same text is written as UTF-16LE after a byte order
// mark. --cardinality gives the number of distinct values of the four text columns
// (city, name, code, note): one number for all four, or four, 0 keeping a column's
// standing mix (8 cities, 320 names, random codes, 7 notes), e.g.
// --cardinality 10,1000,100000,10000000.
//
//   gen_csv [output path] [rows] [--utf16le] [--cardinality K|K1,K2,K3,K4]
//   defaults: bench/data/bench.csv 10000000, the standing mix
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/CsvGen.h"

int main(int argc, char** argv) {
  std::string path = "bench/data/bench.csv";
  uint64_t rows = 10000000ULL;
  bool utf16 = false;
  uint64_t distinct[bench::CsvGen::TEXT_COLUMNS] = {};
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--utf16le") == 0) {
      utf16 = true;
    } else if (std::strcmp(argv[i], "--cardinality") == 0) {
      if (i + 1 >= argc || !bench::CsvGen::parseCardinality(argv[++i], distinct)) {
        std::fprintf(stderr, "--cardinality takes K or K1,K2,K3,K4 (city, name, code, note)\n");
        return 2;
      }
    } else if (positional++ == 0) {
      path = argv[i];
    } else {
      rows = std::strtoull(argv[i], nullptr, 10);
    }
  }
  bench::CsvGen gen(rows, distinct);
  uint64_t bytes = 0;
  if (!gen.write(path, utf16, bytes)) return 1;
  std::printf("%s: %llu rows, %.1f MB\n", path.c_str(), static_cast<unsigned long long>(rows), bytes / 1e6);
  return 0;
}
