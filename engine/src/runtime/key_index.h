// A hash index over the keys of a Dict or the items of a Set (or a vector of values), beside the
// linear search that defines their semantics. Only kinds whose equality a hash can respect are
// indexed: None, Bool, Int, BigInt, Float, Fraction, Complex, Str, tuples of these, and a kind whose
// table of operations (kind_ops.h) gives a hash (none does yet: an mpf may equal numbers that round
// to different doubles). Numbers hash through their correctly rounded double (-0.0 folded into
// 0.0), so every pair py_eq finds equal collides, an Int and a Float that meet as doubles
// included. Other keys stay in a linear part that is searched as before; a lookup answers the
// first equal position of the two, so insertion order and "the first equal key wins" hold as under
// the plain search.
//
// --- Hashing ---
// --- Key views ---
// --- The index ---
// --- Container lookups ---
// --- Inline fast paths ---
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "runtime/value.h"

namespace telvar {

// --- Hashing ---

// The hash of a key, equal for any two keys py_eq finds equal; nothing for a kind the index leaves
// to the linear search. A Str's hash is kept in the Str once computed.
inline std::optional<std::uint64_t> py_key_hash(const PyValue& key);
// The rules behind py_key_hash; a Str's hash is computed and kept here.
std::optional<std::uint64_t> py_key_hash_rules(const PyValue& key);

// TypeError "unhashable type: '…'" for a key no dict or set may hold (a list, dict or set, itself or
// inside a tuple), or nothing. Checked where a key is stored or looked up, as the hash is asked for there.
std::optional<PyError> py_unhashable_rules(const PyValue& key);
inline std::optional<PyError> py_unhashable(const PyValue& key) {
  if (key.is_str() || key.is_int() || key.is_float()) [[likely]]
    return std::nullopt;
  if (key.is_tuple() && key.payload<PyTuple>().hash != 0) return std::nullopt;  // a kept hash: every item hashed
  return py_unhashable_rules(key);
}

// --- Key views ---

// The keys of a container in position order: the items of a vector of values, or the first of
// each pair of a dict.
class PyKeyView {
 public:
  PyKeyView(std::span<const PyValue> items) noexcept
      : first_(reinterpret_cast<const char*>(items.data())), stride_(sizeof(PyValue)), size_(items.size()) {}
  PyKeyView(std::span<const PyPair> pairs) noexcept
      : first_(reinterpret_cast<const char*>(pairs.data())), stride_(sizeof(PyPair)), size_(pairs.size()) {}
  PyKeyView(const std::vector<PyValue>& items) noexcept : PyKeyView(std::span<const PyValue>(items)) {}
  PyKeyView(const std::vector<PyPair>& pairs) noexcept : PyKeyView(std::span<const PyPair>(pairs)) {}

  const PyValue& operator[](std::size_t i) const noexcept {
    return *reinterpret_cast<const PyValue*>(first_ + i * stride_);
  }
  std::size_t size() const noexcept { return size_; }

 private:
  const char* first_;
  std::size_t stride_;
  std::size_t size_;
};

// --- The index ---

// Containers below this size are searched linearly: the search is as quick as a hash there.
inline constexpr std::size_t k_key_index_min = 8;

// One slot of a key index. A free slot has hash 0 and position PyKeyIndex::k_empty: a Str's hash
// is never 0, so a probe for a Str meets a free slot only where the hashes differ.
struct PyKeySlot {
  std::uint32_t hash;      // the key's hash folded to 32 bits (a Str's kept hash as it is)
  std::uint32_t position;  // k_empty when free
  // The key when it is a Str, so that a Str probe compares it without reading the keys; for any
  // other kind (and a free slot) a stand-in no text's length equals.
  const PyStr* str;
};

class PyKeyIndex {
 public:
  static constexpr std::uint32_t k_empty = UINT32_MAX;

  // The first position whose key equals `key` (py_eq, the container's key first), or keys.size().
  // Keys appended since the last call are indexed first; keys before them must be unchanged.
  std::size_t find(PyKeyView keys, const PyValue& key);
  // Room for `keys` keys in all without a rebuild on the way (a container about to take them).
  void reserve(std::size_t keys);

  // The slots answer for a Str key alone (see py_dict_str_home_value) once they cover this many keys
  // and no key is left to the linear search; SIZE_MAX while they cannot.
  std::size_t str_ready() const noexcept { return str_ready_; }
  const PyKeySlot* slots() const noexcept { return slots_.data(); }
  std::size_t mask() const noexcept { return mask_; }

 private:
  using Slot = PyKeySlot;
  static std::uint32_t fold(std::uint64_t hash) { return static_cast<std::uint32_t>(hash ^ (hash >> 32)); }

  void extend(const PyKeyView& keys);
  void catch_up(const PyKeyView& keys);  // extend over keys appended since, or anew after a shrink
  std::size_t find_hashed(const PyKeyView& keys, const PyValue& key, std::uint32_t folded) const;
  // find, and where the key is absent it is indexed at position keys.size(): the caller appends it
  // there before the next call. Inline in the dict stores of its own file, the hottest path of a
  // dict being built, so only they call it.
  std::size_t find_or_claim(const PyKeyView& keys, const PyValue& key);
  friend void py_dict_store_new(const PyValue& dict, const PyValue& key, const PyValue& value);
  friend void py_dict_store_new_rows(const PyValue& dict, std::span<const PyValue> keys,
                                     std::span<const PyValue> values);
  // find_or_claim and the store of each row from `r` on, into `pairs` (the keys this index covers),
  // while the keys hash inline and both the pairs and the slots have room: the loop of a dict being
  // built, with the index's state in registers. The row it stopped at.
  std::size_t store_rows(std::vector<PyPair>& pairs, std::span<const PyValue> keys, std::span<const PyValue> values,
                         std::size_t r);
  // find_hashed, with the free slot that ends the key's chain in `end_of_chain` (where the key would go).
  std::size_t probe(const PyKeyView& keys, const PyValue& key, std::uint32_t folded, std::size_t& end_of_chain) const;
  void insert(const Slot& slot);
  void grow(std::size_t size);  // to `size` slots, a power of two that holds every key

  std::vector<Slot> slots_;              // open addressing, a power of two, at most half full
  std::vector<std::uint32_t> linear_;    // positions of keys without a hash, ascending
  std::size_t covered_ = 0;              // keys at positions below this are indexed
  std::size_t used_ = 0;                 // occupied slots
  std::size_t mask_ = 0;                 // slots_.size() - 1 once there are slots
  std::size_t str_ready_ = SIZE_MAX;     // covered_ while linear_ is empty and there are slots
};

// The first position in `keys` equal to `key`, or keys.size(): through `index` when the keys are
// many, by the plain linear search otherwise. `index` is a cache the caller keeps with the keys.
std::size_t py_key_find(PyKeyIndex& index, PyKeyView keys, const PyValue& key);

// --- Container lookups ---

// The position of `key` among a Dict's pairs (of `item` among a Set's items), or the count when it
// is absent; the caller holds a read borrow of the container. The container keeps its index.
std::size_t py_dict_find(const PyValue& dict, const PyValue& key);
std::size_t py_set_find(const PyValue& set, const PyValue& item);
// Room in a Dict for `keys` keys in all (its pairs and its index), made once for a dict about to take
// them; false (and no room made for the pairs) where it would pass the byte bound.
bool py_dict_expect(const PyValue& dict, std::size_t keys);
// dict[key] = value in a Dict being built, which nothing else holds (so no borrow is taken and no key
// can read it): the key hashed once for both its search and its place in the index.
void py_dict_store_new(const PyValue& dict, const PyValue& key, const PyValue& value);
// py_dict_store_new of keys[r] with values[r] for each row r of the shorter span, in order.
void py_dict_store_new_rows(const PyValue& dict, std::span<const PyValue> keys, std::span<const PyValue> values);

// The value paired with a short Str key in a Dict, found in its home slot (the one its hash names,
// where most keys sit) of the index's slots kept in the dict; null otherwise (the key absent or further
// along its chain, its hash not kept yet, a long text, a key of another kind, a dict too small for an
// index, pairs appended since the index was last updated, keys left to the linear search), and the
// caller then takes the full search, py_dict_find, which answers through the slots too where they
// serve. It reads the pairs without a borrow: the caller runs no other code meanwhile and has checked
// that no write borrow is held.
// Inline with no loop and no call, so that the caller's fast path fits in the registers a call may
// clobber and saves none.
inline PyValue* py_dict_str_home_value(const PyDict& cell, const PyValue& key);

// A one-off search structure over values that do not move while it is used (a snapshot, the
// result being built): linear while they are few, indexed once they are many.
class PyValueFinder {
 public:
  bool contains(std::span<const PyValue> values, const PyValue& x) { return find(values, x) < values.size(); }
  std::size_t find(std::span<const PyValue> values, const PyValue& x) { return py_key_find(index_, values, x); }

 private:
  PyKeyIndex index_;
};

// The value paired with a Tuple key whose hash is kept (as a key looked up again has it), found
// through the slots kept in the dict; null where they do not answer (see py_dict_str_home_value), the
// key is absent, a key on its chain needs more than the inline comparison of Ints and short texts, or
// the dict is being written to: the caller then takes the full search. No borrow is taken: the
// comparison it makes runs no other code.
const PyValue* py_dict_tuple_value(const PyValue& dict, const PyValue& key);

// Whether every key of a Dict is in its index, none left to the linear search (false for a dict too
// small for an index).
bool py_dict_all_keys_hashed(const PyValue& dict);

// --- Inline fast paths ---

// Texts up to this long are compared inline, longer ones through memcmp.
inline constexpr std::size_t k_short_key_bytes = 16;

// Two Strs of the same length whose kept hashes are equal: equal texts; false for texts longer
// than k_short_key_bytes, which the caller then compares in full. A text shorter than a word is read
// as the one word that ends at its NUL, reaching back over the hash and the zeroed bytes before it
// (equal in both), a longer one as a word from each end; the reads stay inside both blocks, with
// no call. The reads are placed by `a`'s length: callers pass the text looked up as `a`, whose length
// is at hand before the held key's is read, so the reads of both texts need not wait for the latter.
[[gnu::always_inline]] inline bool py_short_key_eq(const PyStr& a, const PyStr& b) noexcept {
  const char* p = a.data();
  const char* q = b.data();
  const std::size_t n = a.len;
  const auto diff = [&](std::ptrdiff_t at) {
    std::uint64_t x, y;
    std::memcpy(&x, p + at, sizeof x);
    std::memcpy(&y, q + at, sizeof y);
    return x ^ y;
  };
  const auto end = static_cast<std::ptrdiff_t>(n) + 1;  // past the NUL
  if (n < 8) [[likely]]
    return diff(end - 8) == 0;
  return n <= k_short_key_bytes && (diff(0) | diff(end - 9)) == 0;
}

// Whether a dict's slots cover every pair and leave none to the linear search.
[[gnu::always_inline]] inline bool py_dict_slots_cover(const PyDict& cell) {
  const auto bytes = static_cast<std::size_t>(reinterpret_cast<const char*>(std::to_address(cell.pairs.end())) -
                                              reinterpret_cast<const char*>(cell.pairs.data()));
  return bytes == cell.str_ready_bytes;
}
// Whether a dict's slots alone answer for `key` (see py_dict_str_home_value).
[[gnu::always_inline]] inline bool py_dict_slots_answer(const PyDict& cell, const PyValue& key) {
  return key.is_str() && py_dict_slots_cover(cell);
}

[[gnu::always_inline]] inline PyValue* py_dict_str_home_value(const PyDict& cell, const PyValue& key) {
  if (!py_dict_slots_answer(cell, key)) return nullptr;
  const PyStr& s = key.as_str();
  const std::size_t n = s.len;
  // A hash not kept yet is 0, which no Str slot holds; other slots hold a stand-in whose length no
  // text has. Either way the lookup goes on to the full search.
  const PyKeySlot& slot = cell.str_slots[s.hash & cell.str_mask];
  if (slot.hash != s.hash || slot.str->len != n || !py_short_key_eq(s, *slot.str)) return nullptr;
  return &const_cast<PyDict&>(cell).pairs[slot.position].second;
}

// The finaliser of splitmix64: every input bit reaches every output bit.
constexpr std::uint64_t py_hash_mix(std::uint64_t x) noexcept {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// A number's hash through its double, in `out`; false for NaN (which equals nothing), left to the
// rules' own.
inline bool py_number_hash(double d, std::uint64_t& out) noexcept {
  if (d != d) [[unlikely]]
    return false;
  if (d == 0.0) d = 0.0;  // -0.0 == 0.0
  out = py_hash_mix(std::bit_cast<std::uint64_t>(d));
  return true;
}

// py_key_hash into `out`, false for a kind left to the linear search. The index's loops use this
// form: an optional handed back through memory stalled each of them on its own stores.
inline bool py_key_hash_to(const PyValue& key, std::uint64_t& out) {
  if (key.is_str()) [[likely]] {
    const std::uint32_t kept = key.as_str().hash;
    if (kept != 0) [[likely]] {
      out = kept;
      return true;
    }
  } else if (key.is_int()) {  // inline: the keys of a dict built from a range or zip are mostly these
    if (py_number_hash(static_cast<double>(key.as_int()), out)) return true;
  } else if (key.is_float()) {
    if (py_number_hash(key.as_float(), out)) return true;
  } else if (key.is_tuple()) {
    const std::uint32_t kept = key.payload<PyTuple>().hash;
    if (kept != 0) {
      out = kept;
      return true;
    }
  }
  const auto hash = py_key_hash_rules(key);
  if (!hash) return false;
  out = *hash;
  return true;
}

inline std::optional<std::uint64_t> py_key_hash(const PyValue& key) {
  std::uint64_t hash;
  if (py_key_hash_to(key, hash)) return hash;
  return std::nullopt;
}

}  // namespace telvar
