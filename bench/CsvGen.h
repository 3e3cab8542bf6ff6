// The benchmark CSV's rows (gen_csv, bench_store's sweep): a header line, then records
// of 10 columns (integer id, amount with two decimals, six-decimal ratio, date text, a
// Chinese city, a name, an 8-digit hex code, true/false, a note that in 5% of rows is
// quoted with an embedded comma and doubled quotes, an integer). The content is the
// same on every run (fixed seed).
//
// The four text columns (city, name, code, note) take their texts from a given number
// of distinct values each, or, where that number is 0, from the standing mix: 8 cities,
// 320 names, random codes (nearly all distinct) and 7 notes. A column of K distinct
// values draws each row's value at random among K (a value repeats about rows / K
// times); a column of at least as many values as rows takes a different one in every
// row. The quoted notes stay as they are (3 more values).
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/CodePage.h"

namespace bench {

class CsvGen {
 public:
  static constexpr int TEXT_COLUMNS = 4;  // city, name, code, note

  // `distinct`: the values of each text column, 0 for the standing mix.
  CsvGen(uint64_t rows, const uint64_t (&distinct)[TEXT_COLUMNS]) : mRows(rows) {
    for (int c = 0; c < TEXT_COLUMNS; ++c) mDistinct[c] = distinct[c];
  }

  // Parses "K" (every text column) or "K1,K2,K3,K4" (city, name, code, note; 0 keeps a
  // column's standing mix) into `distinct`; false when it is neither.
  static bool parseCardinality(const char* text, uint64_t (&distinct)[TEXT_COLUMNS]) {
    std::vector<uint64_t> values;
    for (const char* p = text;;) {
      char* end = nullptr;
      const unsigned long long v = std::strtoull(p, &end, 10);
      if (end == p) return false;
      values.push_back(v);
      if (*end == '\0') break;
      if (*end != ',') return false;
      p = end + 1;
    }
    if (values.size() != 1 && values.size() != size_t(TEXT_COLUMNS)) return false;
    for (int c = 0; c < TEXT_COLUMNS; ++c) distinct[c] = values.size() == 1 ? values[0] : values[size_t(c)];
    return true;
  }

  // Writes the file; false (with a message) when it cannot. With `utf16le` the same
  // text is written as UTF-16LE after a byte order mark. `bytes` gets the file's size.
  bool write(const std::string& path, bool utf16le, uint64_t& bytes) {
    std::vector<char16_t> wide;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
      std::fprintf(stderr, "cannot create %s (does its folder exist?)\n", path.c_str());
      return false;
    }
    std::string out = "id,amount,ratio,date,city,name,code,flag,note,qty\n";
    bytes = 0;
    if (utf16le) {
      std::fwrite("\xFF\xFE", 1, 2, f);
      bytes = 2;
    }
    for (uint64_t id = 1; id <= mRows; ++id) {
      appendRow(out, id);
      if (out.size() >= (1u << 22) || id == mRows) {
        if (utf16le) {  // the machine's order is little-endian
          wide.resize(out.size());
          wide.resize(utf8Decode(out.data(), out.size(), wide.data()));
          out.assign(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
        }
        if (std::fwrite(out.data(), 1, out.size(), f) != out.size()) {
          std::fprintf(stderr, "write failed\n");
          std::fclose(f);
          return false;
        }
        bytes += out.size();
        out.clear();
      }
    }
    return std::fclose(f) == 0;
  }

 private:
  static constexpr const char* CITIES[] = {"北京", "上海", "广州", "深圳", "杭州", "成都", "武汉", "南京"};
  static constexpr const char* SURNAMES[] = {"Wang", "Li",   "Zhang", "Liu", "Chen", "Yang", "Huang", "Zhao",
                                             "Wu",   "Zhou", "Xu",    "Sun", "Ma",   "Zhu",  "Hu",    "Guo"};
  static constexpr const char* GIVEN[] = {"Wei", "Fang", "Na",   "Min",  "Jing",  "Lei",  "Jun",
                                          "Yan", "Tao",  "Ming", "Chao", "Xia",   "Ping", "Gang",
                                          "Hui", "Bo",   "Yu",   "Lin",  "Qiang", "Li"};
  static constexpr const char* NOTES[] = {"ok",      "pending review", "shipped by air", "returned",
                                          "on hold", "paid in full",   "checked twice"};
  static constexpr const char* QUOTED[] = {"\"late, customer said \"\"call me\"\"\"",
                                           "\"split, \"\"two\"\" parts\"", "\"damaged, see \"\"photo 3\"\"\""};
  static constexpr size_t CITY_COUNT = std::size(CITIES), NOTE_COUNT = std::size(NOTES);
  static constexpr size_t NAME_COUNT = std::size(SURNAMES) * std::size(GIVEN);

  bool standing() const {
    for (uint64_t k : mDistinct)
      if (k != 0) return false;
    return true;
  }

  uint64_t nextRandom() {  // splitmix64
    uint64_t z = (mState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // The value (0 .. K - 1) a column of K values takes in row `id`, drawing once.
  uint64_t draw(int column, uint64_t id) {
    const uint64_t r = nextRandom();
    return mDistinct[column] >= mRows ? id - 1 : r % mDistinct[column];
  }

  // Value i of a column: the standing mix's value, then the same with a number after it.
  static std::string numbered(const char* base, uint64_t round) {
    return round == 0 ? std::string(base) : std::string(base) + std::to_string(round);
  }

  std::string city(uint64_t id) {
    if (mDistinct[0] == 0) return CITIES[nextRandom() % CITY_COUNT];
    const uint64_t i = draw(0, id);
    return numbered(CITIES[i % CITY_COUNT], i / CITY_COUNT);
  }
  std::string name(uint64_t id) {
    const uint64_t i = mDistinct[1] == 0 ? 0 : draw(1, id);
    if (mDistinct[1] == 0) {
      const char* surname = SURNAMES[nextRandom() % std::size(SURNAMES)];
      return std::string(surname) + " " + GIVEN[nextRandom() % std::size(GIVEN)];
    }
    const std::string base = std::string(SURNAMES[i % std::size(SURNAMES)]) + " " +
                             GIVEN[i / std::size(SURNAMES) % std::size(GIVEN)];
    return i < NAME_COUNT ? base : base + " " + std::to_string(i / NAME_COUNT);
  }
  // A code: 8 hex digits (more past 2^32 values), value i scrambled by an invertible
  // step so that neighbouring values do not look alike.
  std::string code(uint64_t id) {
    uint64_t v = mDistinct[2] == 0 ? nextRandom() & 0xFFFFFFFF : draw(2, id);
    if (mDistinct[2] != 0 && v <= 0xFFFFFFFF) {
      v = (v * 0x9E3779B1ULL) & 0xFFFFFFFF;
      v ^= v >> 16;
    }
    char buf[24];
    std::snprintf(buf, sizeof buf, "%08llX", static_cast<unsigned long long>(v));
    return buf;
  }
  std::string note(uint64_t id, bool quoted) {
    if (quoted) return QUOTED[nextRandom() % std::size(QUOTED)];
    if (mDistinct[3] == 0) return NOTES[nextRandom() % NOTE_COUNT];
    const uint64_t i = draw(3, id);
    return numbered(NOTES[i % NOTE_COUNT], i / NOTE_COUNT);
  }

  // The standing mix in every text column: the rows exactly as they have always been
  // written (the arguments' draws in the order the compiler has always taken them).
  void appendStandingRow(std::string& out, uint64_t id) {
    char buf[256];
    auto pick = [this](const auto& list) { return list[nextRandom() % std::size(list)]; };
    const uint64_t amount = nextRandom() % 100000000;
    const unsigned year = 2020 + static_cast<unsigned>(nextRandom() % 5);
    const unsigned month = 1 + static_cast<unsigned>(nextRandom() % 12);
    const unsigned day = 1 + static_cast<unsigned>(nextRandom() % 28);
    const bool quoted = nextRandom() % 100 < 5;
    int n = std::snprintf(buf, sizeof buf, "%llu,%llu.%02llu,0.%06llu,%04u-%02u-%02u,%s,%s %s,%08llX,%s,%s,%llu\n",
                          static_cast<unsigned long long>(id), static_cast<unsigned long long>(amount / 100),
                          static_cast<unsigned long long>(amount % 100),
                          static_cast<unsigned long long>(nextRandom() % 1000000), year, month, day, pick(CITIES),
                          pick(SURNAMES), pick(GIVEN), static_cast<unsigned long long>(nextRandom() & 0xFFFFFFFF),
                          nextRandom() % 2 ? "true" : "false", quoted ? pick(QUOTED) : pick(NOTES),
                          static_cast<unsigned long long>(nextRandom() % 100000));
    out.append(buf, static_cast<size_t>(n));
  }

  void appendRow(std::string& out, uint64_t id) {
    if (standing()) return appendStandingRow(out, id);
    char buf[128];
    const uint64_t amount = nextRandom() % 100000000;
    const unsigned year = 2020 + static_cast<unsigned>(nextRandom() % 5);
    const unsigned month = 1 + static_cast<unsigned>(nextRandom() % 12);
    const unsigned day = 1 + static_cast<unsigned>(nextRandom() % 28);
    const bool quoted = nextRandom() % 100 < 5;
    const uint64_t ratio = nextRandom() % 1000000;
    int n = std::snprintf(buf, sizeof buf, "%llu,%llu.%02llu,0.%06llu,%04u-%02u-%02u,",
                          static_cast<unsigned long long>(id), static_cast<unsigned long long>(amount / 100),
                          static_cast<unsigned long long>(amount % 100), static_cast<unsigned long long>(ratio),
                          year, month, day);
    out.append(buf, static_cast<size_t>(n));
    out += city(id);
    out += ',';
    out += name(id);
    out += ',';
    out += code(id);
    out += nextRandom() % 2 ? ",true," : ",false,";
    out += note(id, quoted);
    n = std::snprintf(buf, sizeof buf, ",%llu\n", static_cast<unsigned long long>(nextRandom() % 100000));
    out.append(buf, static_cast<size_t>(n));
  }

  uint64_t mRows;
  uint64_t mDistinct[TEXT_COLUMNS] = {};
  uint64_t mState = 0x9E3779B97F4A7C15ULL;
};

}  // namespace bench
