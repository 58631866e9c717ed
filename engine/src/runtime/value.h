// The runtime value and the runtime error. A PyValue is a one-byte kind tag and a payload of at
// most two machine words (24 bytes), passed by value. Small ints, bools, None, floats and complex
// numbers are inline; every other kind holds a counted handle on a heap payload: copying shares
// (count + 1), moving steals, destruction releases. Lists, dicts and sets are shared mutable cells
// read and written through borrow guards.
//
// --- Kinds ---
// --- Errors ---
// --- PyValue ---
// --- Payloads of the core kinds ---
// --- Borrow guards ---
// --- Functions ---
// --- Inline accessors ---
// --- Constructors ---
// --- Questions about one value ---
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/bigint.h"
#include "runtime/heap.h"
#include "runtime/memory.h"
#include "runtime/rational.h"
#include "base/result.h"

namespace telvar {

// --- Kinds ---

// The tag is the position (0 to 17); NoValue marks an absent optional value (the end of an
// iteration, an empty cell) and is never the value of a variable. The shared kinds (a counted
// payload), BigInt to Mpf, sit together after every inline kind and before NoValue, so that a
// value's copy and release leave the inline kinds' path by one compare (see PyValue).
enum class PyKind : std::uint8_t {
  None,
  Bool,
  Int,
  Float,
  Complex,
  BigInt,
  Fraction,
  Str,
  List,
  Tuple,
  Dict,
  Set,
  Function,
  Pattern,
  Match,
  Expr,
  Poly,
  Mpf,
  NoValue,
};

// The name messages print for a kind: "NoneType", "bool", "int" (Int and BigInt), "float", ...
const char* py_type_name(PyKind kind);

// --- Errors ---

enum class PyErrorKind : std::uint8_t { Value, ZeroDivision, Overflow, Type, Key, Index, Unsupported, Memory, Other };

// ZeroDivision, Overflow, Index and Memory (a bound on memory or work refused the value) carry no message (it stays empty), but for fsum's Overflow
// "intermediate overflow in fsum", which CPython words.
struct PyError {
  PyErrorKind kind;
  std::string message;

  friend bool operator==(const PyError&, const PyError&) = default;
};

inline PyError py_value_error(std::string message) { return {PyErrorKind::Value, std::move(message)}; }
inline PyError py_zero_division() { return {PyErrorKind::ZeroDivision, {}}; }
inline PyError py_overflow() { return {PyErrorKind::Overflow, {}}; }
inline PyError py_type_error(std::string message) { return {PyErrorKind::Type, std::move(message)}; }
inline PyError py_key_error(std::string message) { return {PyErrorKind::Key, std::move(message)}; }
inline PyError py_index_error() { return {PyErrorKind::Index, {}}; }
inline PyError py_unsupported(std::string message) { return {PyErrorKind::Unsupported, std::move(message)}; }
inline PyError py_other_error(std::string message) { return {PyErrorKind::Other, std::move(message)}; }
inline PyError py_memory_error() { return {PyErrorKind::Memory, {}}; }

// Any other result of the runtime: the value, or the error behind one pointer allocated only when
// an error happens (a result of a double is 16 bytes, not 48).
template <class T>
class [[nodiscard]] Result<T, PyError> {
 public:
  Result(const T& value) : ok_(true) { new (&v_) T(value); }
  Result(T&& value) : ok_(true) { new (&v_) T(std::move(value)); }
  Result(const PyError& error) : e_(new PyError(error)), ok_(false) {}
  Result(PyError&& error) : e_(new PyError(std::move(error))), ok_(false) {}
  Result(const Result& o) : ok_(o.ok_) {
    if (ok_)
      new (&v_) T(o.v_);
    else
      e_ = new PyError(*o.e_);
  }
  // A moved-from failure no longer owns its error.
  Result(Result&& o) noexcept(std::is_nothrow_move_constructible_v<T>) : ok_(o.ok_) {
    if (ok_)
      new (&v_) T(std::move(o.v_));
    else
      e_ = std::exchange(o.e_, nullptr);
  }
  Result& operator=(const Result& o) {
    if (this != &o) *this = Result(o);
    return *this;
  }
  Result& operator=(Result&& o) noexcept(std::is_nothrow_move_constructible_v<T>) {
    if (this != &o) {
      destroy();
      ok_ = o.ok_;
      if (ok_)
        new (&v_) T(std::move(o.v_));
      else
        e_ = std::exchange(o.e_, nullptr);
    }
    return *this;
  }
  ~Result() { destroy(); }

  explicit operator bool() const noexcept { return ok_; }
  bool ok() const noexcept { return ok_; }

  T& operator*() & noexcept { return v_; }
  const T& operator*() const& noexcept { return v_; }
  T&& operator*() && noexcept { return std::move(v_); }
  T* operator->() noexcept { return &v_; }
  const T* operator->() const noexcept { return &v_; }
  T& value() & noexcept { return v_; }
  const T& value() const& noexcept { return v_; }
  T&& value() && noexcept { return std::move(v_); }

  const PyError& error() const& noexcept { return *e_; }
  PyError&& error() && noexcept { return std::move(*e_); }

 private:
  void destroy() noexcept {
    if (ok_)
      v_.~T();
    else
      delete e_;
  }
  union {
    T v_;
    PyError* e_;
  };
  bool ok_;
};

// "Value", "ZeroDivision", ...
const char* py_error_kind_name(PyErrorKind kind);

// The debug text of an error: Kind, or Kind("message") with the message quoted and escaped; the
// alternate form puts the quoted message on its own line, indented by four spaces, followed by ",".
// `text` between double quotes with the debug form's escapes, as an error's message is written.
void py_debug_quote(std::string& out, std::string_view text);
void py_error_debug_fmt(std::string& out, const PyError& error, bool alternate);
std::string py_error_debug_fmt(const PyError& error, bool alternate = false);

// --- PyValue ---

struct PyStr;
struct PyList;
struct PyTuple;
struct PyDict;
struct PyFunction;
class PyValue;
template <>
class Result<PyValue, PyError>;
using PyPair = std::pair<PyValue, PyValue>;

class PyKeyIndex;
struct PyKeySlot;
void py_key_index_free(PyKeyIndex* index) noexcept;

template <class T>
class PyReadBorrow;
template <class T>
class PyWriteBorrow;
class PyItemsRead;

class PyValue {
 public:
  PyValue() noexcept : tag_(PyKind::None) { u_.i = 0; }

  static PyValue make_bool(bool b) noexcept {
    PyValue v(PyKind::Bool);
    v.u_.i = b ? 1 : 0;
    return v;
  }
  static PyValue make_int(std::int64_t i) noexcept {
    PyValue v(PyKind::Int);
    v.u_.i = i;
    return v;
  }
  static PyValue make_float(double f) noexcept {
    PyValue v(PyKind::Float);
    v.u_.f = f;
    return v;
  }
  static PyValue make_complex(double re, double im) noexcept {
    PyValue v(PyKind::Complex);
    v.u_.c = {re, im};
    return v;
  }
  static PyValue no_value() noexcept {
    PyValue v(PyKind::NoValue);
    v.u_.i = 0;
    return v;
  }
  // A value of a shared kind over a payload fresh from `new`; takes over its count.
  static PyValue adopt(PyKind kind, const PyHeap* fresh) noexcept {
    PyValue v(kind);
    v.u_.h = fresh;
    return v;
  }
  // A value of a shared kind over a payload held elsewhere; raises its count.
  static PyValue share(PyKind kind, const PyHeap* held) {
    py_heap_retain(held);
    return adopt(kind, held);
  }
  template <class T>
  static PyValue from_ref(PyKind kind, PyRef<T> ref) noexcept {
    return adopt(kind, ref.release());
  }

// GCC cannot see that a second word is read only where a Complex wrote it (copies and moves below).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
  // The second word of any kind but Complex is left as it is: nothing reads it.
  PyValue(const PyValue& o) : tag_(o.tag_) {
    u_.w[0] = o.u_.w[0];
    copy_extras<true>(o);
  }
  PyValue(PyValue&& o) noexcept : tag_(o.tag_) {
    copy_payload(o);
    o.tag_ = PyKind::None;
  }
  PyValue& operator=(const PyValue& o) {
    if (o.is_shared()) py_heap_retain(o.u_.h);
    release();
    copy_payload(o);
    tag_ = o.tag_;
    return *this;
  }
  PyValue& operator=(PyValue&& o) noexcept {
    if (this != &o) {
      release();
      copy_payload(o);
      tag_ = o.tag_;
      o.tag_ = PyKind::None;
    }
    return *this;
  }
  ~PyValue() { release(); }

  // Replaces this value with `o`, copied (or taken, when an rvalue), and releases the old value
  // last: `o` may be this very value or be held only by the old one, and the release may run code
  // that must find the new value in place (a container's item being stored). A plain inline value
  // stores its tag and first word after a single test of its tag.
  template <class V>
  [[gnu::always_inline]] void replace_with(V&& o) {
    constexpr bool take = std::is_rvalue_reference_v<V&&> && !std::is_const_v<std::remove_reference_t<V>>;
    const PyKind tag = o.tag_;
    const std::uint64_t word = o.u_.w[0];
    copy_extras<!take>(o);
    if constexpr (take) o.tag_ = PyKind::None;
    const PyKind old_tag = tag_;
    const PyHeap* const old_heap = u_.h;
    tag_ = tag;
    u_.w[0] = word;
    if (shared_kind(old_tag)) py_heap_release(old_heap);
  }

  // Tag tests.
  PyKind kind() const noexcept { return tag_; }
  bool is_none() const noexcept { return tag_ == PyKind::None; }
  bool is_bool() const noexcept { return tag_ == PyKind::Bool; }
  bool is_int() const noexcept { return tag_ == PyKind::Int; }
  bool is_bigint() const noexcept { return tag_ == PyKind::BigInt; }
  bool is_float() const noexcept { return tag_ == PyKind::Float; }
  bool is_complex() const noexcept { return tag_ == PyKind::Complex; }
  bool is_fraction() const noexcept { return tag_ == PyKind::Fraction; }
  bool is_str() const noexcept { return tag_ == PyKind::Str; }
  bool is_list() const noexcept { return tag_ == PyKind::List; }
  bool is_tuple() const noexcept { return tag_ == PyKind::Tuple; }
  bool is_dict() const noexcept { return tag_ == PyKind::Dict; }
  bool is_set() const noexcept { return tag_ == PyKind::Set; }
  bool is_function() const noexcept { return tag_ == PyKind::Function; }
  bool is_pattern() const noexcept { return tag_ == PyKind::Pattern; }
  bool is_match() const noexcept { return tag_ == PyKind::Match; }
  bool is_expr() const noexcept { return tag_ == PyKind::Expr; }
  bool is_poly() const noexcept { return tag_ == PyKind::Poly; }
  bool is_mpf() const noexcept { return tag_ == PyKind::Mpf; }
  bool is_no_value() const noexcept { return tag_ == PyKind::NoValue; }
  bool has_value() const noexcept { return tag_ != PyKind::NoValue; }
  bool is_shared() const noexcept { return shared_kind(tag_); }

  // Payload accessors; the kind must match (a mismatch is our own bug).
  bool as_bool() const noexcept { return u_.i != 0; }
  std::int64_t as_int() const noexcept { return u_.i; }
  double as_float() const noexcept { return u_.f; }
  double complex_re() const noexcept { return u_.c.re; }
  double complex_im() const noexcept { return u_.c.im; }
  const PyBigInt& as_bigint() const noexcept { return *static_cast<const PyBigInt*>(u_.h); }
  mpz_srcptr as_mpz() const noexcept { return as_bigint().get(); }
  const ExactRational& as_fraction() const noexcept;
  const PyStr& as_str() const noexcept;
  std::string_view str_view() const noexcept;
  std::span<const PyValue> tuple_items() const noexcept;
  const PyFunction& as_function() const noexcept;
  // The payload of the kinds whose types live in other headers (payloads.h, sym/sym.h).
  template <class T>
  const T& payload() const noexcept {
    return *static_cast<const T*>(u_.h);
  }
  const PyHeap* heap() const noexcept { return is_shared() ? u_.h : nullptr; }

  // Items of a List or Set (a Tuple too, which needs no borrow), under a read borrow.
  PyItemsRead items_read() const;
  // Items of a List or Set under a write borrow (the cell is shared: const handle, mutable cell).
  // A Set's key index is dropped: the items may change in any way.
  PyWriteBorrow<std::vector<PyValue>> items_write() const;
  PyReadBorrow<std::vector<PyPair>> dict_read() const;
  // The pairs of a Dict under a write borrow; its key index is dropped as above.
  PyWriteBorrow<std::vector<PyPair>> dict_write() const;
  // The same for a write that only appends items or pairs, or replaces values: the key index stays.
  PyWriteBorrow<std::vector<PyValue>> items_write_appending() const;
  PyWriteBorrow<std::vector<PyPair>> dict_write_appending() const;

  // Exchanges two values without touching any count. Only a Complex's second word is read, as in
  // copy_payload; with no Complex only the first words change places.
  friend void swap(PyValue& a, PyValue& b) noexcept {
    const PyKind ta = a.tag_, tb = b.tag_;
    if (ta == PyKind::Complex || tb == PyKind::Complex) [[unlikely]] {
      PyValue t(ta);
      t.copy_payload(a);
      a.copy_payload(b);
      b.copy_payload(t);
      t.tag_ = PyKind::None;
    } else {
      const std::uint64_t w = a.u_.w[0];
      a.u_.w[0] = b.u_.w[0];
      b.u_.w[0] = w;
    }
    a.tag_ = tb;
    b.tag_ = ta;
  }

  // The same heap object (Python's `is` for shared kinds); false for inline kinds.
  bool same_object(const PyValue& o) const noexcept { return is_shared() && tag_ == o.tag_ && u_.h == o.u_.h; }

 private:
  friend class Result<PyValue, PyError>;
  // A failed PyResult keeps its error in the value's own slot: a tag past every kind (never shared,
  // so the value's own copy and release leave it alone) and the error's address as the payload.
  static constexpr PyKind k_error_tag = static_cast<PyKind>(static_cast<unsigned>(PyKind::NoValue) + 1);
  static PyValue error_slot(PyError* error) noexcept {
    PyValue v(k_error_tag);
    v.u_.w[0] = reinterpret_cast<std::uintptr_t>(error);
    return v;
  }
  bool is_error_slot() const noexcept { return tag_ == k_error_tag; }
  PyError* slot_error() const noexcept { return reinterpret_cast<PyError*>(u_.w[0]); }

  // The shared kinds are BigInt to Mpf; only NoValue and a failed result's tag lie above them, and
  // only Complex, which has a second word to copy, lies just below.
  static constexpr PyKind k_first_shared = PyKind::BigInt;
  static constexpr PyKind k_last_shared = PyKind::Mpf;
  static_assert(static_cast<unsigned>(PyKind::Complex) + 1 == static_cast<unsigned>(k_first_shared));
  static_assert(static_cast<unsigned>(k_last_shared) + 1 == static_cast<unsigned>(PyKind::NoValue));
  // tag >= from, as one compare: the test that leads every shared kind (and the few tags above them)
  // off the path of the inline kinds.
  static constexpr bool shared_or_above(PyKind tag, PyKind from) noexcept {
    return static_cast<unsigned>(tag) >= static_cast<unsigned>(from);
  }
  static constexpr bool shared_kind(PyKind tag) noexcept {
    return shared_or_above(tag, k_first_shared) && tag <= k_last_shared;
  }
  // What a copy of `o` needs past its tag and first word: a Complex's second word and, when
  // `retain`, a shared kind's count. One compare of the tag leads both off the inline kinds' path.
  template <bool retain>
  [[gnu::always_inline]] void copy_extras(const PyValue& o) {
    if (shared_or_above(o.tag_, PyKind::Complex)) [[unlikely]] {
      if (o.tag_ == PyKind::Complex)
        u_.w[1] = o.u_.w[1];
      else if (retain && o.tag_ <= k_last_shared)  // past Complex: a shared kind, unless NoValue
        py_heap_retain(o.u_.h);
    }
  }

  explicit PyValue(PyKind tag) noexcept : tag_(tag) {}
  void release() noexcept {
    if (is_shared()) py_heap_release(u_.h);
  }

  struct ComplexParts {
    double re, im;
  };
  union Payload {
    std::int64_t i;
    double f;
    ComplexParts c;
    const PyHeap* h;
    std::uint64_t w[2];
  } u_;
  PyKind tag_;

  // Only a Complex uses the second word; any other kind leaves it as it is. Copying it apart keeps
  // each load the size of the store that wrote it: a 16-byte load of a freshly stored 8-byte int
  // stalls store forwarding, which tripled the cost of an Int + Int in a loop.
  void copy_payload(const PyValue& o) noexcept {
    u_.w[0] = o.u_.w[0];
    if (o.tag_ == PyKind::Complex) u_.w[1] = o.u_.w[1];
  }
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

static_assert(sizeof(PyValue) == 24 && sizeof(PyValue) == k_py_mem_item_bytes);

}  // namespace telvar

// Item storage. A vector of values (the items of every List, Set and Tuple, and the argument lists
// built on the way) takes a small block from the thread's pool, as the payloads do: a split into a
// few words or a short list then calls no malloc. Any block may be freed on any thread (it joins
// that thread's pool). Declared before the first container of values is.
template <>
struct std::allocator<telvar::PyValue> {
  using value_type = telvar::PyValue;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using propagate_on_container_move_assignment = std::true_type;
  using is_always_equal = std::true_type;

  constexpr allocator() noexcept = default;
  constexpr allocator(const allocator&) noexcept = default;
  constexpr allocator& operator=(const allocator&) noexcept = default;  // a declared copy needs its pair
  template <class U>
  constexpr allocator(const allocator<U>&) noexcept {}

  // A request for no items takes the block of one, so the pool never sees a size of 0.
  [[nodiscard]] telvar::PyValue* allocate(std::size_t n) {
    if (n > std::size_t(PTRDIFF_MAX) / sizeof(telvar::PyValue)) throw std::bad_array_new_length();
    return static_cast<telvar::PyValue*>(telvar::py_pool_alloc(bytes(n)));
  }
  void deallocate(telvar::PyValue* p, std::size_t n) noexcept { telvar::py_pool_free(p, bytes(n)); }

  friend constexpr bool operator==(const allocator&, const allocator&) noexcept { return true; }

 private:
  static std::size_t bytes(std::size_t n) noexcept { return (n ? n : 1) * sizeof(telvar::PyValue); }
};

#if defined(_GLIBCXX_RELEASE) && _GLIBCXX_RELEASE >= 9 && _GLIBCXX_RELEASE <= 14
// A value's bytes may move to a new address as they are (the count it holds moves with it, and no
// value points into itself), so a growing vector of values moves its items with one copy of the
// block instead of one move and one destruction per item.
template <>
struct std::__is_bitwise_relocatable<telvar::PyValue> : std::true_type {};
#endif

namespace telvar {

// Deletes the error of a failed result.
[[gnu::cold, gnu::noinline]] void py_error_free(PyError* error) noexcept;

// The runtime's result is a value or an error; the error sits behind one pointer, allocated only
// when an error happens, so a result is no wider than its value and a tag and the success path
// never constructs, moves or destroys a message. A PyResult is exactly a PyValue's size.
template <>
class [[nodiscard]] Result<PyValue, PyError> {
 public:
  Result(const PyValue& value) : v_(value) {}
  Result(PyValue&& value) noexcept : v_(std::move(value)) {}
  Result(const PyError& error) : v_(PyValue::error_slot(new PyError(error))) {}
  Result(PyError&& error) : v_(PyValue::error_slot(new PyError(std::move(error)))) {}
  Result(const Result& o) : v_(o.ok() ? o.v_ : PyValue::error_slot(new PyError(*o.v_.slot_error()))) {}
  // The source keeps None and no longer owns the error.
  Result(Result&& o) noexcept : v_(std::move(o.v_)) {}
  Result& operator=(const Result& o) {
    if (this != &o) *this = Result(o);
    return *this;
  }
  Result& operator=(Result&& o) noexcept {
    if (this != &o) {
      drop_error();
      v_ = std::move(o.v_);
    }
    return *this;
  }
  // One tag test on the way out: a value of an inline kind, the common case, skips both the error
  // and the release. The error is freed out of line, so no caller saves a register for it.
  ~Result() {
    // A shared kind, NoValue or the error's tag: one compare, then told apart.
    if (PyValue::shared_or_above(v_.tag_, PyValue::k_first_shared)) [[unlikely]] {
      if (v_.tag_ <= PyValue::k_last_shared) [[likely]]
        py_heap_release(v_.u_.h);
      else if (v_.is_error_slot())
        py_error_free(v_.slot_error());
    }
  }

  explicit operator bool() const noexcept { return !v_.is_error_slot(); }
  bool ok() const noexcept { return !v_.is_error_slot(); }

  PyValue& operator*() & noexcept { return v_; }
  const PyValue& operator*() const& noexcept { return v_; }
  PyValue&& operator*() && noexcept { return std::move(v_); }
  PyValue* operator->() noexcept { return &v_; }
  const PyValue* operator->() const noexcept { return &v_; }
  PyValue& value() & noexcept { return v_; }
  const PyValue& value() const& noexcept { return v_; }
  PyValue&& value() && noexcept { return std::move(v_); }

  const PyError& error() const& noexcept { return *v_.slot_error(); }
  PyError&& error() && noexcept { return std::move(*v_.slot_error()); }

 private:
  void drop_error() noexcept {
    if (v_.is_error_slot()) [[unlikely]]
      py_error_free(v_.slot_error());
  }
  // In a union, so that the destructor above is the value's only release.
  union {
    PyValue v_;
  };
};

static_assert(sizeof(Result<PyValue, PyError>) == sizeof(PyValue));

using PyResult = Result<PyValue, PyError>;

// --- Payloads of the core kinds ---

// Immutable UTF-8 text; the bytes follow the header in the same block (one allocation), with a
// terminating NUL for C interfaces. The code-point count and whether the text is ASCII are kept
// because character indexing is hot.
struct PyStr : PyHeap {
  PyStr(std::size_t bytes, std::size_t chars, bool ascii)
      : PyHeap(PyHeapKind::Str), len(bytes), char_count(chars), is_ascii(ascii) {
    // The flag, the zero bytes and the empty hash as one store: texts are made at a high rate. The
    // three fields fill the header's last word (see the assertion below); an object under
    // construction is not yet const.
    const std::uint64_t word = ascii;
    std::memcpy(const_cast<bool*>(&is_ascii), &word, sizeof word);
  }

  const char* data() const noexcept { return reinterpret_cast<const char*>(this + 1); }
  std::string_view view() const noexcept { return {data(), len}; }

  const std::size_t len;         // bytes
  const std::size_t char_count;  // code points
  const bool is_ascii;
  // Zero, so that a short key compared as the word ending at its NUL (py_short_key_eq) reads no
  // indeterminate bytes.
  std::uint8_t zero[3];
  // The key index's hash of the text (key_index.h), 0 until first asked: dict keys and lookups hash
  // the same Str again and again, and its bytes never change once it is in use. Fills padding and
  // ends the header, just before the text: short dict keys are compared with it (py_short_key_eq).
  mutable std::uint32_t hash;
};
static_assert(sizeof(PyStr) == 32 && sizeof(PyHeap) + 2 * sizeof(std::size_t) + 8 == sizeof(PyStr),
              "the hash must fit in the header's padding, and is_ascii to hash fill its last word");

// The bytes a text of `len` bytes takes, as the byte bound counts them.
inline constexpr std::size_t py_mem_text_bytes(std::size_t len) { return sizeof(PyStr) + len + 1; }

// A small fraction (numerator and denominator within 63 bits) keeps its two limbs in the block:
// making one allocates nothing beyond the block.
struct PyFraction : PyHeap {
  TELVAR_PY_POOLED
  explicit PyFraction(ExactRational v) : PyHeap(PyHeapKind::Fraction), value(std::move(v)) {}
  PyFraction(std::int64_t num, std::int64_t den) noexcept
      : PyHeap(PyHeapKind::Fraction), value(ExactRational::read_only(num, den, small)) {}
  mp_limb_t small[2];
  const ExactRational value;
};

// Containers charge their item storage to the byte bound when made and give back what they were
// charged when freed; growth through py_items_reserve / py_pairs_reserve charges the difference.

// Releases `items` in order and frees their storage, leaving `items` empty: the end of a List or
// Set, whose items are most often texts held by it alone (the words of a split).
void py_items_free(std::vector<PyValue>& items) noexcept;

// The cell of a List or a Set (only the value's tag tells them apart).
struct PyList : PyMutableHeap {
  TELVAR_PY_POOLED
  explicit PyList(std::vector<PyValue> v)
      : PyMutableHeap(PyHeapKind::List), items(std::move(v)), charged(py_mem_items_bytes(items.capacity())) {
    py_mem_charge(charged);
  }
  // py_items_free leaves the items empty: nothing is left for a destructor of the vector, which
  // would be one more call for every list freed (the words of every split).
  ~PyList() {
    py_mem_refund(charged);
    if (index) py_key_index_free(index);
    py_items_free(items);
  }
  void drop_index() noexcept {
    if (index) py_key_index_free(std::exchange(index, nullptr));
  }
  union {
    std::vector<PyValue> items;
  };
  std::size_t charged;           // bytes of item storage charged to the bound
  PyKeyIndex* index = nullptr;   // a Set's key index (key_index.h), built when first needed
};

// A Tuple's items follow its header in the same block, so that making one (a pair of a zip) is one
// allocation, from the pool when small. Made by py_tuple_new / py_tuple_from_moved, freed by
// py_heap_free. The count fits 32 bits: the byte bound keeps every container far below 2^32 items.
struct PyTuple : PyHeap {
  explicit PyTuple(std::size_t n) : PyHeap(PyHeapKind::Tuple), size(checked_size(n)) {}
  PyValue* items() noexcept { return reinterpret_cast<PyValue*>(this + 1); }
  const PyValue* items() const noexcept { return reinterpret_cast<const PyValue*>(this + 1); }
  const std::uint32_t size;
  // The key index's hash of the tuple (key_index.h), 0 until first asked: a tuple key is hashed
  // where it is checked for hashability and again where it is looked up, and its items never change.
  // Kept only when every item hashes, so a kept hash also says that the tuple is hashable.
  mutable std::uint32_t hash = 0;

 private:
  static std::uint32_t checked_size(std::size_t n) {
    if (n > UINT32_MAX) throw std::bad_alloc();
    return static_cast<std::uint32_t>(n);
  }
};
static_assert(sizeof(PyTuple) == 16 && sizeof(PyTuple) % alignof(PyValue) == 0);
inline constexpr std::size_t py_tuple_block_bytes(std::size_t n) { return sizeof(PyTuple) + n * sizeof(PyValue); }

// The item at a Python index (negative counts from the end) of the items from `begin` to `end` (a
// List's, Set's or Tuple's); null when the index is out of range. The usual case, an index from 0 to
// size - 1, is one multiply and one compare against the items' bytes (no division by the item size,
// nor a count of items made from the bounds and turned back into bytes); an index whose byte offset
// does not fit (huge, or negative) takes the second test.
inline PyValue* py_item_at(const PyValue* begin, const PyValue* end, std::int64_t index) noexcept {
  auto* first = const_cast<PyValue*>(begin);
  const auto bytes = static_cast<std::uint64_t>(reinterpret_cast<const char*>(end) - reinterpret_cast<const char*>(first));
  std::int64_t offset;
  if (!__builtin_mul_overflow(index, std::int64_t{sizeof(PyValue)}, &offset) &&
      static_cast<std::uint64_t>(offset) < bytes) [[likely]] {
    auto* item = reinterpret_cast<PyValue*>(reinterpret_cast<char*>(first) + offset);
    if (!item) __builtin_unreachable();  // there are items, so no test of the result is needed
    return item;
  }
  const auto n = static_cast<std::int64_t>(end - begin);
  if (index < 0 && index >= -n) return first + (index + n);
  return nullptr;
}
inline PyValue* py_item_at(const std::vector<PyValue>& items, std::int64_t index) noexcept {
  return py_item_at(items.data(), std::to_address(items.end()), index);
}

// Pairs in insertion order; keys are found as a linear search with Python equality finds them,
// through a key index once the pairs are many.
struct PyDict : PyMutableHeap {
  TELVAR_PY_POOLED
  explicit PyDict(std::vector<PyPair> p)
      : PyMutableHeap(PyHeapKind::Dict), pairs(std::move(p)), charged(py_mem_items_bytes(2 * pairs.capacity())) {
    py_mem_charge(charged);
  }
  ~PyDict() {
    py_mem_refund(charged);
    if (index) py_key_index_free(index);
  }
  void drop_index() noexcept {
    if (index) py_key_index_free(std::exchange(index, nullptr));
    str_ready_bytes = SIZE_MAX;
  }
  std::vector<PyPair> pairs;
  // The index's slots and mask, copied here (beside the pairs, in one cache line) so that a Str
  // lookup reads no other block; they answer alone while the pairs take exactly str_ready_bytes
  // (SIZE_MAX: not at all). Set by the full search each time it updates the index.
  std::size_t str_ready_bytes = SIZE_MAX;
  const PyKeySlot* str_slots = nullptr;
  std::size_t str_mask = 0;
  std::size_t charged;           // bytes of pair storage charged to the bound
  PyKeyIndex* index = nullptr;   // key_index.h; built when first needed
};

bool py_items_grow(PyList& cell, std::size_t extra);
bool py_pairs_grow(PyDict& cell, std::size_t extra);

// Room for `extra` more items in a List or Set, or pairs in a Dict, charged to the byte bound; false
// (and nothing changed) when that would pass the bound. May be called under the cell's write borrow.
inline bool py_items_reserve(const PyValue& list, std::size_t extra) {
  auto& cell = *const_cast<PyList*>(static_cast<const PyList*>(list.heap()));
  if (extra <= cell.items.capacity() - cell.items.size()) [[likely]]
    return true;
  return py_items_grow(cell, extra);
}
inline bool py_pairs_reserve(const PyValue& dict, std::size_t extra) {
  auto& cell = *const_cast<PyDict*>(static_cast<const PyDict*>(dict.heap()));
  if (extra <= cell.pairs.capacity() - cell.pairs.size()) [[likely]]
    return true;
  return py_pairs_grow(cell, extra);
}

// A shared variable cell: one value, or NoValue while unset.
struct PyCell : PyMutableHeap {
  TELVAR_PY_POOLED
  explicit PyCell(PyValue v) : PyMutableHeap(PyHeapKind::Cell), value(std::move(v)) {}
  PyValue value;
};

PyRef<PyCell> py_cell_new(PyValue initial = PyValue::no_value());

// --- Borrow guards ---

// A read borrow of a mutable cell's contents for the guard's lifetime; `cell` may be null for an
// immutable payload (a Tuple). Guards cannot be made from a temporary value (it would die first).
template <class T>
class PyReadBorrow {
 public:
  PyReadBorrow(const PyMutableHeap* cell, const T& data) : cell_(cell), data_(&data) {
    if (cell_) py_borrow_read(cell_);
  }
  ~PyReadBorrow() {
    if (cell_) py_unborrow_read(cell_);
  }
  PyReadBorrow(const PyReadBorrow&) = delete;
  PyReadBorrow& operator=(const PyReadBorrow&) = delete;

  const T& operator*() const noexcept { return *data_; }
  const T* operator->() const noexcept { return data_; }
  auto begin() const noexcept { return data_->begin(); }
  auto end() const noexcept { return data_->end(); }
  std::size_t size() const noexcept { return data_->size(); }
  bool empty() const noexcept { return data_->empty(); }
  const auto& operator[](std::size_t i) const noexcept { return (*data_)[i]; }

 private:
  const PyMutableHeap* cell_;
  const T* data_;
};

// The items of a List, Set or Tuple under a read borrow (none for a Tuple), as a span: a Tuple keeps
// them in its own block, a List in its vector.
class PyItemsRead {
 public:
  PyItemsRead(const PyMutableHeap* cell, std::span<const PyValue> items) : cell_(cell), items_(items) {
    if (cell_) py_borrow_read(cell_);
  }
  ~PyItemsRead() {
    if (cell_) py_unborrow_read(cell_);
  }
  PyItemsRead(const PyItemsRead&) = delete;
  PyItemsRead& operator=(const PyItemsRead&) = delete;

  std::span<const PyValue> operator*() const noexcept { return items_; }
  const std::span<const PyValue>* operator->() const noexcept { return &items_; }
  auto begin() const noexcept { return items_.begin(); }
  auto end() const noexcept { return items_.end(); }
  std::size_t size() const noexcept { return items_.size(); }
  bool empty() const noexcept { return items_.empty(); }
  const PyValue& operator[](std::size_t i) const noexcept { return items_[i]; }

 private:
  const PyMutableHeap* cell_;
  std::span<const PyValue> items_;
};

template <class T>
class PyWriteBorrow {
 public:
  PyWriteBorrow(const PyMutableHeap* cell, T& data) : cell_(cell), data_(&data) { py_borrow_write(cell_); }
  ~PyWriteBorrow() { py_unborrow_write(cell_); }
  PyWriteBorrow(const PyWriteBorrow&) = delete;
  PyWriteBorrow& operator=(const PyWriteBorrow&) = delete;

  T& operator*() const noexcept { return *data_; }
  T* operator->() const noexcept { return data_; }
  auto begin() const noexcept { return data_->begin(); }
  auto end() const noexcept { return data_->end(); }
  std::size_t size() const noexcept { return data_->size(); }
  bool empty() const noexcept { return data_->empty(); }
  auto& operator[](std::size_t i) const noexcept { return (*data_)[i]; }

 private:
  const PyMutableHeap* cell_;
  T* data_;
};

// --- Functions ---

// A shared closure called with a read-only slice of arguments. The block has a strong count (the
// heap count) and a weak count: when the last strong handle goes the closure state is dropped,
// and the block itself goes with the last weak handle. Identity is the block's address.
struct PyFunction : PyHeap {
  using CallFn = PyResult (*)(void* state, std::span<const PyValue> args);
  using DropFn = void (*)(void* state) noexcept;

  PyFunction(CallFn c, DropFn d, void* s) : PyHeap(PyHeapKind::Function), call_fn(c), drop_fn(d), state(s) {}

  PyResult call(std::span<const PyValue> args) const { return call_fn(state, args); }
  bool alive() const noexcept { return refs != 0; }

  CallFn call_fn;
  DropFn drop_fn;
  void* state;
  mutable std::uint32_t weak = 0;
};

// A non-owning reference to a Function that can be upgraded while the function lives.
class PyWeakFunction {
 public:
  PyWeakFunction() noexcept = default;
  explicit PyWeakFunction(const PyValue& function);  // a Function value
  PyWeakFunction(const PyWeakFunction& o);
  PyWeakFunction& operator=(PyWeakFunction o) noexcept {
    std::swap(f_, o.f_);
    return *this;
  }
  ~PyWeakFunction();

  // The Function value while it lives, else NoValue.
  PyValue lock() const;
  bool expired() const noexcept { return !f_ || !f_->alive(); }
  // Whether this refers to the same function object as `function`.
  bool refers_to(const PyValue& function) const noexcept { return f_ && function.heap() == f_; }

 private:
  const PyFunction* f_ = nullptr;
};

// A Function value over any callable `PyResult(std::span<const PyValue>)`.
template <class F>
PyValue py_function_new(F f) {
  using Fn = std::decay_t<F>;
  PyFunction* block;
  if constexpr (std::is_empty_v<Fn> && std::is_default_constructible_v<Fn>) {
    block = new PyFunction([](void*, std::span<const PyValue> args) -> PyResult { return Fn{}(args); },
                           [](void*) noexcept {}, nullptr);
  } else {
    block = new PyFunction(
        [](void* s, std::span<const PyValue> args) -> PyResult { return (*static_cast<Fn*>(s))(args); },
        [](void* s) noexcept { delete static_cast<Fn*>(s); }, new Fn(std::move(f)));
  }
  return PyValue::adopt(PyKind::Function, block);
}

// --- Inline accessors ---

inline const ExactRational& PyValue::as_fraction() const noexcept {
  return static_cast<const PyFraction*>(u_.h)->value;
}
inline const PyStr& PyValue::as_str() const noexcept { return *static_cast<const PyStr*>(u_.h); }
inline std::string_view PyValue::str_view() const noexcept { return as_str().view(); }
inline std::span<const PyValue> PyValue::tuple_items() const noexcept {
  const auto* t = static_cast<const PyTuple*>(u_.h);
  return {t->items(), t->size};
}
inline const PyFunction& PyValue::as_function() const noexcept { return *static_cast<const PyFunction*>(u_.h); }

inline PyItemsRead PyValue::items_read() const {
  if (tag_ == PyKind::Tuple) return {nullptr, tuple_items()};
  const auto* cell = static_cast<const PyList*>(u_.h);
  return {cell, cell->items};
}
inline PyWriteBorrow<std::vector<PyValue>> PyValue::items_write() const {
  auto* cell = const_cast<PyList*>(static_cast<const PyList*>(u_.h));
  cell->drop_index();
  return {cell, cell->items};
}
inline PyWriteBorrow<std::vector<PyValue>> PyValue::items_write_appending() const {
  auto* cell = const_cast<PyList*>(static_cast<const PyList*>(u_.h));
  return {cell, cell->items};
}
inline PyReadBorrow<std::vector<PyPair>> PyValue::dict_read() const {
  const auto* cell = static_cast<const PyDict*>(u_.h);
  return {cell, cell->pairs};
}
inline PyWriteBorrow<std::vector<PyPair>> PyValue::dict_write() const {
  auto* cell = const_cast<PyDict*>(static_cast<const PyDict*>(u_.h));
  cell->drop_index();
  return {cell, cell->pairs};
}
inline PyWriteBorrow<std::vector<PyPair>> PyValue::dict_write_appending() const {
  auto* cell = const_cast<PyDict*>(static_cast<const PyDict*>(u_.h));
  return {cell, cell->pairs};
}

// --- Constructors ---

inline PyValue py_none() noexcept { return PyValue(); }
inline PyValue py_bool(bool b) noexcept { return PyValue::make_bool(b); }
inline PyValue py_int(std::int64_t i) noexcept { return PyValue::make_int(i); }
inline PyValue py_float(double f) noexcept { return PyValue::make_float(f); }
inline PyValue py_complex(double re, double im) noexcept { return PyValue::make_complex(re, im); }
inline PyValue py_no_value() noexcept { return PyValue::no_value(); }

PyValue py_str_new(std::string_view utf8);
// A block for a text of `bytes` bytes when the pool holds none ready (py_pool_alloc, kept out of line).
void* py_str_block_slow(std::size_t bytes);
// py_str_new_uninit when the pool holds no block of its size.
PyValue py_str_new_uninit_slow(std::size_t bytes, std::size_t chars, bool ascii, char** out);
// The bytes a fresh text's block holds past its header whatever the text's length: every pooled
// block has its size class's full size, so a header, up to fifteen bytes and the NUL take 48 bytes,
// and sixteen bytes always fit. A caller may write that many where fewer belong, then the NUL.
// Blocks are exact under AddressSanitizer, so there none.
inline constexpr std::size_t k_py_str_room = k_pool_plain ? 0 : 16;
static_assert((py_mem_text_bytes(0) + k_pool_granule - 1) / k_pool_granule * k_pool_granule >= sizeof(PyStr) + 16);

// The header and the NUL of a fresh text in `block`, its bytes left to the caller at `*out`.
[[gnu::always_inline]] inline PyValue py_str_in_block(void* block, std::size_t bytes, std::size_t chars, bool ascii,
                                                      char** out) {
  auto* s = new (block) PyStr(bytes, chars, ascii);
  *out = reinterpret_cast<char*>(s + 1);
  (*out)[bytes] = '\0';
  return PyValue::adopt(PyKind::Str, s);
}
// py_str_new_uninit without its charge: for a caller that makes many texts at once and charges
// their py_mem_text_bytes together, once.
[[gnu::always_inline]] inline PyValue py_str_new_uninit_uncharged(std::size_t bytes, std::size_t chars, bool ascii,
                                                                  char** out) {
  void* block = py_pool_take(py_mem_text_bytes(bytes));
  if (!block) [[unlikely]]
    block = py_str_block_slow(bytes);
  return py_str_in_block(block, bytes, chars, ascii, out);
}
// A Str of `bytes` bytes (`chars` code points, `ascii` when all are ASCII) whose bytes the caller
// writes into `*out` before the value is used; for texts assembled from known pieces in one copy.
// Short texts are made and dropped at a high rate: inline, one made from a pooled block is a pop,
// a charge and the header's stores.
// py_str_new_uninit_pooled is its inline half, without a call: the Str, or NoValue (nothing made)
// when the pool has no block of its size.
// py_str_pooled_block is the block it takes: charged under the byte bound, or null (nothing charged)
// when the pool has none of the size. With AskBound it asks the bound too, in the same step as the
// charge, and gives null when the bytes do not surely fit: for a caller whose slow path asks
// py_mem_fits.
template <bool AskBound = false>
[[gnu::always_inline]] inline void* py_str_pooled_block(std::size_t bytes) {
  const std::size_t block_bytes = py_mem_text_bytes(bytes);
  // Charged first (and given back when there is no block): a caller that has just asked the bound
  // then holds nothing of it across the rest.
  if constexpr (AskBound) {
    if (!py_mem_try_charge_inline(block_bytes)) [[unlikely]]
      return nullptr;
  } else {
    py_mem_charge(block_bytes);
  }
  void* block = py_pool_take(block_bytes);
  if (!block) [[unlikely]]
    py_mem_refund(block_bytes);
  return block;
}
[[gnu::always_inline]] inline PyValue py_str_new_uninit_pooled(std::size_t bytes, std::size_t chars, bool ascii,
                                                               char** out) {
  void* block = py_str_pooled_block(bytes);
  if (!block) [[unlikely]]
    return PyValue::no_value();
  return py_str_in_block(block, bytes, chars, ascii, out);
}
[[gnu::always_inline]] inline PyValue py_str_new_uninit(std::size_t bytes, std::size_t chars, bool ascii, char** out) {
  PyValue s = py_str_new_uninit_pooled(bytes, chars, ascii, out);
  if (!s.has_value()) [[unlikely]]
    return py_str_new_uninit_slow(bytes, chars, ascii, out);
  return s;
}

// Copies n bytes, sizeof(Word) <= n <= 2 * sizeof(Word), as a first and a last word (overlapping).
template <class Word>
inline void py_copy_ends(char* dst, const char* src, std::size_t n) noexcept {
  Word a, b;
  std::memcpy(&a, src, sizeof(Word));
  std::memcpy(&b, src + n - sizeof(Word), sizeof(Word));
  std::memcpy(dst, &a, sizeof(Word));
  std::memcpy(dst + n - sizeof(Word), &b, sizeof(Word));
}

// Sixteen bytes, loaded and stored as one vector word.
struct PyBytes16 {
  unsigned char b[16];
};

// memcpy for the pieces of texts, most of which are a few dozen bytes at most: a short copy is a few
// overlapping loads and stores inline, cheaper than the call. Every load is done before any store,
// and each stays inside its own n bytes. py_copy_bytes_inline is the same, never left as a call.
[[gnu::always_inline]] inline void py_copy_bytes_inline(char* dst, const char* src, std::size_t n) noexcept {
  if (n > 16) {
    if (n > 64) {
      std::memcpy(dst, src, n);
    } else if (n <= 32) {
      py_copy_ends<PyBytes16>(dst, src, n);
    } else {
      PyBytes16 a, b, c, d;
      std::memcpy(&a, src, 16);
      std::memcpy(&b, src + 16, 16);
      std::memcpy(&c, src + n - 32, 16);
      std::memcpy(&d, src + n - 16, 16);
      std::memcpy(dst, &a, 16);
      std::memcpy(dst + 16, &b, 16);
      std::memcpy(dst + n - 32, &c, 16);
      std::memcpy(dst + n - 16, &d, 16);
    }
  } else if (n >= 8) {
    py_copy_ends<std::uint64_t>(dst, src, n);
  } else if (n >= 4) {
    py_copy_ends<std::uint32_t>(dst, src, n);
  } else if (n != 0) {
    const char first = src[0], middle = src[n / 2], last = src[n - 1];
    dst[0] = first;
    dst[n / 2] = middle;
    dst[n - 1] = last;
  }
}
inline void py_copy_bytes(char* dst, const char* src, std::size_t n) noexcept { py_copy_bytes_inline(dst, src, n); }
PyValue py_list_new(std::vector<PyValue> items);
PyValue py_tuple_new(std::vector<PyValue> items);
// A Tuple of the n values from `first` on, moved out of them.
PyValue py_tuple_from_moved(PyValue* first, std::size_t n);
// The items of a List, Set or Tuple, copied under a read borrow.
std::vector<PyValue> py_items_copy(const PyValue& seq);
// The caller guarantees that no two keys are equal (and, for a set, no two items).
PyValue py_dict_new(std::vector<PyPair> pairs);
PyValue py_set_new(std::vector<PyValue> items);
PyValue py_list_from_f64s(std::span<const double> values);
// A Fraction stays a Fraction even when its denominator is 1.
PyValue py_fraction(ExactRational value);
// num/den already reduced, den > 0, |num| and den at most INT64_MAX.
inline PyValue py_fraction_small(std::int64_t num, std::int64_t den) {
  return PyValue::adopt(PyKind::Fraction, new PyFraction(num, den));
}

// The one door from a big integer to a value: Int when it fits in 64 bits, else BigInt (copied).
PyValue py_int_from_bigint(mpz_srcptr z);
// The same, taking the digits out of `z` without copying (z is left 0).
PyValue py_int_from_bigint_take(mpz_ptr z);

// A second handle on the same payload (a bit copy for the inline kinds).
inline PyValue py_clone(const PyValue& v) { return v; }

// --- Questions about one value ---

bool py_truthy_shared(const PyValue& v);
inline bool py_truthy(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::None:
    case PyKind::NoValue:
      return false;
    case PyKind::Bool:
    case PyKind::Int:
      return v.as_int() != 0;
    case PyKind::Float:
      return v.as_float() != 0.0;
    case PyKind::Complex:
      return v.complex_re() != 0.0 || v.complex_im() != 0.0;
    default:
      return py_truthy_shared(v);
  }
}

Result<std::int64_t, PyError> py_as_i64_slow(const PyValue& v);
// Bool and Int as themselves; BigInt fails with Unsupported "an integer beyond 64 bits", any other
// kind with Type "an integer is required".
inline Result<std::int64_t, PyError> py_as_i64(const PyValue& v) {
  if (v.is_int() || v.is_bool()) [[likely]]
    return v.as_int();
  return py_as_i64_slow(v);
}

// isinstance-style tests.
inline bool py_is_int_like(const PyValue& v) noexcept {
  return v.kind() == PyKind::Bool || v.kind() == PyKind::Int || v.kind() == PyKind::BigInt;
}
// int-like, Float or Fraction.
inline bool py_is_real(const PyValue& v) noexcept {
  return py_is_int_like(v) || v.kind() == PyKind::Float || v.kind() == PyKind::Fraction;
}
// real, or Complex.
inline bool py_is_number(const PyValue& v) noexcept { return py_is_real(v) || v.kind() == PyKind::Complex; }
// List or Set (one representation).
inline bool py_is_list_or_set(const PyValue& v) noexcept {
  return v.kind() == PyKind::List || v.kind() == PyKind::Set;
}
inline bool py_is_sequence(const PyValue& v) noexcept {
  return v.kind() == PyKind::List || v.kind() == PyKind::Tuple;
}

}  // namespace telvar
