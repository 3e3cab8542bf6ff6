// The record splitter of the parallel import: typeRecord and
// typeMarkedRecord split one record into its fields as
// BasicCsvStream::splitLine does and hand each field to a typer, which makes
// its cell in place. typeRecord finds where each field ends with
// nextDelimiter (double-byte ANSI and UTF-16 records); typeMarkedRecord, for
// other byte records, takes the record's delimiters and NUL and high bytes
// marked in one pass first (ByteMarks).
//
// Invariants: a record with n delimiters outside quotes gives n + 1 fields
// (so one that ends the record gives an empty last field), an empty record
// none; a quoted field reaches the typer unquoted ("" read as one quote), and
// what follows its closing quote up to the next delimiter is dropped. In a
// double-byte ANSI file a delimiter byte that trails a lead byte is never a
// delimiter. Both splitters give the same fields for the records they share.
//
// Included by the parallel import alone, and in an unnamed namespace on
// purpose: this runs once per field, and with internal linkage the compiler
// inlines it into the worker's loop as it does code written in that file
// (with external linkage it makes other choices).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <emmintrin.h>

#include "store/sheet/Cell.h"

namespace {

// One record's delimiters and its NUL and high bytes (0x80 and above),
// found in one pass 64 bytes at a time, as bits, 64 bytes to a word. A
// field's end and its first such byte are then a few operations away instead
// of a scan of the field each.
class ByteMarks {
 public:
  // Marks s[0, n) for `delimiter`, a word of 64 bytes at a time. The record
  // is one a stream returned: it may be read CsvStream::READ_PAST_BYTES (16)
  // past its end, so the last word loads only the blocks of 16 that start
  // before n, and its bits past n are masked off.
  void mark(const char* s, size_t n, char delimiter) {
    const size_t words = (n + 63) / 64, last = n / 64;
    if (mSpecials.size() < words) mSpecials.resize(words);
    if (mDelimiters.size() < last + 1) mDelimiters.resize(last + 1);
    const __m128i d = _mm_set1_epi8(delimiter);
    uint64_t* specials = mSpecials.data();
    uint64_t* delimiterWords = mDelimiters.data();
    uint64_t any = 0;
    size_t found = 0;
    for (size_t w = 0; w < words; ++w) {
      const size_t base = w * 64, left = n - base;
      uint64_t delimiters = 0, special = 0;
      if (left >= 64) {
        for (size_t b = 0; b < 4; ++b) markBlock(s + base, b, d, delimiters, special);
      } else {
        for (size_t b = 0; b * 16 < left; ++b) markBlock(s + base, b, d, delimiters, special);
        const uint64_t inside = (uint64_t{1} << left) - 1;
        delimiters &= inside;
        special &= inside;
      }
      specials[w] = special;
      any |= special;
      delimiterWords[w] = delimiters;
      found += bitCount(delimiters);
    }
    if (last == words) delimiterWords[last] = 0;
    delimiterWords[last] |= uint64_t{1} << (n % 64);  // the end ends the last field
    mFound = found;
    mAnySpecial = any;
  }

  size_t delimiters() const { return mFound; }
  // Bit k of word w: byte 64w + k is a delimiter, or the record's end (the
  // one bit set at or past it). Words 0 .. length / 64.
  const uint64_t* delimiterWords() const { return mDelimiters.data(); }
  // The first delimiter at or after `from` (at most the record's length), or
  // the length: the end's bit stops the search.
  size_t nextEnd(size_t from) const {
    size_t w = from / 64;
    uint64_t m = mDelimiters[w] & (~uint64_t{0} << (from % 64));
    while (m == 0) m = mDelimiters[++w];
    return w * 64 + static_cast<size_t>(__builtin_ctzll(m));
  }
  // Bit k of word w: byte 64w + k is NUL or high. Null when no byte is.
  const uint64_t* specials() const { return mAnySpecial ? mSpecials.data() : nullptr; }

  // The index of the first NUL or high byte in [from, to) by `specials`
  // (null: none); to when none.
  static size_t firstSpecial(const uint64_t* specials, size_t from, size_t to) {
    if (specials == nullptr || from >= to) return to;
    size_t w = from / 64;
    uint64_t m = specials[w] >> (from % 64);
    if (m != 0) return std::min(from + static_cast<size_t>(__builtin_ctzll(m)), to);
    const size_t last = (to - 1) / 64;
    while (++w <= last) {
      if (specials[w] != 0) return std::min(w * 64 + static_cast<size_t>(__builtin_ctzll(specials[w])), to);
    }
    return to;
  }

 private:
  // Adds block b of the 64 bytes at `word` to the word's bits.
  static void markBlock(const char* word, size_t b, __m128i d, uint64_t& delimiters, uint64_t& special) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(word + b * 16));
    const __m128i nul = _mm_cmpeq_epi8(v, _mm_setzero_si128());
    delimiters |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, d)))} << (b * 16);
    special |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(v, nul)))} << (b * 16);
  }

  // The bits set in x (no instruction for it is assumed).
  static size_t bitCount(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<size_t>((x * 0x0101010101010101ULL) >> 56);
  }

  std::vector<uint64_t> mDelimiters;  // bit k of word w: byte 64w + k is a delimiter (or the end)
  std::vector<uint64_t> mSpecials;    // bit k of word w: byte 64w + k is NUL or high
  size_t mFound = 0;
  uint64_t mAnySpecial = 0;
};

// Index of the next delimiter in s[from, n), n when none; `from` starts a
// character. With `doubleByte` (an ANSI file whose delimiter's byte may end a
// GBK character: '|' and '\\' do), a lead byte 0x81-0xFE and the trail byte
// 0x40-0xFE (not 0x7F) after it are one character, never a delimiter.
size_t nextDelimiter(const char* s, size_t from, size_t n, char delimiter, bool doubleByte) {
  if (!doubleByte) {
    // Most fields are short: eight bytes at a time before a library call. A
    // byte of x = w ^ (the delimiter in every byte) is 0 where the delimiter
    // is; the lowest byte marked by (x - 0x01..) & ~x & 0x80.. is the first 0.
    constexpr uint64_t ONES = 0x0101010101010101ULL, HIGHS = 0x8080808080808080ULL;
    const uint64_t all = ONES * static_cast<unsigned char>(delimiter);
    size_t i = from;
    for (int words = 0; words < 4 && i + 8 <= n; ++words, i += 8) {
      uint64_t w;
      std::memcpy(&w, s + i, 8);
      const uint64_t x = w ^ all;
      const uint64_t marked = (x - ONES) & ~x & HIGHS;
      if (marked != 0) return i + static_cast<size_t>(__builtin_ctzll(marked)) / 8;
    }
    const void* hit = i < n ? std::memchr(s + i, delimiter, n - i) : nullptr;
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - s) : n;
  }
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
  size_t i = from;
  while (i < n && s[i] != delimiter) {
    const bool pair = u[i] >= 0x81 && u[i] <= 0xFE && i + 1 < n && u[i + 1] >= 0x40 && u[i + 1] <= 0xFE &&
                      u[i + 1] != 0x7F;
    i += pair ? 2 : 1;
  }
  return std::min(i, n);
}
size_t nextDelimiter(const char16_t* s, size_t from, size_t n, char16_t delimiter, bool) {
  while (from < n && s[from] != delimiter) ++from;
  return from;
}

// The quoted field that starts at s[i] into `unquoted` ("" read as one
// quote); returns the index just past its closing quote (len when none).
template <class Unit>
size_t unquoteField(const Unit* s, size_t i, size_t len, std::basic_string<Unit>& unquoted) {
  constexpr Unit QUOTE = '"';
  unquoted.clear();
  size_t j = i + 1;
  while (j < len) {
    if (s[j] == QUOTE) {
      if (j + 1 < len && s[j + 1] == QUOTE) {
        unquoted.push_back(QUOTE);
        j += 2;
        continue;
      }
      return j + 1;
    }
    const size_t q = std::basic_string_view<Unit>(s + j, len - j).find(QUOTE);
    const size_t run = q == std::basic_string_view<Unit>::npos ? len - j : q;
    unquoted.append(s + j, run);
    j += run;
  }
  return j;
}

// The next cell of the record being typed: cells[typed++], `cells` grown
// when full. Typed in place: a cell built aside and copied in would be read
// back right after its parts were stored, which stalls the copy.
inline Cell& nextCell(std::vector<Cell>& cells, size_t& typed) {
  if (typed == cells.size()) cells.resize(typed * 2 + 16);
  return cells[typed++];
}

// Splits the record as BasicCsvStream::splitLine does, typing each field into
// cells[0, typed) with typer.type(field, length, cell, column) (`cells` grows
// as needed and never shrinks). False on a key that cannot be used.
template <class Unit, class Typer>
bool typeRecord(const Unit* s, size_t len, Unit delimiter, bool quotes, bool doubleByte, Typer& typer,
                std::basic_string<Unit>& unquoted, std::vector<Cell>& cells, size_t& typed) {
  typed = 0;
  size_t i = 0;
  while (i < len) {
    size_t j;
    bool ok;
    Cell& cell = nextCell(cells, typed);
    if (quotes && s[i] == Unit('"')) {
      j = nextDelimiter(s, unquoteField(s, i, len, unquoted), len, delimiter, doubleByte);
      ok = typer.type(unquoted.data(), unquoted.size(), cell, typed - 1);
    } else {
      j = nextDelimiter(s, i, len, delimiter, doubleByte);
      ok = typer.type(s + i, j - i, cell, typed - 1);
    }
    if (!ok) return false;
    if (j >= len) break;
    if (j + 1 == len) {  // a delimiter ends the record: one more empty field
      nextCell(cells, typed) = Cell{};
      break;
    }
    i = j + 1;
  }
  return true;
}

// typeRecord for bytes without double-byte characters, the fields cut by
// `marks`, which ByteMarks::mark() made of the record: an unquoted field is
// typed with typer.type(field, length, cut, cell, column), cut indexing its
// first NUL or high byte (length when none). The cells go to out[0, typed),
// which has room for marks.delimiters() + 2 cells (a field ends at a
// delimiter or at the end). The record is one a stream returned: it may be
// read CsvStream::READ_PAST_BYTES past its end, and so may its fields.
// `quotes`: a field that begins with a quote is a quoted one (a record that
// holds no quote is typed faster without).
template <bool Quotes, class Typer>
bool typeMarkedFields(const char* s, size_t len, Typer& typer, std::string& unquoted, Cell* out, size_t& typed,
                      const ByteMarks& marks);
template <class Typer>
bool typeMarkedRecord(const char* s, size_t len, bool quotes, Typer& typer, std::string& unquoted, Cell* out,
                      size_t& typed, const ByteMarks& marks) {
  return quotes ? typeMarkedFields<true>(s, len, typer, unquoted, out, typed, marks)
                : typeMarkedFields<false>(s, len, typer, unquoted, out, typed, marks);
}

template <bool Quotes, class Typer>
bool typeMarkedFields(const char* s, size_t len, Typer& typer, std::string& unquoted, Cell* out, size_t& typed,
                      const ByteMarks& marks) {
  // Held in locals: the cells' byte-sized kinds may alias anything in memory.
  const uint64_t* specials = marks.specials();
  // The first NUL or high byte at or after i (len when none), found again
  // only once i has passed it: most fields lie before the next one.
  size_t special = ByteMarks::firstSpecial(specials, 0, len);
  if constexpr (!Quotes) {
    // Every delimiter ends a field, and the record's end the last one (empty
    // after a delimiter that ends the record).
    if (len == 0) {
      typed = 0;
      return true;
    }
    const uint64_t* delimiters = marks.delimiterWords();
    size_t k = 0, i = 0;
    for (size_t w = 0; w <= len / 64; ++w) {
      for (uint64_t bits = delimiters[w]; bits != 0; bits &= bits - 1) {
        const size_t j = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
        if (special < i) special = ByteMarks::firstSpecial(specials, i, len);
        if (!typer.type(s + i, j - i, std::min(special, j) - i, out[k], k)) {
          typed = k + 1;
          return false;
        }
        ++k;
        i = j + 1;
      }
    }
    typed = k;
    return true;
  }
  size_t t = 0, i = 0;
  while (i < len) {
    size_t j;
    bool ok;
    Cell& cell = out[t++];
    if (Quotes && s[i] == '"') {
      j = marks.nextEnd(unquoteField(s, i, len, unquoted));  // past the delimiters inside the quotes
      ok = typer.type(unquoted.data(), unquoted.size(), cell, t - 1);
    } else {
      j = marks.nextEnd(i);
      if (special < i) special = ByteMarks::firstSpecial(specials, i, len);
      ok = typer.type(s + i, j - i, std::min(special, j) - i, cell, t - 1);
    }
    if (!ok) {
      typed = t;
      return false;
    }
    if (j >= len) break;
    if (j + 1 == len) {  // a delimiter ends the record: one more empty field
      out[t++] = Cell{};
      break;
    }
    i = j + 1;
  }
  typed = t;
  return true;
}
}  // namespace
