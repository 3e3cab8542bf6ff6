// Number texts: classifying a cell text as a number, and the texts of numbers the
// sheet shows and writes. None keeps state.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Classifies a wide C string: 1 integer, 2 decimal (one '.'), 0 not a number. One leading
// blank, TAB or '-' is skipped; a leading '0' must be followed by '.' or the end; at most
// 19 code units may follow the skipped one. A text without any digit is not a number,
// nor is an integer whose value does not fit in 64 bits, nor a decimal whose value
// differs from that of its double's shortest text (digits a double cannot hold: saved
// from the double they would be lost). Null gives 0.
int numberKind(const char16_t* text);
// The same over a view, which ends at its first NUL like a C string.
int numberKind(std::u16string_view text);
// numberKind and the value in one pass: for 1 `intValue` is what _wtoi64 gives for the
// text, for 2 `doubleValue` is what wcstod gives; the other output is left alone.
int numberValue(std::u16string_view text, int64_t& intValue, double& doubleValue);
// The double of a decimal text beyond numberValueOf's exact division: the
// digits and its one '.' (n units), with a '-' before them when `negative`.
double numberSlowDouble(const char* digits, size_t n, bool negative);
// True when the decimal text (its digits and one '.', n units) has the value of the
// shortest text of `magnitude`, its double: false when it carries digits a double
// cannot hold. Only a text of more than 15 significant digits can fail.
bool decimalHeldByDouble(const char* digits, size_t n, double magnitude);

// False for a first unit that no number text begins with (a digit, '.', or the
// one blank, TAB or '-' that numberValue skips): such a text is never a number.
inline bool mayBeginNumber(unsigned u) {
  return (u >= '0' && u <= '9') || u == '-' || u == '.' || u == ' ' || u == '\t';
}

namespace numbertext {

// The value of the ASCII digits in the high `run` bytes (1 .. 8) of a word loaded
// little-endian, the first digit the most significant: the bytes below them read as
// leading zeros.
inline uint64_t digitsOfWord(uint64_t w, size_t run) {
  w <<= 8 * (8 - run);
  w = (w & 0x0F0F0F0F0F0F0F0FULL) * 2561 >> 8;
  w = (w & 0x00FF00FF00FF00FFULL) * 6553601 >> 16;
  return (w & 0x0000FFFF0000FFFFULL) * 42949672960001ULL >> 32;
}

// 0x80 in each byte of w that is no ASCII digit, exact up to and including the lowest
// such byte (a byte above it may be marked or not by its borrow or carry): where every
// byte of a span is a digit, none of the span is marked.
inline uint64_t nonDigits(uint64_t w) {
  return ((w - 0x3030303030303030ULL) | (w + 0x4646464646464646ULL)) & 0x8080808080808080ULL;
}

// 10^k for the k digits (0 .. 8) of one word.
inline constexpr uint64_t WORD_POWERS[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The number of digits that begin p[0, limit) (7-bit ASCII), their value appended to
// `value` (value * 10^run + digits). Reads eight bytes at a time: the 7 bytes after
// p[limit - 1] are read too.
inline size_t digitRun(const char* p, size_t limit, uint64_t& value) {
  size_t k = 0;
  while (k < limit) {
    uint64_t w;
    std::memcpy(&w, p + k, 8);
    const uint64_t other = nonDigits(w);
    size_t run = other != 0 ? static_cast<size_t>(__builtin_ctzll(other)) / 8 : 8;
    run = std::min(run, limit - k);
    if (run == 0) break;
    value = value * WORD_POWERS[run] + digitsOfWord(w, run);
    k += run;
    if (run < 8) break;
  }
  return k;
}

// numberValue's rules over n units of text holding no NUL, its runs of digits read by
// digits(at, limit, value): the number of digits that begin text[at, at + limit), their
// value appended to `value` (value * 10^k + digits).
template <class Unit, class Digits>
inline __attribute__((always_inline)) int numberOf(const Unit* text, size_t n, Digits&& digits, int64_t& intValue,
                                                   double& doubleValue) {
  if (n == 0) return 0;
  if (text[0] == '0' && n > 1 && text[1] != '.') return 0;
  size_t i = 0;
  bool negative = false;
  if (text[0] == ' ' || text[0] == '\t' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (n - i > 19) return 0;
  const size_t start = i;
  uint64_t value = 0;  // every digit, the point ignored: at most 19, never overflows
  i += digits(i, n - i, value);
  size_t point = n;  // the point's index; n when there is none
  if (i < n) {
    if (text[i] != '.') return 0;
    point = i++;
    i += digits(i, n - i, value);
    if (i < n) return 0;
  }
  if (point == n) {
    if (n == start) return 0;  // no digit
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    if (value > limit) return 0;
    intValue = negative ? int64_t(0 - value) : int64_t(value);
    return 1;
  }
  if (n - start == 1) return 0;  // a lone '.'
  // The digits as an integer of at most 2^53 over a power of ten of at most 10^18:
  // both are exact doubles, so the one division is the correctly rounded value that
  // strtod gives.
  static constexpr double POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                      1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
  // Up to 15 significant digits a double always holds; beyond them (trailing zeros
  // counted) the text's digits, without a sign, are compared with the double's.
  const bool maybeInexact = value >= uint64_t{1000000000000000};
  if (value <= (uint64_t{1} << 53) && !maybeInexact) {
    const double d = static_cast<double>(value) / POWERS[n - point - 1];
    doubleValue = negative ? -d : d;
    return 2;
  }
  // Otherwise (digits and one '.', at most 19 units after the sign).
  char copied[20];
  const char* units = copied;
  if constexpr (sizeof(Unit) == 1) {
    units = text + start;
  } else {
    for (size_t k = start; k < n; ++k) copied[k - start] = static_cast<char>(text[k]);
  }
  const double d = value <= (uint64_t{1} << 53) ? static_cast<double>(value) / POWERS[n - point - 1]
                                                : numberSlowDouble(units, n - start, false);
  if (!decimalHeldByDouble(units, n - start, d)) return 0;
  doubleValue = negative ? -d : d;
  return 2;
}

// The value of the first k (1 .. 16) bytes of the 16 in `low` and `high`, ASCII digits
// in memory order.
inline uint64_t digitsOf16(uint64_t low, uint64_t high, size_t k) {
  if (k <= 8) return digitsOfWord(low, k);
  return digitsOfWord(low, 8) * WORD_POWERS[k - 8] + digitsOfWord(high, k - 8);
}

// The bytes below byte k (0 .. 16) of 16 bytes loaded as two words: below[k][0] for the
// low word, below[k][1] for the high one.
inline constexpr struct ByteMasks {
  uint64_t below[17][2];
  constexpr ByteMasks() : below{} {
    for (size_t k = 0; k <= 16; ++k) {
      below[k][0] = k >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * k)) - 1;
      below[k][1] = k >= 16 ? ~uint64_t{0} : k <= 8 ? 0 : (uint64_t{1} << (8 * (k - 8))) - 1;
    }
  }
} BYTE_MASKS{};

// numberOf for 7-bit ASCII bytes text[0, n), 1 <= n <= 16, holding no NUL, of which the
// 16 bytes after the end may be read: the field's bytes after the sign are read as two
// words, the one '.' found and taken out, and the digits valued without a loop. At most
// 16 digits make an integer below 10^16 and at most 15 with a point an exact double
// below 2^53, so neither limit of numberOf is met.
inline __attribute__((always_inline)) int shortNumber(const char* text, size_t n, int64_t& intValue,
                                                      double& doubleValue) {
  static constexpr double POWERS[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char c0 = text[0];  // a '0' first must stand alone or before the point
  const bool negative = c0 == '-';
  const size_t start = negative || c0 == ' ' || c0 == '\t' ? 1 : 0;
  const size_t m = n - start;  // the units after the sign: digits and at most one '.'
  uint64_t w0, w1;
  std::memcpy(&w0, text + start, 8);
  std::memcpy(&w1, text + start + 8, 8);
  const uint64_t in0 = BYTE_MASKS.below[m][0], in1 = BYTE_MASKS.below[m][1];
  const uint64_t other0 = nonDigits(w0) & in0, other1 = nonDigits(w1) & in1;
  if ((other0 | other1) == 0) {
    if (m == 0 || (c0 == '0' && m > 1)) return 0;
    const uint64_t value = digitsOf16(w0, w1, m);
    intValue = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
    return 1;
  }
  const size_t point = other0 != 0 ? static_cast<size_t>(__builtin_ctzll(other0)) / 8
                                   : 8 + static_cast<size_t>(__builtin_ctzll(other1)) / 8;
  // Another unit than the point, a lone point, or a '0' first that a digit follows.
  if (text[start + point] != '.' || m == 1 || (c0 == '0' && point != 1)) return 0;
  // The units after the point move down over it; they must all be digits.
  const uint64_t keep0 = BYTE_MASKS.below[point][0], keep1 = BYTE_MASKS.below[point][1];
  const uint64_t low = (w0 & keep0) | (((w0 >> 8) | (w1 << 56)) & ~keep0);
  const uint64_t high = (w1 & keep1) | ((w1 >> 8) & ~keep1);
  const size_t digits = m - 1;
  if (((nonDigits(low) & BYTE_MASKS.below[digits][0]) | (nonDigits(high) & BYTE_MASKS.below[digits][1])) != 0)
    return 0;
  const double d = static_cast<double>(digitsOf16(low, high, digits)) / POWERS[digits - point];
  doubleValue = negative ? -d : d;
  return 2;
}

}  // namespace numbertext

// numberValue over n units of text holding no NUL, for 16-bit units and for
// 7-bit ASCII bytes alike: a tight loop per run of digits.
template <class Unit>
inline int numberValueOf(const Unit* text, size_t n, int64_t& intValue, double& doubleValue) {
  auto digits = [text](size_t at, size_t limit, uint64_t& value) {
    auto digitOf = [](Unit c) { return static_cast<unsigned>(c) - unsigned{'0'}; };
    size_t i = at;
    for (const size_t end = at + limit; i < end && digitOf(text[i]) < 10; ++i)
      value = value * 10 + digitOf(text[i]);
    return i - at;
  };
  return numbertext::numberOf(text, n, digits, intValue, doubleValue);
}

// numberValueOf for 7-bit ASCII bytes text[0, n) holding no NUL, of which the 16 bytes
// after the end may be read (whatever they hold): the same results, the digits taken
// eight at a time.
inline __attribute__((always_inline)) int paddedAsciiNumberValue(const char* text, size_t n, int64_t& intValue,
                                                                 double& doubleValue) {
  if (n - 1 < 16) return numbertext::shortNumber(text, n, intValue, doubleValue);  // 1 <= n <= 16
  auto digits = [text](size_t at, size_t limit, uint64_t& value) {
    return numbertext::digitRun(text + at, limit, value);
  };
  return numbertext::numberOf(text, n, digits, intValue, doubleValue);
}

// numberValue over 7-bit ASCII bytes holding no NUL (the bytes are the text's units).
inline int asciiNumberValue(std::string_view text, int64_t& intValue, double& doubleValue) {
  if (text.size() > 20) return 0;  // a sign and 19 units at most
  char padded[28] = {};
  std::memcpy(padded, text.data(), text.size());
  return paddedAsciiNumberValue(padded, text.size(), intValue, doubleValue);
}

// printf-style formatting of one double with a wide format (e.g. u"%.8f").
std::u16string formatDouble(const char16_t* format, double value);

// The text of a double everywhere the sheet shows or writes one: "%.8f" with trailing
// zeros (and then a trailing '.') trimmed when that reads back as exactly the same double,
// otherwise the shortest fixed-notation text that does. NaN and infinities keep their
// printf text ("nan", "-nan", "inf", "-inf").
std::u16string doubleText(double value);
// Appends doubleText(value) to `out` (no temporary string).
void appendDoubleText(std::u16string& out, double value);
// doubleText(value) as ASCII bytes into `buf` (DOUBLE_CHARS_MAX bytes); returns its length.
constexpr size_t DOUBLE_CHARS_MAX = 512;
size_t doubleChars(double value, char* buf);
// The decimal text of an integer.
std::u16string int64Text(int64_t value);
