// Methods of Str values. ASCII texts (flagged on the payload) index bytes directly and never
// decode; other texts walk their UTF-8 with the helpers of unicode.h. Searches run on bytes: UTF-8
// is self-synchronising, so a byte match of a well-formed needle always starts on a character.
//
// --- Text views and errors ---
// --- Arguments ---
// --- Search: find, index, count ---
// --- Case: upper, lower, capitalize, title ---
// --- Strip ---
// --- Split, splitlines ---
// --- Join, replace ---
// --- Padding: center, ljust, rjust, zfill ---
// --- Prefix and suffix ---
// --- Character classes ---
// --- Dispatch ---
// --- translate ---
#include "runtime/str_methods.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/name_word.h"
#include "base/unicode.h"
#include "runtime/compare.h"
#include "runtime/iter.h"
#include "runtime/methods.h"
#include "runtime/text.h"

namespace telvar {

namespace {

// --- Text views and errors ---

// The receiver's bytes with its cached character count.
struct Text {
  std::string_view s;
  std::size_t n;  // characters
  bool ascii;

  explicit Text(const PyStr& p) : s(p.view()), n(p.char_count), ascii(p.is_ascii) {}
  Text(std::string_view bytes, std::size_t chars, bool is_ascii) : s(bytes), n(chars), ascii(is_ascii) {}

  // Byte offset of character i (i <= n).
  std::size_t offset(std::size_t i) const { return ascii ? i : unicode::utf8_offset(s, i); }
  // Character index of byte offset b (a character boundary).
  std::size_t index_of(std::size_t b) const { return ascii ? b : unicode::utf8_count(s.substr(0, b)); }
  // The text from character `start` on.
  Text tail(std::size_t start) const {
    if (start == 0) return *this;
    return {s.substr(offset(start)), n - start, ascii};
  }
};

PyError memory_error() { return py_memory_error(); }

// Whether a text of `bytes` bytes fits under the thread's byte bound.
bool text_fits(std::size_t bytes) { return py_mem_fits(py_mem_text_bytes(bytes)); }

// Whether `count` pieces cut from a text of `bytes` bytes, and the list holding them, fit under the
// byte bound.
bool pieces_fit(std::size_t count, std::size_t bytes) {
  return py_mem_fits(count * (py_mem_text_bytes(0) + k_py_mem_item_bytes) + bytes);
}

bool is_continuation(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

// Byte offset of the character that ends at byte `end` (end > 0).
std::size_t prev_char_start(std::string_view s, std::size_t end) {
  std::size_t p = end - 1;
  while (p > 0 && is_continuation(s[p])) --p;
  return p;
}

// The UTF-8 length of the first character of a non-empty text.
std::size_t first_char_len(std::string_view s) {
  std::size_t p = 0;
  unicode::utf8_next(s, p);
  return p;
}

// A Str of known size and character count written in place: one allocation, no second scan.
class StrBuilder {
 public:
  StrBuilder(std::size_t bytes, std::size_t chars, bool ascii)
      : value_(py_str_new_uninit(bytes, chars, ascii, &p_)) {
#ifndef NDEBUG
    end_ = p_ + bytes;
#endif
  }
  void append(std::string_view s) {
    py_copy_bytes(p_, s.data(), s.size());
    p_ += s.size();
  }
  void append_repeated(std::string_view unit, std::size_t count) {
    if (unit.size() == 1) {
      std::memset(p_, unit[0], count);
      p_ += count;
      return;
    }
    for (std::size_t i = 0; i < count; ++i) append(unit);
  }
  void append_char(char32_t c) {
    char buf[4];
    std::size_t n;
    if (c < 0x80) {
      buf[0] = static_cast<char>(c);
      n = 1;
    } else if (c < 0x800) {
      buf[0] = static_cast<char>(0xC0 | (c >> 6));
      buf[1] = static_cast<char>(0x80 | (c & 0x3F));
      n = 2;
    } else if (c < 0x10000) {
      buf[0] = static_cast<char>(0xE0 | (c >> 12));
      buf[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      buf[2] = static_cast<char>(0x80 | (c & 0x3F));
      n = 3;
    } else {
      buf[0] = static_cast<char>(0xF0 | (c >> 18));
      buf[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      buf[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      buf[3] = static_cast<char>(0x80 | (c & 0x3F));
      n = 4;
    }
    append({buf, n});
  }
  PyValue take() {
    assert(p_ == end_ && "the size given up front matches what was written");
    return std::move(value_);
  }

 private:
  char* p_ = nullptr;
  PyValue value_;
#ifndef NDEBUG
  const char* end_;  // only take()'s check reads it
#endif
};

// UTF-8 length of a scalar value.
std::size_t utf8_len(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Sixteen bytes as one vector (SSE2 on x86-64), for the byte-by-byte maps of texts of 16 bytes or
// more: each block is read and written whole, the last one overlapping the one before.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

Bytes16 splat16(unsigned char c) { return Bytes16{} + c; }

// An ASCII block with the case of its letters flipped, `from` being 'a' for upper() and 'A' for
// lower(): a letter is a byte that lies less than 26 past `from`; its 0x20 bit flips the case.
Bytes16 flip_case16(Bytes16 v, unsigned char from) {
  return v ^ (reinterpret_cast<Bytes16>(v - splat16(from) < splat16(26)) & splat16(0x20));
}

// A block with every byte `from` made `from ^ flip`.
Bytes16 replace_byte16(Bytes16 v, Bytes16 from, Bytes16 flip) { return v ^ (reinterpret_cast<Bytes16>(v == from) & flip); }

// Writes map(block) for every 16-byte block of the n >= 16 bytes at src to out. A byte's result
// must depend on its own source byte only: the last block overlaps the one before, and writing a
// byte twice then changes nothing.
template <class Map>
void map_blocks16(const char* src, char* out, std::size_t n, Map map) {
  const auto one = [&](std::size_t at) {
    Bytes16 v;
    std::memcpy(&v, src + at, 16);
    v = map(v);
    std::memcpy(out + at, &v, 16);
  };
  std::size_t at = 0;
  for (; at + 16 <= n; at += 16) one(at);
  if (at < n) one(n - 16);
}

// --- Arguments ---

// Width of center, ljust, rjust and zfill: `missing` names the Type error of an absent width.
Result<std::int64_t, PyError> width_arg(std::span<const PyValue> args, const char* missing) {
  if (args.empty()) return py_type_error(missing);
  return py_as_i64(args[0]);
}

// The optional start argument (position 1) of the searches; n + 1 means past the end.
Result<std::size_t, PyError> start_arg(const Text& t, std::span<const PyValue> args) {
  if (args.size() < 2) return std::size_t{0};
  return py_str_tail_from(t.n, args[1]);
}

// --- Search: find, index, count ---

constexpr std::size_t k_not_found = static_cast<std::size_t>(-1);

// Whether n bytes (sizeof(Word) <= n <= 2 * sizeof(Word)) at a and b are equal, compared as a first
// and a last word (overlapping).
template <class Word>
bool same_ends(const char* a, const char* b, std::size_t n) {
  Word a0, a1, b0, b1;
  std::memcpy(&a0, a, sizeof(Word));
  std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
  std::memcpy(&b0, b, sizeof(Word));
  std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// Whether the n bytes at a and b are equal; short runs (the rest of a word after its first byte)
// compare inline, cheaper than a call of memcmp.
bool same_bytes(const char* a, const char* b, std::size_t n) {
  if (n > 16) return std::memcmp(a, b, n) == 0;
  if (n >= 8) return same_ends<std::uint64_t>(a, b, n);
  if (n >= 4) return same_ends<std::uint32_t>(a, b, n);
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// hay.find(needle, from), the same answers: memchr finds each place of the needle's first byte and
// the rest is compared inline.
std::size_t find_bytes(std::string_view hay, std::string_view needle, std::size_t from = 0) {
  const std::size_t m = needle.size();
  if (from > hay.size()) return std::string_view::npos;
  if (m == 0) return from;
  if (m > hay.size() - from) return std::string_view::npos;
  const char* const base = hay.data();
  const char* p = base + from;
  const char* const last = base + hay.size() - m;  // the last place a match may start
  const char first = needle[0];
  while (true) {
    p = static_cast<const char*>(std::memchr(p, first, static_cast<std::size_t>(last - p) + 1));
    if (!p) return std::string_view::npos;
    if (same_bytes(p + 1, needle.data() + 1, m - 1)) return static_cast<std::size_t>(p - base);
    if (p == last) return std::string_view::npos;
    ++p;
  }
}

// Character index of the first occurrence of `sub` at or after the start argument, else
// k_not_found.
// The search reads the receiver's bytes in place: no copy of the Text view, whose fields were just
// stored (a wide reload of them stalls on store forwarding).
Result<std::size_t, PyError> find_index(const Text& t, std::span<const PyValue> args) {
  if (args.empty() || !args[0].is_str()) [[unlikely]]
    return py_str_arg(args, 0).error();
  const std::string_view needle = args[0].str_view();
  std::size_t start = 0;
  std::string_view hay = t.s;
  if (args.size() >= 2) {
    auto from = py_str_tail_from(t.n, args[1]);
    if (!from) return from.error();
    start = *from;
    if (start > t.n) return k_not_found;
    hay.remove_prefix(t.offset(start));
  }
  const std::size_t at = find_bytes(hay, needle);
  if (at == std::string_view::npos) return k_not_found;
  return start + (t.ascii ? at : unicode::utf8_count(hay.substr(0, at)));
}

PyResult str_find(const Text& t, std::span<const PyValue> args) {
  auto at = find_index(t, args);
  if (!at) return at.error();
  return py_int(*at == k_not_found ? -1 : static_cast<std::int64_t>(*at));
}

PyResult str_index(const Text& t, std::span<const PyValue> args) {
  auto at = find_index(t, args);
  if (!at) return at.error();
  if (*at == k_not_found) return py_value_error("substring not found");
  return py_int(static_cast<std::int64_t>(*at));
}

PyResult str_count(const Text& t, std::span<const PyValue> args) {
  auto sub = py_str_arg(args, 0);
  if (!sub) return sub.error();
  auto start = start_arg(t, args);
  if (!start) return start.error();
  if (*start > t.n) return py_int(0);
  const Text tail = t.tail(*start);
  const std::string_view needle = (*sub)->view();
  if (needle.empty()) return py_int(static_cast<std::int64_t>(tail.n + 1));
  std::int64_t count = 0;
  for (std::size_t at = find_bytes(tail.s, needle); at != std::string_view::npos;
       at = find_bytes(tail.s, needle, at + needle.size()))
    ++count;
  return py_int(count);
}

// --- Case: upper, lower, capitalize, title ---

// upper() or lower() of a text: an ASCII one is mapped straight into the new Str (one allocation,
// no second scan for non-ASCII bytes).
// Takes the Str, not its Text: its caller's inline path then builds nothing for it.
[[gnu::noinline]] PyResult change_case(const PyStr& s, bool to_upper) {
  const Text t(s);
  if (!t.ascii) {
    // A character may map to three (U+0390 upper-cases to three), so the bound is asked as it grows.
    const std::size_t most = py_text_max_bytes();
    auto mapped = to_upper ? unicode::upper(t.s, most) : unicode::lower(t.s, most);
    if (!mapped) return memory_error();
    return py_str_new(*mapped);
  }
  char* out;
  PyResult result = py_str_new_uninit(t.s.size(), t.n, true, &out);
  const unsigned char from = to_upper ? 'a' : 'A';
  const std::size_t n = t.s.size();
  if (n >= 16) {
    map_blocks16(t.s.data(), out, n, [from](Bytes16 v) { return flip_case16(v, from); });
    return result;
  }
  std::size_t i = 0;
  // Eight bytes at a time: every byte is below 0x80, so adding 0x80 - from sets a byte's high bit
  // when it is at least `from`, adding 0x80 - (from + 26) when it is past the last letter, and no
  // sum carries into the next byte. The letters' high bits, moved to 0x20, flip the case.
  constexpr std::uint64_t k_ones = 0x0101010101010101u;
  const std::uint64_t at_least_first = (0x80u - from) * k_ones;
  const std::uint64_t past_last = (0x80u - from - 26u) * k_ones;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, t.s.data() + i, 8);
    const std::uint64_t letters = (w + at_least_first) & ~(w + past_last) & (0x80 * k_ones);
    w ^= letters >> 2;
    std::memcpy(out + i, &w, 8);
  }
  // The last bytes as one more word overlapping the previous one: each byte's result depends on
  // its own source byte only, so writing one twice changes nothing.
  if (i < n && n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, t.s.data() + n - 8, 8);
    const std::uint64_t letters = (w + at_least_first) & ~(w + past_last) & (0x80 * k_ones);
    w ^= letters >> 2;
    std::memcpy(out + n - 8, &w, 8);
    i = n;
  }
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(t.s[i]);
    out[i] = static_cast<char>(static_cast<unsigned char>(c - from) < 26 ? c ^ 0x20 : c);
  }
  return result;
}

// upper() (from 'a') or lower() (from 'A') of a text, inline in its method: an ASCII text of a pooled
// size is mapped sixteen bytes at a time into a pooled block, from its start through its NUL (which
// maps to itself), so the last block needs no overlap. Each block read
// or written lies within its text's block, every one of which has its class's full size. Any other
// text, or a pool without a block, goes to change_case.
template <unsigned char From>
[[gnu::always_inline]] inline PyResult ascii_case(const PyStr& s) {
  const std::size_t n = s.len;
  if (k_py_str_room >= 16 && s.is_ascii && py_mem_text_bytes(n) <= k_pool_max_bytes) [[likely]] {
    char* out;
    PyValue r = py_str_new_uninit_pooled(n, n, true, &out);
    if (r.has_value()) [[likely]] {
      const char* const src = s.data();
      std::size_t at = 0;
      do {
        Bytes16 v;
        std::memcpy(&v, src + at, 16);
        v = flip_case16(v, From);
        std::memcpy(out + at, &v, 16);
        at += 16;
      } while (at <= n);
      return r;
    }
  }
  return change_case(s, From == 'a');
}

// First character in upper case, the rest in lower case, appended to `out`; false when the text would
// pass the byte bound, which the case mapping may make it do (nothing more is appended then).
bool capitalize_to(std::string& out, std::string_view word) {
  if (word.empty()) return true;
  if (unicode::is_ascii(word)) {
    if (!text_fits(out.size() + word.size())) return false;
    const std::size_t from = out.size();
    out.append(word);
    char* p = out.data() + from;
    if (*p >= 'a' && *p <= 'z') *p ^= 0x20;
    for (std::size_t i = 1; i < word.size(); ++i)
      if (p[i] >= 'A' && p[i] <= 'Z') p[i] ^= 0x20;
    return true;
  }
  std::size_t pos = 0;
  const char32_t first = unicode::utf8_next(word, pos);
  if (!text_fits(out.size() + 12)) return false;  // at most three characters of four bytes
  for (char32_t c : unicode::char_upper(first)) unicode::utf8_append(out, c);
  const std::size_t most = py_text_max_bytes();
  const std::size_t room = most > out.size() ? most - out.size() : 0;
  // Lowering the whole word keeps the context of a final sigma; its head is the first
  // character's own lower mapping, which is dropped again.
  const std::string head = unicode::utf8_encode(unicode::char_lower(first));
  const std::optional<std::string> lowered = unicode::lower(word, room + head.size());
  if (!lowered) return false;
  if (lowered->compare(0, head.size(), head) == 0) {
    out.append(*lowered, head.size());
    return true;
  }
  const std::optional<std::string> rest = unicode::lower(word.substr(pos), room);
  if (!rest) return false;
  out.append(*rest);
  return true;
}

PyResult str_capitalize(const PyValue& self) {
  const std::string_view s = self.str_view();
  if (s.empty()) return self;
  std::string out;
  out.reserve(s.size());
  if (!capitalize_to(out, s)) return memory_error();
  return py_str_new(out);
}

// Words are cut at U+0020 only, so every run of spaces is kept as it stands.
PyResult str_title(const PyValue& self) {
  const std::string_view s = self.str_view();
  std::string out;
  out.reserve(s.size());
  std::size_t from = 0;
  while (true) {
    const std::size_t space = s.find(' ', from);
    if (!capitalize_to(out, s.substr(from, space == std::string_view::npos ? std::string_view::npos : space - from)))
      return memory_error();
    if (space == std::string_view::npos) break;
    out.push_back(' ');
    from = space + 1;
  }
  // The spaces between words were not asked for.
  if (!text_fits(out.size())) return memory_error();
  return py_str_new(out);
}

// --- Strip ---

enum class Ends { both, left, right };

// The characters of a strip argument: a byte table for ASCII, a list for the rest.
class CharSet {
 public:
  explicit CharSet(std::string_view chars) {
    for (std::size_t p = 0; p < chars.size();) {
      const char32_t c = unicode::utf8_next(chars, p);
      if (c < 0x80)
        ascii_[c] = true;
      else
        other_.push_back(c);
    }
  }
  bool contains(char32_t c) const {
    if (c < 0x80) return ascii_[c];
    for (char32_t o : other_)
      if (o == c) return true;
    return false;
  }

 private:
  std::array<bool, 128> ascii_{};
  std::u32string other_;
};

template <class Pred>
PyValue strip_by(const PyValue& self, Ends ends, Pred pred) {
  const std::string_view s = self.str_view();
  std::size_t b = 0;
  std::size_t e = s.size();
  if (ends != Ends::right) {
    while (b < e) {
      std::size_t p = b;
      if (!pred(unicode::utf8_next(s, p))) break;
      b = p;
    }
  }
  if (ends != Ends::left) {
    while (e > b) {
      const std::size_t p = prev_char_start(s, e);
      std::size_t q = p;
      if (!pred(unicode::utf8_next(s, q))) break;
      e = p;
    }
  }
  if (b == 0 && e == s.size()) return self;
  return py_str_new(s.substr(b, e - b));
}

PyResult str_strip(const PyValue& self, std::span<const PyValue> args, Ends ends) {
  if (args.empty()) return strip_by(self, ends, [](char32_t c) { return unicode::is_white_space(c); });
  auto chars = py_str_arg(args, 0);
  if (!chars) return chars.error();
  if ((*chars)->len == 0) return self;
  const CharSet set((*chars)->view());
  return strip_by(self, ends, [&set](char32_t c) { return set.contains(c); });
}

// --- Split, splitlines ---

// Bits of a mask over a short text (one bit per byte).
constexpr std::size_t k_mask_bits = 128;

// Bit i set where byte i of the ASCII word `w` (little-endian order of the text) is white space:
// ' ' or '\t' to '\r'. Every byte is below 0x80, so no sum below carries into the next byte.
std::uint64_t ascii_space_bits(std::uint64_t w) {
  constexpr std::uint64_t k_ones = 0x0101010101010101u, k_high = 0x80 * k_ones, k_low7 = 0x7F * k_ones;
  const std::uint64_t x = w ^ (0x20 * k_ones);
  const std::uint64_t blank = ~(((x & k_low7) + k_low7) | x) & k_high;  // exactly the zero bytes of x
  const std::uint64_t control = (w + (0x80 - 9) * k_ones) & ~(w + (0x80 - 14) * k_ones) & k_high;
  // Byte i's high bit, moved to bit 8i, then gathered into bit i.
  return (((blank | control) >> 7) * 0x0102040810204080u) >> 56;
}

#ifdef __SSE2__
// The same for the sixteen bytes at p: ' ' or a byte at most 4 past '\t'.
unsigned ascii_space_bits16(const char* p) {
  Bytes16 v;
  std::memcpy(&v, p, 16);
  const Bytes16 control = v - splat16('\t');
  const Bytes16 space = reinterpret_cast<Bytes16>(v == splat16(' ')) | reinterpret_cast<Bytes16>(control < splat16(5));
  return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(space)));
}
#endif

// The white space of an ASCII text of fewer bytes than Mask has bits, as a mask (bit i for byte i),
// with every bit past the text set, so that its last word ends. A short text's words are found from
// the mask's edges: a loop over the bytes would mispredict at every edge and cost more than the
// copies of a sentence's words.
template <class Mask>
Mask ascii_space_mask(std::string_view s) {
  Mask spaces = 0;
#ifdef __SSE2__
  if (s.size() >= 16) {
    // Sixteen bytes at a time; the last block overlaps the one before, its mask shifted to the
    // bytes not yet seen.
    const std::size_t n = s.size();
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) spaces |= static_cast<Mask>(ascii_space_bits16(s.data() + i)) << i;
    if (i < n) spaces |= static_cast<Mask>(ascii_space_bits16(s.data() + n - 16) >> (i - (n - 16))) << i;
  } else
#endif
  for (std::size_t i = 0; i < s.size(); i += 8) {
    std::uint64_t w = 0;
    if (i + 8 <= s.size())
      std::memcpy(&w, s.data() + i, 8);
    else  // the tail byte by byte, in registers (a short copy to memory would stall the load)
      for (std::size_t j = i; j < s.size(); ++j) w |= std::uint64_t{static_cast<unsigned char>(s[j])} << (8 * (j - i));
    spaces |= static_cast<Mask>(ascii_space_bits(w)) << i;
  }
  return spaces | ~Mask{0} << s.size();
}

// The pool's size class of a text of fewer than sixteen bytes: most words of a sentence.
constexpr std::size_t k_short_word_class = py_pool_class(py_mem_text_bytes(0));
static_assert(py_pool_class(py_mem_text_bytes(15)) == k_short_word_class);

// Where the next word goes, the pool's list of short blocks as taken so far, and the first slot whose
// block is not yet written off the pool's count. A local of the loop, kept in registers.
struct WordCursor {
  PyValue* slot;
  PyValue* settled;
  PyPoolBlock* free;
  std::size_t bytes;
};

// Makes the words of a short ASCII text, given by their bounds in order, into the slots of a list
// (None until then, so each is rebuilt without a release), counting their bytes. A word of fewer than
// sixteen bytes takes its block off the pool's list of that size, held in the cursor (the list's
// head and count are written back once, by finish); any other goes the usual way.
class ShortWords {
 public:
  // `s` is a Str's text: its NUL follows it.
  explicit ShortWords(std::string_view s) : s_(s) {
    if constexpr (k_py_str_room >= 16) {
      const std::size_t n = s.size();
      PyBytes16 last{}, zeros{};
      if (n >= 16) {
        base_ = n - 16;
        tail_from_ = n - 14;
        std::memcpy(&last, s.data() + base_, 16);
        std::memcpy(tail_, &last, 16);
      } else {
        std::memset(tail_, 0, 16);
        py_copy_bytes(tail_, s.data(), n);
      }
      std::memcpy(tail_ + 16, &zeros, 16);
    }
  }
  ShortWords(const ShortWords&) = delete;
  ShortWords& operator=(const ShortWords&) = delete;

  static WordCursor start(PyValue* slots) {
    return {slots, slots, k_py_str_room >= 16 ? t_py_pool.head[k_short_word_class] : nullptr, 0};
  }

  [[gnu::always_inline]] void make(WordCursor& c, std::size_t start, std::size_t len) const {
    if (len >= k_mask_bits) __builtin_unreachable();  // a word of a short text: a pooled block's size
    c.bytes += len;
    if (k_py_str_room >= 16 && len < 16 && c.free) [[likely]] {
      PyPoolBlock* const block = c.free;
      c.free = block->next;
      auto* text = new (block) PyStr(len, len, true);
      char* const out = reinterpret_cast<char*>(text + 1);
      // One sixteen-byte copy, with no branch on the length (a sentence's word lengths vary at
      // random), then the NUL.
      PyBytes16 w;
      std::memcpy(&w, start < tail_from_ ? s_.data() + start : tail_ + (start - base_), 16);
      std::memcpy(out, &w, 16);
      out[len] = '\0';
      new (c.slot++) PyValue(PyValue::adopt(PyKind::Str, text));
      return;
    }
    // The pool is as it should be while the block is taken the usual way.
    settle(c);
    make_other(c.slot++, s_.data() + start, len);
    c.settled = c.slot;
    if constexpr (k_py_str_room >= 16) c.free = t_py_pool.head[k_short_word_class];
  }

  // Writes the pool's list back and charges what the words take under the byte bound, once for all
  // of them: the same as one charge per word (nothing between asks the bound).
  static void finish(WordCursor& c, std::size_t words) {
    settle(c);
    py_mem_charge(words * py_mem_text_bytes(0) + c.bytes);
  }

 private:
  static void settle(WordCursor& c) {
    if constexpr (k_py_str_room >= 16) {
      PyPool& pool = t_py_pool;
      pool.head[k_short_word_class] = c.free;
      pool.count[k_short_word_class] -= static_cast<std::uint32_t>(c.slot - c.settled);
      c.settled = c.slot;
    }
  }

  [[gnu::noinline]] static void make_other(PyValue* slot, const char* word, std::size_t len) {
    char* out;
    new (slot) PyValue(py_str_new_uninit_uncharged(len, len, true, &out));
    py_copy_bytes(out, word, len);
  }

  std::string_view s_;
  // A word is read as sixteen bytes. Those from a start before tail_from_ lie within the text and its
  // NUL, and are read in place; a later start reads tail_, the text's last sixteen bytes (from base_)
  // or the whole of a shorter text, followed by zeros. (A copy of the whole text, read back at once,
  // stalled each read on the copy's stores.)
  std::size_t base_ = 0;
  std::size_t tail_from_ = 0;
  alignas(16) char tail_[32];
};

// The number of set bits, without a call (no population-count instruction is assumed).
constexpr unsigned count_bits(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<unsigned>((x * 0x0101010101010101u) >> 56);
}

// split() of an ASCII text, which needs no decoding: its white space is ' ' and '\t' to '\r', and
// every piece is ASCII.
PyResult split_ascii_whitespace(std::string_view s) {
  // Bitwise, so that the test compiles to no branch.
  const auto space = [](char c) { return (c == ' ') | (static_cast<unsigned char>(c - '\t') < 5); };
  const auto piece = [&](std::size_t start, std::size_t end) {
    char* out;
    PyValue part = py_str_new_uninit(end - start, end - start, true, &out);
    py_copy_bytes(out, s.data() + start, end - start);
    return part;
  };
  if (s.size() < 64) {
    const auto spaces = ascii_space_mask<std::uint64_t>(s);
    const std::uint64_t before = (spaces << 1) | 1;  // the place before the text counts as white space
    std::uint64_t starts = ~spaces & before, ends = spaces & ~before;
    const std::size_t words = count_bits(starts);
    if (!pieces_fit(words, s.size())) return memory_error();
    std::vector<PyValue> parts(words);
    const ShortWords made(s);
    WordCursor at = ShortWords::start(parts.data());
    // Each word's bounds are the lowest edges left.
    for (; starts != 0; starts &= starts - 1, ends &= ends - 1) {
      const auto start = static_cast<unsigned>(__builtin_ctzll(starts));
      made.make(at, start, static_cast<unsigned>(__builtin_ctzll(ends)) - start);
    }
    ShortWords::finish(at, words);
    return py_list_new(std::move(parts));
  }
  if (s.size() < k_mask_bits) {
    using Mask = unsigned __int128;
    const auto spaces = ascii_space_mask<Mask>(s);
    const Mask before = (spaces << 1) | 1;
    const Mask starts = ~spaces & before;
    const Mask ends = spaces & ~before;
    // The edges as byte offsets, a 64-bit half of a mask at a time (a 128-bit mask does not stay in
    // registers through the loop that makes the words).
    std::uint8_t first[k_mask_bits / 2], after[k_mask_bits / 2];
    std::size_t words = 0, ended = 0;
    for (unsigned half = 0; half < 2; ++half) {
      for (auto m = static_cast<std::uint64_t>(starts >> (64 * half)); m != 0; m &= m - 1)
        first[words++] = static_cast<std::uint8_t>(64 * half + static_cast<unsigned>(std::countr_zero(m)));
      for (auto m = static_cast<std::uint64_t>(ends >> (64 * half)); m != 0; m &= m - 1)
        after[ended++] = static_cast<std::uint8_t>(64 * half + static_cast<unsigned>(std::countr_zero(m)));
    }
    if (!pieces_fit(words, s.size())) return memory_error();
    std::vector<PyValue> parts(words);
    const ShortWords made(s);
    WordCursor at = ShortWords::start(parts.data());
    for (std::size_t k = 0; k < words; ++k) made.make(at, first[k], static_cast<std::uint8_t>(after[k] - first[k]));
    ShortWords::finish(at, words);
    return py_list_new(std::move(parts));
  }
  // The bounds of the first words are noted in one pass, so the list is allocated once at its size.
  constexpr std::size_t k_noted = 32;
  std::size_t starts[k_noted], ends[k_noted];
  std::size_t words = 0;
  for (std::size_t pos = 0;;) {
    while (pos < s.size() && space(s[pos])) ++pos;
    if (pos == s.size()) break;
    const std::size_t start = pos;
    while (pos < s.size() && !space(s[pos])) ++pos;
    if (words < k_noted) {
      starts[words] = start;
      ends[words] = pos;
    }
    ++words;
  }
  if (!pieces_fit(words, s.size())) return memory_error();
  std::vector<PyValue> parts;
  parts.reserve(words);
  if (words <= k_noted) {
    for (std::size_t i = 0; i < words; ++i) parts.push_back(piece(starts[i], ends[i]));
    return py_list_new(std::move(parts));
  }
  for (std::size_t pos = 0;;) {
    while (pos < s.size() && space(s[pos])) ++pos;
    if (pos == s.size()) break;
    const std::size_t start = pos;
    while (pos < s.size() && !space(s[pos])) ++pos;
    parts.push_back(piece(start, pos));
  }
  return py_list_new(std::move(parts));
}

PyResult split_whitespace(std::string_view s) {
  std::vector<PyValue> parts;
  std::size_t pos = 0;
  while (true) {
    while (pos < s.size()) {  // skip a run of white space
      std::size_t p = pos;
      if (!unicode::is_white_space(unicode::utf8_next(s, p))) break;
      pos = p;
    }
    if (pos == s.size()) break;
    const std::size_t start = pos;
    while (pos < s.size()) {
      std::size_t p = pos;
      if (unicode::is_white_space(unicode::utf8_next(s, p))) break;
      pos = p;
    }
    if (!pieces_fit(parts.size() + 1, pos - start)) return memory_error();
    parts.push_back(py_str_new(s.substr(start, pos - start)));
  }
  return py_list_new(std::move(parts));
}

// An empty separator cuts between every two characters, with an empty text first and last.
PyResult split_chars(const Text& t) {
  if (!pieces_fit(t.n + 2, t.s.size())) return memory_error();
  std::vector<PyValue> parts;
  parts.reserve(t.n + 2);
  parts.push_back(py_str_new({}));
  for (std::size_t p = 0; p < t.s.size();) {
    const std::size_t from = p;
    unicode::utf8_next(t.s, p);
    parts.push_back(py_str_new(t.s.substr(from, p - from)));
  }
  parts.push_back(py_str_new({}));
  return py_list_new(std::move(parts));
}

PyResult str_split(const Text& t, std::span<const PyValue> args) {
  if (args.empty()) return t.ascii ? split_ascii_whitespace(t.s) : split_whitespace(t.s);
  auto sep = py_str_arg(args, 0);
  if (!sep) return sep.error();
  const std::string_view needle = (*sep)->view();
  if (needle.empty()) return split_chars(t);
  std::size_t pieces = 1;
  if (needle.size() == 1)
    pieces += static_cast<std::size_t>(std::count(t.s.begin(), t.s.end(), needle[0]));
  else
    for (std::size_t at = find_bytes(t.s, needle); at != std::string_view::npos; at = find_bytes(t.s, needle, at + needle.size()))
      ++pieces;
  if (!pieces_fit(pieces, t.s.size())) return memory_error();
  std::vector<PyValue> parts;
  parts.reserve(pieces);
  std::size_t from = 0;
  for (std::size_t at = find_bytes(t.s, needle); at != std::string_view::npos; at = find_bytes(t.s, needle, from)) {
    parts.push_back(py_str_new(t.s.substr(from, at - from)));
    from = at + needle.size();
  }
  parts.push_back(py_str_new(t.s.substr(from)));
  return py_list_new(std::move(parts));
}

// Lines end at a line feed only; a carriage return right before it goes with it.
PyResult str_splitlines(std::string_view s) {
  std::vector<PyValue> lines;
  std::size_t from = 0;
  while (from < s.size()) {
    if (!pieces_fit(lines.size() + 1, s.size() - from)) return memory_error();
    const std::size_t nl = s.find('\n', from);
    if (nl == std::string_view::npos) {
      lines.push_back(py_str_new(s.substr(from)));
      break;
    }
    std::size_t end = nl;
    if (end > from && s[end - 1] == '\r') --end;
    lines.push_back(py_str_new(s.substr(from, end - from)));
    from = nl + 1;
  }
  return py_list_new(std::move(lines));
}

// --- Join, replace ---

PyResult join_items(const Text& sep, std::span<const PyValue> items) {
  std::size_t bytes = 0;
  std::size_t chars = 0;
  bool ascii = sep.ascii;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PyValue& item = items[i];
    if (!item.is_str())
      return py_type_error("sequence item " + std::to_string(i) + ": expected str instance, " +
                           py_type_name(item.kind()) + " found");
    bytes += item.as_str().len;
    chars += item.as_str().char_count;
    ascii = ascii && item.as_str().is_ascii;
  }
  if (items.empty()) return py_str_new({});
  if (items.size() == 1) return items[0];
  const std::size_t gaps = items.size() - 1;
  if (sep.n != 0 && gaps > k_str_max_chars / sep.n) return memory_error();
  chars += gaps * sep.n;
  if (chars > k_str_max_chars || !text_fits(bytes + gaps * sep.s.size())) return memory_error();
  StrBuilder out(bytes + gaps * sep.s.size(), chars, ascii);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out.append(sep.s);
    out.append(items[i].str_view());
  }
  return out.take();
}

PyResult str_join(const Text& sep, std::span<const PyValue> args) {
  if (args.empty()) return py_type_error("join");
  const PyValue& iterable = args[0];
  if (iterable.is_list() || iterable.is_tuple()) {  // no copy of the items
    auto items = iterable.items_read();
    return join_items(sep, *items);
  }
  auto items = py_iter(iterable);
  if (!items) {
    if (items.error().kind == PyErrorKind::Type) return py_type_error("can only join an iterable");
    return items.error();
  }
  return join_items(sep, *items);
}

[[gnu::noinline]] PyResult str_replace(const PyValue& self, const Text& t, std::span<const PyValue> args) {
  if (args.size() < 2 || !args[0].is_str() || !args[1].is_str()) [[unlikely]] {
    auto old_arg = py_str_arg(args, 0);
    if (!old_arg) return old_arg.error();
    return py_str_arg(args, 1).error();
  }
  const PyStr& old_str = args[0].as_str();
  const std::string_view old_s = old_str.view();
  const Text repl(args[1].as_str());
  if (old_s.empty()) {  // `repl` before every character and at the end
    const std::size_t slots = t.n + 1;
    if (repl.n != 0 && slots > k_str_max_chars / repl.n) return memory_error();
    if (t.n + slots * repl.n > k_str_max_chars) return memory_error();
    if (!text_fits(t.s.size() + slots * repl.s.size())) return memory_error();
    StrBuilder out(t.s.size() + slots * repl.s.size(), t.n + slots * repl.n, t.ascii && repl.ascii);
    out.append(repl.s);
    for (std::size_t p = 0; p < t.s.size();) {
      const std::size_t from = p;
      unicode::utf8_next(t.s, p);
      out.append(t.s.substr(from, p - from));
      out.append(repl.s);
    }
    return out.take();
  }
  if (old_s.size() == 1 && repl.s.size() == 1) {  // one byte for another: same length, one pass
    const char from = old_s[0], to = repl.s[0];
    const std::size_t first = t.s.find(from);
    if (first == std::string_view::npos) return self;
    if (!text_fits(t.s.size())) return memory_error();
    char* out;
    PyValue result = py_str_new_uninit(t.s.size(), t.n, t.ascii, &out);
    char* const dst = out;
    const char* const src = t.s.data();
    const std::size_t n = t.s.size();
    if (n >= 16) {
      const Bytes16 from_v = splat16(static_cast<unsigned char>(from));
      const Bytes16 flip_v = splat16(static_cast<unsigned char>(from ^ to));
      map_blocks16(src, dst, n, [&](Bytes16 v) { return replace_byte16(v, from_v, flip_v); });
      return result;
    }
    std::memcpy(dst, src, first);
    std::size_t i = first;
    // Eight bytes at a time: a byte of w ^ from is zero exactly where `from` is; its low seven bits
    // plus 0x7F set the high bit of every non-zero byte without a carry into the next byte.
    constexpr std::uint64_t k_ones = 0x0101010101010101u, k_low7 = 0x7F * k_ones;
    const std::uint64_t from_w = static_cast<unsigned char>(from) * k_ones;
    const std::uint64_t flip_w = static_cast<unsigned char>(from ^ to) * k_ones;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, src + i, 8);
      const std::uint64_t x = w ^ from_w;
      const std::uint64_t hits = ~(((x & k_low7) + k_low7) | x) & ~k_low7;
      w ^= (hits >> 7) * 0xFF & flip_w;
      std::memcpy(dst + i, &w, 8);
    }
    // The last bytes as one more word overlapping the previous one (each written byte depends on
    // its own source byte only).
    if (i < n && n >= 8) {
      std::uint64_t w;
      std::memcpy(&w, src + n - 8, 8);
      const std::uint64_t x = w ^ from_w;
      const std::uint64_t hits = ~(((x & k_low7) + k_low7) | x) & ~k_low7;
      w ^= (hits >> 7) * 0xFF & flip_w;
      std::memcpy(dst + n - 8, &w, 8);
      i = n;
    }
    for (; i < n; ++i) dst[i] = src[i] == from ? to : src[i];
    return result;
  }
  // A one-byte pattern is found by a byte search alone, without comparing the rest of a match.
  const auto find = [&](std::size_t from) {
    return old_s.size() == 1 ? t.s.find(old_s[0], from) : find_bytes(t.s, old_s, from);
  };
  std::size_t hits = 0;
  for (std::size_t at = find(0); at != std::string_view::npos; at = find(at + old_s.size())) ++hits;
  if (hits == 0) return self;
  const std::size_t old_n = old_str.char_count;
  if (repl.n > old_n) {
    const std::size_t growth = repl.n - old_n;
    if (hits > k_str_max_chars / growth || t.n + hits * growth > k_str_max_chars) return memory_error();
  }
  if (!text_fits(t.s.size() - hits * old_s.size() + hits * repl.s.size())) return memory_error();
  StrBuilder out(t.s.size() - hits * old_s.size() + hits * repl.s.size(), t.n - hits * old_n + hits * repl.n,
                 t.ascii && repl.ascii);
  std::size_t from = 0;
  for (std::size_t at = find(0); at != std::string_view::npos; at = find(from)) {
    out.append(t.s.substr(from, at - from));
    out.append(repl.s);
    from = at + old_s.size();
  }
  out.append(t.s.substr(from));
  return out.take();
}

// str_replace of a receiver, apart: the inline path's caller then keeps no frame for it.
[[gnu::noinline]] PyResult str_replace_rules(const PyValue& self, std::span<const PyValue> args) {
  return str_replace(self, Text(self.as_str()), args);
}

// Whether any byte of v is non-zero.
bool any_byte(Bytes16 v) {
#ifdef __SSE2__
  return _mm_movemask_epi8(reinterpret_cast<__m128i>(v)) != 0;
#else
  std::uint64_t lo, hi;
  std::memcpy(&lo, &v, 8);
  std::memcpy(&hi, reinterpret_cast<const char*>(&v) + 8, 8);
  return (lo | hi) != 0;
#endif
}

// replace() inline in its method for one byte by another in a text of a pooled size of at least
// sixteen bytes: the text is searched sixteen bytes at a time (the last block overlapping the one
// before) for any place of the byte, with no call, then mapped into a pooled block. The same answers
// as str_replace, which takes every other case: the text itself when the byte is absent, and a
// MemoryError only past the byte bound (a bound that the inline test cannot confirm is asked there).
[[gnu::always_inline]] inline PyResult str_replace_inline(const PyValue& self, std::span<const PyValue> args) {
  if (k_py_str_room >= 16 && args.size() >= 2 && args[0].is_str() && args[1].is_str()) [[likely]] {
    const PyStr& t = self.as_str();
    const PyStr& old_str = args[0].as_str();
    const PyStr& repl = args[1].as_str();
    const std::size_t n = t.len;
    if ((old_str.len ^ 1) + (repl.len ^ 1) == 0 && n >= 16 && py_mem_text_bytes(n) <= k_pool_max_bytes) [[likely]] {
      const char* const src = t.data();
      const Bytes16 from_v = splat16(static_cast<unsigned char>(old_str.data()[0]));
      const auto block_at = [src](std::size_t at) {
        Bytes16 v;
        std::memcpy(&v, src + at, 16);
        return v;
      };
      Bytes16 hits = reinterpret_cast<Bytes16>(block_at(n - 16) == from_v);
      for (std::size_t at = 0; at + 16 < n; at += 16) hits |= reinterpret_cast<Bytes16>(block_at(at) == from_v);
      if (!any_byte(hits)) return self;
      if (py_mem_fits_inline(py_mem_text_bytes(n))) [[likely]] {
        char* out;
        PyValue r = py_str_new_uninit_pooled(n, t.char_count, t.is_ascii, &out);
        if (r.has_value()) [[likely]] {
          const Bytes16 flip_v = splat16(static_cast<unsigned char>(old_str.data()[0] ^ repl.data()[0]));
          map_blocks16(src, out, n, [&](Bytes16 v) { return replace_byte16(v, from_v, flip_v); });
          return r;
        }
      }
    }
  }
  return str_replace_rules(self, args);
}

// --- Padding: center, ljust, rjust, zfill ---

enum class Pad { center, left_just, right_just };

PyResult str_pad(const PyValue& self, const Text& t, std::span<const PyValue> args, Pad how) {
  auto width = width_arg(args, "width");
  if (!width) return width.error();
  std::string_view fill = " ";
  if (args.size() >= 2) {
    auto fill_arg = py_str_arg(args, 1);
    if (!fill_arg) return fill_arg.error();
    const std::string_view f = (*fill_arg)->view();
    if (!f.empty()) fill = f.substr(0, first_char_len(f));
  }
  if (*width <= 0 || static_cast<std::uint64_t>(*width) <= t.n) return self;
  if (static_cast<std::uint64_t>(*width) > k_str_max_chars) return memory_error();
  const std::size_t w = static_cast<std::size_t>(*width);
  const std::size_t pad = w - t.n;
  if (!text_fits(t.s.size() + pad * fill.size())) return memory_error();
  std::size_t left = 0;
  switch (how) {
    case Pad::center:
      left = pad / 2 + (pad & w & 1);
      break;
    case Pad::left_just:
      left = 0;
      break;
    case Pad::right_just:
      left = pad;
      break;
  }
  StrBuilder out(t.s.size() + pad * fill.size(), w, t.ascii && fill.size() == 1);  // one byte: ASCII
  out.append_repeated(fill, left);
  out.append(t.s);
  out.append_repeated(fill, pad - left);
  return out.take();
}

PyResult str_zfill(const PyValue& self, const Text& t, std::span<const PyValue> args) {
  auto width = width_arg(args, "zfill");
  if (!width) return width.error();
  if (*width <= 0 || static_cast<std::uint64_t>(*width) <= t.n) return self;
  if (static_cast<std::uint64_t>(*width) > k_str_max_chars) return memory_error();
  const std::size_t zeros = static_cast<std::size_t>(*width) - t.n;
  const std::size_t sign = !t.s.empty() && (t.s[0] == '+' || t.s[0] == '-') ? 1 : 0;
  if (!text_fits(t.s.size() + zeros)) return memory_error();
  StrBuilder out(t.s.size() + zeros, t.n + zeros, t.ascii);
  out.append(t.s.substr(0, sign));
  out.append_repeated("0", zeros);
  out.append(t.s.substr(sign));
  return out.take();
}

// --- Prefix and suffix ---

bool has_affix(std::string_view tail, std::string_view affix, bool at_start) {
  if (affix.size() > tail.size()) return false;
  return at_start ? tail.substr(0, affix.size()) == affix : tail.substr(tail.size() - affix.size()) == affix;
}

PyResult str_affix(const Text& t, std::span<const PyValue> args, bool at_start) {
  if (args.empty()) return py_type_error("missing argument");
  const PyValue& what = args[0];
  if (!what.is_tuple()) {
    auto one = py_str_arg(args, 0);
    if (!one) return one.error();
    if (args.size() < 2) return py_bool(has_affix(t.s, (*one)->view(), at_start));
  }
  auto start = start_arg(t, args);
  if (!start) return start.error();
  if (*start > t.n) return py_bool(false);
  const std::string_view tail = t.tail(*start).s;
  if (!what.is_tuple()) return py_bool(has_affix(tail, what.str_view(), at_start));
  for (const PyValue& candidate : what.tuple_items()) {
    if (!candidate.is_str()) return py_type_error("a str is required");
    if (has_affix(tail, candidate.str_view(), at_start)) return py_bool(true);
  }
  return py_bool(false);
}

// --- Character classes ---

// Whether every character satisfies `pred`; false for the empty text.
template <class Pred>
bool all_chars(const Text& t, Pred pred) {
  if (t.s.empty()) return false;
  if (t.ascii) {
    for (char ch : t.s)
      if (!pred(static_cast<char32_t>(static_cast<unsigned char>(ch)))) return false;
    return true;
  }
  for (std::size_t p = 0; p < t.s.size();)
    if (!pred(unicode::utf8_next(t.s, p))) return false;
  return true;
}

// isupper and islower: some character alphabetic and none of the opposite case.
bool cased_only(const Text& t, bool (*opposite)(char32_t)) {
  bool alphabetic = false;
  for (std::size_t p = 0; p < t.s.size();) {
    const char32_t c = unicode::utf8_next(t.s, p);
    if (opposite(c)) return false;
    if (!alphabetic && unicode::is_alphabetic(c)) alphabetic = true;
  }
  return alphabetic;
}

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

}  // namespace

// --- Arguments ---

Result<const PyStr*, PyError> py_str_arg(std::span<const PyValue> args, std::size_t i) {
  if (i >= args.size()) return py_type_error("missing argument");
  if (!args[i].is_str()) return py_type_error("a str is required");
  return &args[i].as_str();
}

Result<std::size_t, PyError> py_str_tail_from(std::size_t n, const PyValue& start) {
  if (start.is_no_value() || start.is_none()) return std::size_t{0};
  auto s = py_as_i64(start);
  if (!s) return s.error();
  if (*s >= 0) return std::min(static_cast<std::uint64_t>(*s), static_cast<std::uint64_t>(n) + 1);
  const std::uint64_t back = 0 - static_cast<std::uint64_t>(*s);
  return back >= n ? std::size_t{0} : n - static_cast<std::size_t>(back);
}

// --- Dispatch ---

namespace {

using Args = std::span<const PyValue>;

// Each method behind an entry of one shape (receiver, name, arguments), kept out of line, so that the
// dispatch below only finds the entry and passes the call on.
#define TELVAR_STR_ENTRY(fn, body) \
  [[gnu::noinline]] PyResult fn(const PyValue& self, [[maybe_unused]] std::string_view name, Args args) { body }
TELVAR_STR_ENTRY(m_find, return str_find(Text(self.as_str()), args);)
TELVAR_STR_ENTRY(m_join, return str_join(Text(self.as_str()), args);)
TELVAR_STR_ENTRY(m_split, return str_split(Text(self.as_str()), args);)
TELVAR_STR_ENTRY(m_upper, return ascii_case<'a'>(self.as_str());)
TELVAR_STR_ENTRY(m_lower, return ascii_case<'A'>(self.as_str());)
TELVAR_STR_ENTRY(m_strip, return str_strip(self, args, Ends::both);)
TELVAR_STR_ENTRY(m_index, return str_index(Text(self.as_str()), args);)
TELVAR_STR_ENTRY(m_count, return str_count(Text(self.as_str()), args);)
TELVAR_STR_ENTRY(m_title, return str_title(self);)
TELVAR_STR_ENTRY(m_ljust, return str_pad(self, Text(self.as_str()), args, Pad::left_just);)
TELVAR_STR_ENTRY(m_rjust, return str_pad(self, Text(self.as_str()), args, Pad::right_just);)
TELVAR_STR_ENTRY(m_zfill, return str_zfill(self, Text(self.as_str()), args);)
TELVAR_STR_ENTRY(m_lstrip, return str_strip(self, args, Ends::left);)
TELVAR_STR_ENTRY(m_rstrip, return str_strip(self, args, Ends::right);)
TELVAR_STR_ENTRY(m_center, return str_pad(self, Text(self.as_str()), args, Pad::center);)
TELVAR_STR_ENTRY(m_replace, return str_replace_inline(self, args);)
TELVAR_STR_ENTRY(m_isdigit, return py_bool(all_chars(Text(self.as_str()), is_ascii_digit));)
TELVAR_STR_ENTRY(m_isascii, return py_bool(self.as_str().is_ascii);)
TELVAR_STR_ENTRY(m_isalpha, return py_bool(all_chars(Text(self.as_str()), unicode::is_alphabetic));)
TELVAR_STR_ENTRY(m_isupper, return py_bool(cased_only(Text(self.as_str()), unicode::is_lower));)
TELVAR_STR_ENTRY(m_islower, return py_bool(cased_only(Text(self.as_str()), unicode::is_upper));)
TELVAR_STR_ENTRY(m_isspace, return py_bool(all_chars(Text(self.as_str()), unicode::is_white_space));)
TELVAR_STR_ENTRY(m_endswith, return str_affix(Text(self.as_str()), args, false);)
TELVAR_STR_ENTRY(m_startswith, return str_affix(Text(self.as_str()), args, true);)
TELVAR_STR_ENTRY(m_capitalize, return str_capitalize(self);)
TELVAR_STR_ENTRY(m_splitlines, return str_splitlines(self.str_view());)
TELVAR_STR_ENTRY(m_translate, {
  PyResult table = py_method_arg(args, 0, name);
  if (!table) return table;
  return py_str_translate(self, *table);
})
#undef TELVAR_STR_ENTRY

[[gnu::noinline]] PyResult no_str_method(std::string_view name) {
  std::string message = "str.";
  message.append(name);
  return py_unsupported(std::move(message));
}

}  // namespace

constexpr PyStrMethodTable k_py_str_methods = [] {
  struct Named {
    std::string_view name;
    PyStrMethod method;
  };
  const Named methods[] = {
      {"find", m_find},         {"join", m_join},         {"split", m_split},
      {"upper", m_upper},       {"lower", m_lower},       {"strip", m_strip},
      {"index", m_index},       {"count", m_count},       {"title", m_title},
      {"ljust", m_ljust},       {"rjust", m_rjust},       {"zfill", m_zfill},
      {"lstrip", m_lstrip},     {"rstrip", m_rstrip},     {"center", m_center},
      {"replace", m_replace},   {"isdigit", m_isdigit},   {"isascii", m_isascii},
      {"isalpha", m_isalpha},   {"isupper", m_isupper},   {"islower", m_islower},
      {"isspace", m_isspace},   {"endswith", m_endswith}, {"startswith", m_startswith},
      {"capitalize", m_capitalize}, {"splitlines", m_splitlines}, {"translate", m_translate},
  };
  PyStrMethodTable slots{};
  for (const Named& m : methods) {
    PyStrMethodSlot& slot = slots[py_str_method_slot(name_word(m.name))];
    if (slot.method) throw "two methods share a slot: choose another k_py_str_method_mul";
    slot = {name_word(m.name), m.name.size() > 8 ? name_word(m.name.substr(8)) : 0, m.name.size(), m.method};
  }
  return slots;
}();

PyResult py_str_method_rules(const PyValue& self, std::string_view name, std::span<const PyValue> args) {
  // A name of more than eight bytes, whose last bytes are compared too.
  if (name.size() > 8) {
    const std::uint64_t w = name_word(name);
    const PyStrMethodSlot& slot = k_py_str_methods[py_str_method_slot(w)];
    if (slot.word == w && slot.size == name.size() && slot.rest == name_word(name.substr(8)))
      return slot.method(self, name, args);
  }
  return no_str_method(name);
}

// --- translate ---

namespace {

// Index of the first entry whose key equals the code point c (Python equality, so True, 1.0 and
// Fraction(1) match U+0001), or -1.
std::ptrdiff_t translate_entry(const std::vector<PyPair>& table, char32_t c) {
  const PyValue code = py_int(static_cast<std::int64_t>(c));
  for (std::size_t i = 0; i < table.size(); ++i) {
    const PyValue& key = table[i].first;
    bool equal = false;
    switch (key.kind()) {
      case PyKind::Bool:
      case PyKind::Int:
        equal = key.as_int() == static_cast<std::int64_t>(c);
        break;
      case PyKind::Float:
        equal = key.as_float() == static_cast<double>(c);
        break;
      case PyKind::None:
      case PyKind::Str:
        break;  // never equal to an int
      default:
        equal = py_eq(key, code);
        break;
    }
    if (equal) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

bool is_scalar_value(std::int64_t v) { return v >= 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF); }

// What one character becomes: kept, dropped, a text or a character.
struct Mapped {
  enum class Kind { keep, drop, text, code } kind = Kind::keep;
  const PyStr* text = nullptr;
  char32_t code = 0;
};

Result<Mapped, PyError> map_value(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::None:
      return Mapped{Mapped::Kind::drop, nullptr, 0};
    case PyKind::Str:
      return Mapped{Mapped::Kind::text, &v.as_str(), 0};
    case PyKind::Int:
      if (!is_scalar_value(v.as_int())) return py_value_error("chr() arg not in range");
      return Mapped{Mapped::Kind::code, nullptr, static_cast<char32_t>(v.as_int())};
    case PyKind::BigInt:  // an integer all the same, and always out of range
      return py_value_error("chr() arg not in range");
    default:
      return py_type_error("character mapping must return integer, None or str");
  }
}

// Looks characters up once each for ASCII (a memo) and on every occurrence otherwise.
class Translator {
 public:
  explicit Translator(const std::vector<PyPair>& table) : table_(table) { memo_.fill(k_unknown); }

  Result<Mapped, PyError> map(char32_t c) {
    std::ptrdiff_t entry;
    if (c < 0x80) {
      if (memo_[c] == k_unknown) memo_[c] = translate_entry(table_, c);
      entry = memo_[c];
    } else {
      entry = translate_entry(table_, c);
    }
    if (entry < 0) return Mapped{Mapped::Kind::keep, nullptr, c};
    return map_value(table_[static_cast<std::size_t>(entry)].second);
  }

 private:
  static constexpr std::ptrdiff_t k_unknown = -2;
  const std::vector<PyPair>& table_;
  std::array<std::ptrdiff_t, 128> memo_;
};

}  // namespace

PyResult py_str_translate(const PyValue& self, const PyValue& table) {
  const std::string_view s = self.str_view();
  if (s.empty()) return self;
  if (!table.is_dict()) return py_type_error("unsupported operand for translate");
  auto pairs = table.dict_read();
  Translator tr(*pairs);
  // First pass: errors in character order and the size of the result, so that an enormous
  // result fails before it is built.
  std::size_t bytes = 0;
  std::size_t chars = 0;
  bool ascii = true;
  for (std::size_t p = 0; p < s.size();) {
    const std::size_t from = p;
    const char32_t c = unicode::utf8_next(s, p);
    auto m = tr.map(c);
    if (!m) return m.error();
    switch (m->kind) {
      case Mapped::Kind::keep:
        bytes += p - from;
        chars += 1;
        ascii = ascii && c < 0x80;
        break;
      case Mapped::Kind::drop:
        break;
      case Mapped::Kind::text:
        bytes += m->text->len;
        chars += m->text->char_count;
        ascii = ascii && m->text->is_ascii;
        break;
      case Mapped::Kind::code:
        bytes += utf8_len(m->code);
        chars += 1;
        ascii = ascii && m->code < 0x80;
        break;
    }
    if (chars > k_str_max_chars) return memory_error();
  }
  if (!text_fits(bytes)) return memory_error();
  StrBuilder out(bytes, chars, ascii);
  for (std::size_t p = 0; p < s.size();) {
    const std::size_t from = p;
    const char32_t c = unicode::utf8_next(s, p);
    const Mapped m = *tr.map(c);
    switch (m.kind) {
      case Mapped::Kind::keep:
        out.append(s.substr(from, p - from));
        break;
      case Mapped::Kind::drop:
        break;
      case Mapped::Kind::text:
        out.append(m.text->view());
        break;
      case Mapped::Kind::code:
        out.append_char(m.code);
        break;
    }
  }
  return out.take();
}

}  // namespace telvar
