// The texts of an edit command's saved cells, by text key: each value holds the text's
// UTF-16LE code units and its 2-byte NUL, without a count. They are not pool references.
//
// A table of keys with open addressing over bytes kept in chunks that never move: a
// command that saves the texts of millions of cells pays a slot and the bytes for each
// text, not a heap node and a string. A key's bytes stay where they were put until the
// map is cleared or destroyed (the views it hands out stay valid that long; a move
// keeps them too). Walks in table order, which is no order a reader may rely on.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "store/memory/Alloc.h"
#include "store/pool/TextKey.h"

class TextMap {
  struct Slot;

 public:
  using value_type = std::pair<uint64_t, std::string_view>;

  class const_iterator {
   public:
    const value_type& operator*() const { return mValue; }
    const value_type* operator->() const { return &mValue; }
    const_iterator& operator++() {
      ++mAt;
      settle();
      return *this;
    }
    bool operator==(const const_iterator& other) const { return mAt == other.mAt; }

   private:
    friend class TextMap;
    const_iterator(const Slot* at, const Slot* end) : mAt(at), mEnd(end) { settle(); }
    void settle() {
      while (mAt != mEnd && mAt->text == nullptr) ++mAt;
      if (mAt != mEnd) mValue = {mAt->key, bytesAt(mAt->text)};
    }
    const Slot* mAt;
    const Slot* mEnd;
    value_type mValue;  // of the slot at mAt
  };

  TextMap() = default;
  TextMap(std::initializer_list<value_type> texts) {
    for (const auto& [key, bytes] : texts) emplace(key, bytes);
  }
  TextMap(TextMap&& other) noexcept { swap(other); }
  TextMap& operator=(TextMap&& other) noexcept {
    TextMap gone(std::move(other));
    swap(gone);
    return *this;
  }
  TextMap(const TextMap&) = delete;
  TextMap& operator=(const TextMap&) = delete;

  size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  const_iterator begin() const { return {mSlots.data(), mSlots.data() + mSlots.size()}; }
  const_iterator end() const { return {mSlots.data() + mSlots.size(), mSlots.data() + mSlots.size()}; }

  const_iterator find(uint64_t key) const {
    if (mSize == 0) return end();
    const Slot& s = mSlots[slotOf(key)];
    return s.text == nullptr ? end() : const_iterator(&s, mSlots.data() + mSlots.size());
  }
  size_t count(uint64_t key) const { return find(key) == end() ? 0 : 1; }

  // The table's slots, for a caller that keeps a value per text beside the map: a slot
  // keeps its number while the map is not changed.
  static constexpr size_t NO_SLOT = SIZE_MAX;
  size_t slotCount() const { return mSlots.size(); }
  // The slot holding `key`, or NO_SLOT.
  size_t slotFor(uint64_t key) const {
    if (mSize == 0) return NO_SLOT;
    const size_t i = slotOf(key);
    return mSlots[i].text == nullptr ? NO_SLOT : i;
  }
  // The key and bytes of a used slot.
  uint64_t slotKey(size_t i) const { return mSlots[i].key; }
  std::string_view slotBytes(size_t i) const { return bytesAt(mSlots[i].text); }
  // Asks the processor for the bytes of used slot i. Changes nothing.
  void prefetchBytes(size_t i) const { __builtin_prefetch(mSlots[i].text); }
  // Asks the processor for the slot where a look-up of `key` starts. Changes nothing.
  void prefetch(uint64_t key) const {
    if (!mSlots.empty()) __builtin_prefetch(&mSlots[size_t(mixKeyBits(key)) & (mSlots.size() - 1)]);
  }

  // Adds `key` with a copy of `bytes` unless the map holds it; true when added. Throws
  // std::bad_alloc with the map unchanged.
  bool emplace(uint64_t key, std::string_view bytes) {
    reserveOneMore();
    Slot& s = mSlots[slotOf(key)];
    if (s.text != nullptr) return false;
    s = {key, keep(bytes)};
    ++mSize;
    return true;
  }
  // Sets `key`'s bytes to a copy of `bytes`, added or replaced (the old copy stays in
  // the chunks until clear()). Throws std::bad_alloc with the map unchanged.
  void assign(uint64_t key, std::string_view bytes) {
    reserveOneMore();
    Slot& s = mSlots[slotOf(key)];
    const bool added = s.text == nullptr;
    s = {key, keep(bytes)};
    mSize += added;
  }

  void clear() {
    mSlots.clear();
    mChunks.clear();
    mSize = 0;
    mNext = nullptr;
    mRoom = 0;
    mChunkBytes = 0;
  }

 private:
  // A key and where its text lies in the chunks: its length (a size_t, unaligned), then
  // its bytes. A free slot has no text.
  struct Slot {
    uint64_t key = 0;
    const char* text = nullptr;
  };
  static constexpr size_t FIRST_SLOTS = 8, FIRST_CHUNK = 256, LARGEST_CHUNK = size_t(1) << 20;

  static std::string_view bytesAt(const char* text) {
    size_t len;
    std::memcpy(&len, text, sizeof len);
    return {text + sizeof len, len};
  }
  // The slot holding `key`, or the free slot where it would go. The table is never
  // full (at most three quarters of its slots are used), so the walk ends.
  size_t slotOf(uint64_t key) const {
    const size_t mask = mSlots.size() - 1;
    size_t i = size_t(mixKeyBits(key)) & mask;
    while (mSlots[i].text != nullptr && mSlots[i].key != key) i = (i + 1) & mask;
    return i;
  }
  // Room for one more key at no more than three quarters' load: the table doubled when
  // not.
  void reserveOneMore() {
    if ((mSize + 1) * 4 <= mSlots.size() * 3) return;
    allocfail::check(allocfail::TEXTS);
    std::vector<Slot> grown(mSlots.empty() ? FIRST_SLOTS : mSlots.size() * 2);
    mSlots.swap(grown);
    for (const Slot& s : grown)
      if (s.text != nullptr) mSlots[slotOf(s.key)] = s;
  }
  // A copy of `bytes`, after its length, in the chunks.
  const char* keep(std::string_view bytes) {
    const size_t len = bytes.size(), need = sizeof len + len;
    if (need > mRoom) {
      allocfail::check(allocfail::TEXTS);
      const size_t last = mChunks.empty() ? FIRST_CHUNK / 2 : mChunkBytes;
      const size_t chunkBytes = std::max(need, std::min(last * 2, LARGEST_CHUNK));
      mChunks.reserve(mChunks.size() + 1);
      mChunks.push_back(std::make_unique_for_overwrite<char[]>(chunkBytes));
      mChunkBytes = chunkBytes;
      mNext = mChunks.back().get();
      mRoom = chunkBytes;
    }
    char* at = mNext;
    std::memcpy(at, &len, sizeof len);
    if (len != 0) std::memcpy(at + sizeof len, bytes.data(), len);
    mNext += need;
    mRoom -= need;
    return at;
  }
  void swap(TextMap& other) noexcept {
    std::swap(mSlots, other.mSlots);
    std::swap(mSize, other.mSize);
    std::swap(mChunks, other.mChunks);
    std::swap(mNext, other.mNext);
    std::swap(mRoom, other.mRoom);
    std::swap(mChunkBytes, other.mChunkBytes);
  }

  std::vector<Slot> mSlots;  // a power of two of them, or none; at most 3/4 used
  size_t mSize = 0;          // slots used
  std::vector<std::unique_ptr<char[]>> mChunks;
  char* mNext = nullptr;  // the free bytes of the last chunk: mRoom of them
  size_t mRoom = 0;
  size_t mChunkBytes = 0;  // the last chunk's size
};
