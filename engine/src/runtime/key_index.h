// A hash index over the keys of a Dict or the items of a Set (or a vector of values), beside the
// linear search that defines their semantics. Only kinds whose equality a hash can respect are
// indexed: None, Bool, Int, BigInt, Float, Fraction, Complex, Str and tuples of these. Numbers hash
// through their correctly rounded double (-0.0 folded into 0.0), so every pair py_eq finds equal
// collides, an Int and a Float that meet as doubles included. Other keys stay in a linear part that
// is searched as before; a lookup answers the first equal position of the two, so insertion order
// and "the first equal key wins" hold as under the plain search.
//
// --- Hashing ---
// --- Key views ---
// --- The index ---
// --- Container lookups ---
// --- Inline fast paths ---
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "runtime/compare.h"
#include "runtime/value.h"

namespace telvar {

// --- Hashing ---

// The hash of a key, equal for any two keys py_eq finds equal; nothing for a kind the index leaves
// to the linear search. A Str's hash is kept in the Str once computed.
inline std::optional<std::uint64_t> py_key_hash(const PyValue& key);
// The rules behind py_key_hash; a Str's hash is computed and kept here.
std::optional<std::uint64_t> py_key_hash_rules(const PyValue& key);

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

class PyKeyIndex {
 public:
  // What find_str answers when the slots alone cannot.
  static constexpr std::size_t k_unanswered = SIZE_MAX;

  // The first position whose key equals `key` (py_eq, the container's key first), or keys.size().
  // Keys appended since the last call are indexed first; keys before them must be unchanged.
  std::size_t find(PyKeyView keys, const PyValue& key);
  // The same for a Str key whose hash is kept, through the slots alone and without a call:
  // k_unanswered when that cannot answer (keys appended since the last find, or keys the index
  // leaves to the linear search), and find must.
  std::size_t find_str(PyKeyView keys, const PyStr& key) const;

 private:
  struct Slot {
    std::uint32_t hash;      // the key's hash folded to 32 bits (a Str's kept hash as it is)
    std::uint32_t position;  // k_empty when free
    const PyStr* str;        // the key when it is a Str: find_str compares it without reading the keys
  };
  static constexpr std::uint32_t k_empty = UINT32_MAX;
  static std::uint32_t fold(std::uint64_t hash) { return static_cast<std::uint32_t>(hash ^ (hash >> 32)); }

  // find_str's probe once the Str is known to be ready; out of line for longer texts, whose
  // comparison calls memcmp (a call in the inline probe makes every caller save registers).
  std::size_t probe_str(PyKeyView keys, const PyStr& key) const;
  std::size_t probe_long_str(PyKeyView keys, const PyStr& key) const;
  void extend(PyKeyView keys);
  void insert(const Slot& slot);
  void grow();

  std::vector<Slot> slots_;              // open addressing, a power of two, at most half full
  std::vector<std::uint32_t> linear_;    // positions of keys without a hash, ascending
  std::size_t covered_ = 0;              // keys at positions below this are indexed
  std::size_t used_ = 0;                 // occupied slots
  std::size_t mask_ = 0;                 // slots_.size() - 1 once there are slots
  // The key count at which the slots alone answer for a Str (covered_ while no key is left to the
  // linear search and there are slots, else k_unanswered): find_str's one test before it probes.
  std::size_t str_ready_ = k_unanswered;
};

// The first position in `keys` equal to `key`, or keys.size(): through `index` when the keys are
// many, by the plain linear search otherwise. `index` is a cache the caller keeps with the keys.
std::size_t py_key_find(PyKeyIndex& index, PyKeyView keys, const PyValue& key);

// --- Container lookups ---

// The position of `key` among a Dict's pairs (of `item` among a Set's items), or the count when it
// is absent; the caller holds a read borrow of the container. The container keeps its index.
inline std::size_t py_dict_find(const PyValue& dict, const PyValue& key);
// The rules behind py_dict_find.
std::size_t py_dict_find_rules(const PyValue& dict, const PyValue& key);
// The position of a Str key among a Dict's pairs through its index alone, or
// PyKeyIndex::k_unanswered when that cannot answer (see PyKeyIndex::find_str). Reads the pairs
// without a borrow: the caller runs no other code meanwhile and has checked that no write borrow is
// held.
inline std::size_t py_dict_find_str(const PyDict& cell, const PyValue& key);
// The value paired with a Str key found so, or null when the key is absent or the index cannot
// answer (the caller then takes the full search); the same conditions as py_dict_find_str.
inline PyValue* py_dict_str_value(const PyDict& cell, const PyValue& key);
std::size_t py_set_find(const PyValue& set, const PyValue& item);

// A one-off search structure over values that do not move while it is used (a snapshot, the
// result being built): linear while they are few, indexed once they are many.
class PyValueFinder {
 public:
  bool contains(std::span<const PyValue> values, const PyValue& x) { return find(values, x) < values.size(); }
  std::size_t find(std::span<const PyValue> values, const PyValue& x) { return py_key_find(index_, values, x); }

 private:
  PyKeyIndex index_;
};

// --- Inline fast paths ---

inline std::size_t PyKeyIndex::find_str(PyKeyView keys, const PyStr& key) const {
  if (key.hash == 0 || str_ready_ != keys.size()) return k_unanswered;
  if (key.len > 16) [[unlikely]]
    return probe_long_str(keys, key);
  return probe_str(keys, key);
}

inline std::size_t PyKeyIndex::probe_str(PyKeyView keys, const PyStr& key) const {
  const std::uint32_t hash = key.hash;
  const Slot* const slots = slots_.data();
  const std::size_t mask = mask_;
  for (std::size_t i = hash & mask; slots[i].position != k_empty; i = (i + 1) & mask) {
    // Only a Str equals a Str: another kind on the chain is passed over.
    if (slots[i].hash == hash && slots[i].str && py_str_eq(*slots[i].str, key)) return slots[i].position;
  }
  return keys.size();
}

inline std::size_t py_dict_find_str(const PyDict& cell, const PyValue& key) {
  if (!key.is_str() || !cell.index) return PyKeyIndex::k_unanswered;
  return cell.index->find_str(cell.pairs, key.as_str());
}

inline PyValue* py_dict_str_value(const PyDict& cell, const PyValue& key) {
  const std::size_t at = py_dict_find_str(cell, key);
  if (at >= cell.pairs.size()) return nullptr;
  return &const_cast<PyDict&>(cell).pairs[at].second;
}

inline std::size_t py_dict_find(const PyValue& dict, const PyValue& key) {
  if (const std::size_t at = py_dict_find_str(dict.payload<PyDict>(), key); at != PyKeyIndex::k_unanswered)
      [[likely]]
    return at;
  return py_dict_find_rules(dict, key);
}

inline std::optional<std::uint64_t> py_key_hash(const PyValue& key) {
  if (key.is_str()) [[likely]] {
    const std::uint32_t kept = key.as_str().hash;
    if (kept != 0) [[likely]]
      return kept;
  }
  return py_key_hash_rules(key);
}

}  // namespace telvar
