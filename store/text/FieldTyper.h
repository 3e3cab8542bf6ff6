// The field typer of the parallel import (FieldTyper): each field of a record,
// given as the raw bytes or units of the file, made into its cell in place the
// way setTextTyped makes it: numbers parsed, texts keyed by textKey (or by
// asciiTextKey, without decoding, for ASCII) and counted in the worker's table
// of texts (LocalTexts), a column of new texts sent straight to the hand-over.
//
// Included by the parallel import alone (FastImport.cpp), and in an unnamed
// namespace on purpose, as its other parts are: this runs once per field, and
// with internal linkage the compiler inlines it into the worker's loop as it
// does code written in that file (with external linkage it makes other choices).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "store/pool/ColumnWatch.h"
#include "store/pool/TextKey.h"
#include "store/sheet/Cell.h"
#include "store/sheet/CellTyping.h"
#include "store/sheet/NumberText.h"
#include "store/text/FastImport.h"
#include "store/text/LocalTexts.h"
#include "store/text/RowReader.h"

namespace {

using KeyFn = uint64_t (*)(std::u16string_view);

// The text key of an ASCII text given as bytes: textKey of its UTF-16 form,
// whose high bytes are all 0 (XOR with 0 leaves the hash).
uint64_t asciiTextKey(const char* p, size_t n) {
  constexpr uint64_t UNIT = FNV_PRIME * FNV_PRIME;  // a byte, then its high byte 0
  uint64_t h = FNV_OFFSET_BASIS;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {  // the bytes of a word taken from it one by one
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    for (int k = 0; k < 8; ++k, w >>= 8) h = (h ^ (w & 0xFF)) * UNIT;
  }
  for (; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * UNIT;
  return h * UNIT;  // the NUL unit
}

// Types fields into cells the way setTextTyped does, texts counted locally.
// Fields come in the machine's unit order.
template <class Unit>
class FieldTyper {
 public:
  FieldTyper(int kind, LocalTexts& texts, KeyFn keyOf) : mKind(kind), mTexts(texts), mKeyOf(keyOf) {}

  // False when the text key cannot be used (the import gives way).
  bool type(const Unit* p, size_t n, Cell& cell, size_t column) {
    cell = Cell{};
    if (n == 0) return true;
    if constexpr (sizeof(Unit) == 1) {
      return typeBytes<false>(p, n, nulOrHigh(p, n), cell, column);
    } else {
      return typeUnits(p, n, cell, column);
    }
  }

  // The same for bytes whose first NUL or high byte is known: at `cut` (n
  // when none), of which the bytes up to CsvStream::READ_PAST_BYTES past the
  // end may be read.
  __attribute__((always_inline)) bool type(const char* p, size_t n, size_t cut, Cell& cell, size_t column) {
    cell = Cell{};
    if (n == 0) return true;
    return typeBytes<true>(p, n, cut, cell, column);
  }

 private:
  // `cut` indexes the first NUL or high byte (n when none): the cell reads a
  // C string, which ends at a NUL. Inlined into the record's loop, the rare
  // cases out of line. `Padded`: the 16 bytes after the field may be read.
  template <bool Padded>
  __attribute__((always_inline)) bool typeBytes(const char* p, size_t n, size_t cut, Cell& cell, size_t column) {
    if (cut == n || p[cut] == 0) {  // 7-bit ASCII up to the end or a NUL
      if (cut == 0) return true;
      if (mayBeginNumber(static_cast<unsigned char>(p[0])) && typeNumber<Padded>(p, cut, cell)) return true;
      return text(p, cut, p[0] == '=', true, cell, column);  // ASCII decodes to itself
    }
    // A byte of 0x80 and above comes before any NUL here. In UTF-8 it decodes
    // to a unit of 0x80 and above (U+FFFD when invalid) and never takes an
    // ASCII byte with it, so the text is not a number: no decoding needed.
    if (mKind == RowReader::KIND_UTF8) return text(p, n, p[0] == '=', false, cell, column);
    return typeDecoded(p, n, cell, column);
  }

  // typeBytes for a field of another code page with a byte of 0x80 and above:
  // decoded first. A number needs ASCII digits, which no other byte decodes
  // to, but the rule is applied to the text as the cell would see it.
  __attribute__((noinline)) bool typeDecoded(const char* p, size_t n, Cell& cell, size_t column) {
    if (mWide.size() < n + 1) mWide.resize(n + 1);
    const size_t m = decodeField(mKind, p, n, mWide.data());
    if (m == 0) return true;
    if (mWide[0] != u'=' && typeNumber(std::u16string_view(mWide.data(), m), cell)) return true;
    return text(p, n, p[0] == '=', false, cell, column);
  }

  bool typeUnits(const char16_t* p, size_t n, Cell& cell, size_t column) {
    const size_t cut = std::u16string_view(p, n).find(u'\0');
    if (cut == 0) return true;
    if (cut != std::u16string_view::npos) n = cut;
    const std::u16string_view t(p, n);
    if (t[0] != u'=' && typeNumber(t, cell)) return true;
    return text(reinterpret_cast<const char*>(p), n * 2, t[0] == u'=', false, cell, column);
  }

  template <bool Padded>
  __attribute__((always_inline)) static bool typeNumber(const char* p, size_t n, Cell& cell) {
    if constexpr (!Padded) return typeAsciiNumber(std::string_view(p, n), cell);
    int64_t i = 0;
    double d = 0;
    const int kind = paddedAsciiNumberValue(p, n, i, d);
    return numberCell(kind, i, d, cell);
  }

  static bool typeNumber(std::u16string_view t, Cell& cell) {
    int64_t i = 0;
    double d = 0;
    const int kind = numberValue(t, i, d);
    return numberCell(kind, i, d, cell);
  }

  // A text cell for the field's raw bytes, of the record's `column`: kind 8
  // when the text begins with '=', else kind 0. A text the table holds costs a
  // hash and a compare here; the others go out of line.
  __attribute__((always_inline)) bool text(const char* p, size_t n, bool formula, bool ascii, Cell& cell,
                                           size_t column) {
    cell.kind = formula ? CELL_FORMULA : CELL_TEXT;
    ColumnWatch* watch = mWatch.of(column);
    if (watch != nullptr && watch->passLeft != 0) return passText(p, n, ascii, *watch, cell);
    const uint64_t hash = bytesHash(p, n);
    uint64_t key = 0;
    if (!mTexts.find(p, n, hash, key)) return newText(p, n, hash, ascii, cell, watch);
    if (watch != nullptr) watch->count(false, mTexts.spilled());
    cell.value = key;
    return true;
  }

  // A text of a column of new texts: straight to the hand-over.
  __attribute__((noinline)) bool passText(const char* p, size_t n, bool ascii, ColumnWatch& watch, Cell& cell) {
    if (n >= (size_t{1} << 31)) return false;  // beyond the local table's 32-bit lengths
    --watch.passLeft;
    const uint64_t key = keyOf(p, n, ascii);
    if (key == 0) return false;
    cell.value = key;
    const bool staged = ascii && mKeyOf == nullptr ? mTexts.stageAscii(p, n, key)
                                                   : mTexts.stageWide(mWide.data(), mDecoded, key);
    if (!staged) mTexts.addOnce(p, n, key);
    return true;
  }

  // A text the table does not hold, with the hash of its bytes: added, and
  // counted as new for its column's `watch` (null: none).
  __attribute__((noinline)) bool newText(const char* p, size_t n, uint64_t hash, bool ascii, Cell& cell,
                                         ColumnWatch* watch) {
    if (watch != nullptr) watch->count(true, mTexts.spilled());
    if (n >= (size_t{1} << 31)) return false;  // beyond the local table's 32-bit lengths
    const uint64_t key = keyOf(p, n, ascii);
    if (key == 0) return false;  // the pool never stores under 0: let the sequential road probe
    cell.value = key;
    mTexts.add(p, n, hash, key);
    return true;
  }

  // The text key of a field's raw bytes. Unless the bytes are ASCII and keyed
  // as such, the field is decoded on the way: its mDecoded units in mWide.
  uint64_t keyOf(const char* p, size_t n, bool ascii) {
    if (ascii && mKeyOf == nullptr) return asciiTextKey(p, n);
    if (mWide.size() < n + 1) mWide.resize(n + 1);
    mDecoded = decodeField(mKind, p, n, mWide.data());
    const std::u16string_view t(mWide.data(), mDecoded);
    return mKeyOf ? mKeyOf(t) : textKey(t);
  }

  int mKind;
  LocalTexts& mTexts;
  KeyFn mKeyOf;
  std::vector<char16_t> mWide;
  size_t mDecoded = 0;  // units keyOf() decoded into mWide
  ColumnWatches mWatch;
};

}  // namespace
