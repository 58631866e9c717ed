#include "runtime/key_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/compare.h"
#include "runtime/convert.h"
#include "runtime/kind_ops.h"
#include "runtime/rational.h"

namespace telvar {

// --- Hashing ---

namespace {

// Tuples nested deeper than this are left to the linear search (the hash would recurse as deep).
constexpr int k_max_tuple_depth = 32;
constexpr std::uint64_t k_none_hash = 0x6e6f6e65ull;
constexpr std::uint64_t k_nan_hash = 0x6e616e21ull;
constexpr std::uint64_t k_tuple_seed = 0x7475706cull;

constexpr std::uint64_t mix(std::uint64_t x) { return py_hash_mix(x); }

std::uint64_t double_hash(double d) {
  std::uint64_t hash;
  if (py_number_hash(d, hash)) return hash;
  return k_nan_hash;  // a NaN equals nothing: any hash will do
}

// 32 bits, kept in the Str's header; 0 marks a hash not yet computed.
std::uint32_t str_hash(const PyStr& s) {
  if (s.hash == 0) {
    const std::uint64_t full = std::hash<std::string_view>{}(s.view());
    const auto folded = static_cast<std::uint32_t>(full ^ (full >> 32));
    s.hash = folded != 0 ? folded : 1;
  }
  return s.hash;
}

std::optional<std::uint64_t> key_hash(const PyValue& key, int depth) {
  switch (key.kind()) {
    case PyKind::None: return k_none_hash;
    case PyKind::Bool:
    case PyKind::Int: return double_hash(static_cast<double>(key.as_int()));
    case PyKind::Float: return double_hash(key.as_float());
    case PyKind::BigInt: {
      // Beyond the double range it can only equal a Fraction of the same value, which rounds to
      // the same infinity.
      const auto d = py_bigint_to_f64(key.as_mpz());
      if (d) return double_hash(*d);
      return double_hash(mpz_sgn(key.as_mpz()) < 0 ? -HUGE_VAL : HUGE_VAL);
    }
    case PyKind::Fraction: return double_hash(py_fraction_to_f64(key.as_fraction()));
    case PyKind::Complex: {
      // A Complex with no imaginary part equals the real numbers that convert to its real part.
      const std::uint64_t re = double_hash(key.complex_re());
      if (key.complex_im() == 0.0) return re;
      return mix(re ^ std::rotl(double_hash(key.complex_im()), 17));
    }
    case PyKind::Str: return str_hash(key.as_str());
    case PyKind::Tuple: {
      const PyTuple& t = key.payload<PyTuple>();
      if (t.hash != 0) return t.hash;
      if (depth >= k_max_tuple_depth) return std::nullopt;
      std::uint64_t h = k_tuple_seed;
      for (const PyValue& item : key.tuple_items()) {
        const auto item_hash = key_hash(item, depth + 1);
        if (!item_hash) return std::nullopt;
        h = mix(h ^ *item_hash) + 0x9e3779b97f4a7c15ull;
      }
      // Kept folded, as a Str's is (the index folds every hash to 32 bits anyway).
      const auto folded = static_cast<std::uint32_t>(h ^ (h >> 32));
      t.hash = folded != 0 ? folded : 1;
      return t.hash;
    }
    case PyKind::Expr:
    case PyKind::Poly:
    case PyKind::Mpf: {
      const auto hash = py_kind_ops(key.kind()).hash;
      if (!hash) return std::nullopt;
      return hash(key);
    }
    default: return std::nullopt;
  }
}

// Stands in the slots of keys of other kinds (and in free slots): no text has its length, so a Str
// probe passes it over without a test of its own.
const PyStr k_not_a_str(SIZE_MAX, 0, false);

std::size_t linear_find(PyKeyView keys, const PyValue& key) {
  const std::size_t n = keys.size();
  for (std::size_t i = 0; i < n; ++i)
    if (py_eq(keys[i], key)) return i;
  return n;
}

}  // namespace

std::optional<std::uint64_t> py_key_hash_rules(const PyValue& key) { return key_hash(key, 0); }

namespace {

const char* unhashable_name(const PyValue& key, int depth) {
  switch (key.kind()) {
    case PyKind::List:
    case PyKind::Dict:
    case PyKind::Set: return py_type_name(key.kind());
    case PyKind::Tuple:
      if (depth >= k_max_tuple_depth) return nullptr;
      for (const PyValue& item : key.tuple_items())
        if (const char* name = unhashable_name(item, depth + 1)) return name;
      return nullptr;
    default: return nullptr;
  }
}

}  // namespace

std::optional<PyError> py_unhashable_rules(const PyValue& key) {
  // A tuple whose items all hash is hashable: its hash, kept for the lookup that follows, settles it
  // in the one walk the lookup needed anyway.
  if (key.is_tuple() && key_hash(key, 0)) return std::nullopt;
  if (const char* name = unhashable_name(key, 0)) return py_type_error(std::string("unhashable type: '") + name + "'");
  return std::nullopt;
}

// --- The index ---

void PyKeyIndex::reserve(std::size_t keys) {
  std::size_t size = slots_.empty() ? 32 : slots_.size();
  while (size < 2 * keys) size *= 2;
  if (size > slots_.size()) grow(size);
}

void PyKeyIndex::grow(std::size_t size) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(size, Slot{0, k_empty, &k_not_a_str});
  mask_ = slots_.size() - 1;
  used_ = 0;
  // Old slots go in by position so that equal hashes stay in position order along their chain.
  std::vector<Slot> live;
  live.reserve(old.size() / 2);
  for (const Slot& s : old)
    if (s.position != k_empty) live.push_back(s);
  std::sort(live.begin(), live.end(), [](const Slot& a, const Slot& b) { return a.position < b.position; });
  for (const Slot& s : live) insert(s);
}

void PyKeyIndex::insert(const Slot& slot) {
  std::size_t i = slot.hash & mask_;
  while (slots_[i].position != k_empty) i = (i + 1) & mask_;
  slots_[i] = slot;
  ++used_;
}

void PyKeyIndex::extend(const PyKeyView& keys) {
  for (; covered_ < keys.size(); ++covered_) {
    const auto position = static_cast<std::uint32_t>(covered_);
    const PyValue& key = keys[covered_];
    std::uint64_t hash;
    if (!py_key_hash_to(key, hash)) {
      linear_.push_back(position);
      continue;
    }
    if (2 * (used_ + 1) > slots_.size()) grow(slots_.empty() ? 32 : 2 * slots_.size());
    insert({fold(hash), position, key.is_str() ? &key.as_str() : &k_not_a_str});
  }
  str_ready_ = linear_.empty() && !slots_.empty() ? covered_ : SIZE_MAX;
}

std::size_t PyKeyIndex::find(PyKeyView keys, const PyValue& key) {
  std::uint64_t hash;
  if (!py_key_hash_to(key, hash)) [[unlikely]]
    return linear_find(keys, key);  // an unindexed key may equal any key
  catch_up(keys);
  return find_hashed(keys, key, fold(hash));
}

void PyKeyIndex::catch_up(const PyKeyView& keys) {
  if (covered_ != keys.size()) [[unlikely]] {
    // Appends only: a key index never points past the keys it was built over.
    if (covered_ > keys.size()) *this = PyKeyIndex();
    extend(keys);
  }
}

[[gnu::always_inline]] inline std::size_t PyKeyIndex::probe(const PyKeyView& keys, const PyValue& key, std::uint32_t folded,
                              std::size_t& end_of_chain) const {
  std::size_t best = keys.size();
  end_of_chain = 0;
  if (!slots_.empty()) [[likely]] {
    const Slot* slots = slots_.data();
    const std::size_t mask = mask_;
    // Equal hashes were inserted in position order along one chain, so the first equal key on it
    // is the first in the container.
    std::size_t i = folded & mask;
    for (; slots[i].position != k_empty; i = (i + 1) & mask) {
      if (slots[i].hash == folded && py_eq(keys[slots[i].position], key)) {
        best = slots[i].position;
        break;
      }
    }
    end_of_chain = i;
  }
  if (!linear_.empty()) [[unlikely]] {
    for (const std::uint32_t position : linear_) {
      if (position >= best) break;
      if (py_eq(keys[position], key)) return position;
    }
  }
  return best;
}

std::size_t PyKeyIndex::find_hashed(const PyKeyView& keys, const PyValue& key, std::uint32_t folded) const {
  std::size_t end_of_chain;
  return probe(keys, key, folded, end_of_chain);
}

[[gnu::always_inline]] inline std::size_t PyKeyIndex::find_or_claim(const PyKeyView& keys, const PyValue& key) {
  if (covered_ != keys.size()) [[unlikely]]
    catch_up(keys);
  const auto position = static_cast<std::uint32_t>(covered_);
  std::uint64_t hash;
  if (!py_key_hash_to(key, hash)) [[unlikely]] {
    const std::size_t at = linear_find(keys, key);
    if (at < keys.size()) return at;
    linear_.push_back(position);
    ++covered_;
    str_ready_ = SIZE_MAX;
    return at;
  }
  // Room first, so that the free slot ending the key's chain is where it goes: one probe both
  // searches and places.
  if (2 * (used_ + 1) > slots_.size()) grow(slots_.empty() ? 32 : 2 * slots_.size());
  const std::uint32_t folded = fold(hash);
  std::size_t free_slot;
  const std::size_t at = probe(keys, key, folded, free_slot);
  if (at < keys.size()) return at;
  slots_[free_slot] = {folded, position, key.is_str() ? &key.as_str() : &k_not_a_str};
  ++used_;
  ++covered_;
  str_ready_ = linear_.empty() ? covered_ : SIZE_MAX;
  return at;
}

std::size_t PyKeyIndex::store_rows(std::vector<PyPair>& pairs, std::span<const PyValue> keys,
                                   std::span<const PyValue> values, std::size_t r) {
  catch_up(PyKeyView(pairs));  // the first few pairs went in by the linear search
  if (!linear_.empty() || slots_.empty()) return r;
  // Rows that fit: room for their pairs, and slots that stay at most half full.
  const std::size_t rows = std::min(keys.size(), values.size());
  const std::size_t end =
      r + std::min({rows - r, pairs.capacity() - pairs.size(), slots_.size() / 2 - std::min(used_, slots_.size() / 2)});
  Slot* const slots = slots_.data();
  const std::size_t mask = mask_;
  std::size_t position = covered_;
  for (; r < end; ++r) {
    const PyValue& key = keys[r];
    std::uint64_t hash;
    if (!py_key_hash_to(key, hash)) [[unlikely]]
      break;  // left to the linear search: find_or_claim takes it
    const std::uint32_t folded = fold(hash);
    std::size_t i = folded & mask;
    // Equal hashes lie in position order along one chain: the first equal key is the dict's.
    bool found = false;
    for (; slots[i].position != k_empty; i = (i + 1) & mask) {
      if (slots[i].hash == folded && py_eq(pairs[slots[i].position].first, key)) {
        found = true;
        break;
      }
    }
    if (found) {
      pairs[slots[i].position].second = values[r];
      continue;
    }
    slots[i] = {folded, static_cast<std::uint32_t>(position), key.is_str() ? &key.as_str() : &k_not_a_str};
    ++position;
    pairs.emplace_back(key, values[r]);
  }
  used_ += position - covered_;
  covered_ = position;
  str_ready_ = covered_;
  return r;
}

std::size_t py_key_find(PyKeyIndex& index, PyKeyView keys, const PyValue& key) {
  if (keys.size() < k_key_index_min) return linear_find(keys, key);
  return index.find(keys, key);
}

// --- Container lookups ---

void py_key_index_free(PyKeyIndex* index) noexcept { delete index; }

namespace {

PyKeyIndex& index_of(PyKeyIndex*& slot) {
  if (!slot) slot = new PyKeyIndex();
  return *slot;
}

// The index may have grown or been rebuilt: the dict's copy of its hot part follows.
void follow_index(PyDict& cell, const PyKeyIndex& index) {
  cell.str_slots = index.slots();
  cell.str_mask = index.mask();
  cell.str_ready_bytes = index.str_ready() == SIZE_MAX ? SIZE_MAX : index.str_ready() * sizeof(PyPair);
}

// The full search of a dict, through its index once the pairs are many.
std::size_t dict_find_searched(const PyValue& dict, const PyValue& key) {
  auto& cell = const_cast<PyDict&>(dict.payload<PyDict>());
  const PyKeyView keys(cell.pairs);
  if (keys.size() < k_key_index_min) return linear_find(keys, key);
  PyKeyIndex& index = index_of(cell.index);
  const std::size_t at = index.find(keys, key);
  follow_index(cell, index);
  return at;
}

// The position of a key whose 32-bit hash is kept (a Str's or a Tuple's) among a dict's pairs through
// the slots alone, or SIZE_MAX when it is absent; `same(slot)` tells whether the slot's key equals it.
// The caller has checked that the slots cover every pair and leave none to the linear search, so only
// a key on the chain can equal it.
template <class Same>
[[gnu::always_inline]] inline std::size_t probe_kept(const PyDict& cell, std::uint32_t hash, Same same) {
  const PyKeySlot* const slots = cell.str_slots;
  const std::size_t mask = cell.str_mask;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const PyKeySlot& slot = slots[i];
    if (slot.hash == hash) {
      if (same(slot)) return slot.position;
    } else if (slot.position == PyKeyIndex::k_empty) {
      return SIZE_MAX;  // a free slot: its hash is 0, which no kept hash is
    }
  }
}

// probe_kept of a Str, for texts of any length, the short ones compared inline.
std::size_t probe_str_slots(const PyDict& cell, const PyStr& s) {
  const std::size_t n = s.len;
  if (n <= k_short_key_bytes)
    return probe_kept(cell, s.hash, [&](const PyKeySlot& k) { return k.str->len == n && py_short_key_eq(s, *k.str); });
  return probe_kept(cell, s.hash, [&](const PyKeySlot& k) { return py_str_eq(*k.str, s); });
}

// What probe_tuple_slots answers when a key on the chain needs more than its inline comparison.
constexpr std::size_t k_needs_search = SIZE_MAX - 1;

// probe_kept of a Tuple key whose hash is kept, as a key looked up again has it: compared only with
// the keys of its chain, and only inline, so that the lookup calls nothing and saves no registers.
// A key on the chain that needs the full comparison (an item of another kind, a long text, a key
// that is no Tuple, the nesting guard closed) leaves the whole search to the caller:
// k_needs_search.
[[gnu::always_inline]] inline std::size_t probe_tuple_slots(const PyDict& cell, const PyValue& key) {
  if (!py_compare_guard_open()) [[unlikely]]
    return k_needs_search;
  const PyPair* const pairs = cell.pairs.data();
  const std::span<const PyValue> items = key.tuple_items();
  bool unsure = false;
  const std::size_t at = probe_kept(cell, key.payload<PyTuple>().hash, [&](const PyKeySlot& k) __attribute__((always_inline)) {
    const PyValue& held = pairs[k.position].first;
    const int flat = held.is_tuple() ? py_flat_tuples_eq(held.tuple_items(), items) : -1;
    unsure = flat < 0;
    return flat != 0;  // unsure ends the probe too
  });
  return unsure ? k_needs_search : at;
}

}  // namespace

std::size_t py_dict_find(const PyValue& dict, const PyValue& key) {
  const PyDict& cell = dict.payload<PyDict>();
  if (py_dict_slots_answer(cell, key)) {
    const PyStr& s = key.as_str();
    str_hash(s);
    const std::size_t at = probe_str_slots(cell, s);
    return at == SIZE_MAX ? cell.pairs.size() : at;
  }
  // A Tuple whose hash is kept, as a key looked up again is: compared only with the keys of its chain.
  if (key.is_tuple() && key.payload<PyTuple>().hash != 0 && py_dict_slots_cover(cell)) {
    const std::size_t at = probe_tuple_slots(cell, key);
    if (at != k_needs_search) return at == SIZE_MAX ? cell.pairs.size() : at;
  }
  return dict_find_searched(dict, key);
}

namespace {

// py_dict_tuple_value of a key of any length but two.
[[gnu::noinline]] const PyValue* tuple_value_any(const PyDict& cell, const PyValue& key) {
  const std::size_t at = probe_tuple_slots(cell, key);
  return at >= k_needs_search ? nullptr : &cell.pairs[at].second;
}

}  // namespace

const PyValue* py_dict_tuple_value(const PyValue& dict, const PyValue& key) {
  const PyDict& cell = dict.payload<PyDict>();
  if (key.payload<PyTuple>().hash == 0 || cell.borrow < 0 || !py_dict_slots_cover(cell)) return nullptr;
  // A pair, the usual tuple key, is compared with no loop over its items, so its probe keeps fewer
  // values in registers and saves fewer of them; any other length goes apart.
  if (key.payload<PyTuple>().size != 2) return tuple_value_any(cell, key);
  const std::size_t at = probe_tuple_slots(cell, key);
  return at >= k_needs_search ? nullptr : &cell.pairs[at].second;
}

bool py_dict_all_keys_hashed(const PyValue& dict) {
  const PyDict& cell = dict.payload<PyDict>();
  return cell.index && cell.index->str_ready() == cell.pairs.size();
}

bool py_dict_expect(const PyValue& dict, std::size_t keys) {
  auto& cell = const_cast<PyDict&>(dict.payload<PyDict>());
  const std::size_t held = cell.pairs.size();
  // Past the bound the pairs grow one by one instead, so the outcome is that of the stores.
  if (keys > held && !py_pairs_reserve(dict, keys - held)) return false;
  if (keys < k_key_index_min) return true;
  PyKeyIndex& index = index_of(cell.index);
  index.reserve(keys);
  follow_index(cell, index);
  return true;
}

void py_dict_store_new(const PyValue& dict, const PyValue& key, const PyValue& value) {
  auto& cell = const_cast<PyDict&>(dict.payload<PyDict>());
  std::vector<PyPair>& pairs = cell.pairs;
  if (pairs.size() == pairs.capacity()) [[unlikely]] {
    static_cast<void>(py_dict_setitem(dict, key, PyValue(value)));  // grows its room, charged
    return;
  }
  const PyKeyView keys(pairs);
  std::size_t at;
  if (keys.size() < k_key_index_min) {
    at = linear_find(keys, key);
  } else {
    PyKeyIndex& index = index_of(cell.index);
    at = index.find_or_claim(keys, key);
    follow_index(cell, index);
  }
  if (at < pairs.size())
    pairs[at].second = value;
  else
    pairs.emplace_back(key, value);
}

void py_dict_store_new_rows(const PyValue& dict, std::span<const PyValue> keys, std::span<const PyValue> values) {
  auto& cell = const_cast<PyDict&>(dict.payload<PyDict>());
  std::vector<PyPair>& pairs = cell.pairs;
  const std::size_t rows = std::min(keys.size(), values.size());
  std::size_t r = 0;
  // The first few go by the plain store (a linear search, and the index made once the keys are many).
  for (; r < rows && (pairs.size() < k_key_index_min || !cell.index); ++r) py_dict_store_new(dict, keys[r], values[r]);
  if (r == rows) return;
  // The rest in one loop with the index's find_or_claim inline: a call per key cost more than the claim.
  PyKeyIndex& index = *cell.index;
  r = index.store_rows(pairs, keys, values, r);
  for (; r < rows && pairs.size() < pairs.capacity(); ++r) {
    const PyKeyView held(pairs);
    const std::size_t at = index.find_or_claim(held, keys[r]);
    if (at < pairs.size())
      pairs[at].second = values[r];
    else
      pairs.emplace_back(keys[r], values[r]);
  }
  follow_index(cell, index);
  for (; r < rows; ++r) py_dict_store_new(dict, keys[r], values[r]);
}

std::size_t py_set_find(const PyValue& set, const PyValue& item) {
  auto& cell = const_cast<PyList&>(set.payload<PyList>());
  const PyKeyView keys(cell.items);
  if (keys.size() < k_key_index_min) return linear_find(keys, item);
  return index_of(cell.index).find(keys, item);
}

}  // namespace telvar
