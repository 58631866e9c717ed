// Payloads of the Pattern, Match and Mpf kinds. The operations that make and use them live with
// the regular-expression and multi-precision modules; the runtime reaches an Mpf's only through
// the table of kind operations (kind_ops.h).
//
// --- Patterns and matches ---
// --- Multi-precision floats ---
#pragma once

#include <mpfr.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/value.h"

// PCRE2's compiled program, declared as pcre2.h declares it so that this header stays light.
struct pcre2_real_code_8;

namespace telvar {

// --- Patterns and matches ---

using PyGroupNames = std::vector<std::pair<std::string, std::uint32_t>>;  // (name, group number)

// Shared by a Pattern value and the per-thread pattern cache. The compiled forms are owned and
// freed with the payload.
struct PyPattern : PyHeap {
  PyPattern() : PyHeap(PyHeapKind::Pattern) {}
  ~PyPattern();

  pcre2_real_code_8* search = nullptr;        // the rewritten pattern as it stands
  pcre2_real_code_8* match = nullptr;         // anchored at the start
  pcre2_real_code_8* fullmatch = nullptr;     // anchored at both ends
  pcre2_real_code_8* end_anchored = nullptr;  // anchored at the end only
  // search, match and fullmatch for ASCII texts, where the Unicode classes mean what the ASCII
  // ones do; null when they would be no faster or could differ.
  pcre2_real_code_8* ascii_search = nullptr;
  pcre2_real_code_8* ascii_match = nullptr;
  pcre2_real_code_8* ascii_fullmatch = nullptr;
  std::string text;                           // as the caller gave it, before rewriting
  PyGroupNames group_names;                   // ascending group number
  std::uint32_t group_count = 0;              // capture groups, not counting the whole match
};

struct PyMatchSpan {
  bool matched = false;
  std::size_t start = 0;  // byte offsets into the subject
  std::size_t end = 0;
};

// The spans of a match: a few groups in place (no allocation besides the match's own block), more
// on the heap.
class PyMatchSpans {
 public:
  // `n` fresh spans (none of them matched).
  void resize(std::size_t n) {
    size_ = n;
    more_.reset();
    if (n > k_in_place) {
      more_ = std::make_unique<PyMatchSpan[]>(n);
    } else {
      std::fill_n(in_place_, n, PyMatchSpan{});
    }
  }
  template <class It>
  void assign(It first, It last) {
    resize(static_cast<std::size_t>(last - first));
    std::copy(first, last, data());
  }
  PyMatchSpans& operator=(const std::vector<PyMatchSpan>& spans) {
    assign(spans.begin(), spans.end());
    return *this;
  }
  PyMatchSpan* data() noexcept { return size_ > k_in_place ? more_.get() : in_place_; }
  const PyMatchSpan* data() const noexcept { return size_ > k_in_place ? more_.get() : in_place_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const PyMatchSpan& operator[](std::size_t i) const noexcept { return data()[i]; }

 private:
  static constexpr std::size_t k_in_place = 3;
  PyMatchSpan in_place_[k_in_place];
  std::unique_ptr<PyMatchSpan[]> more_;
  std::size_t size_ = 0;
};

// Keeps its subject (a shared Str) and its pattern (for the group names) alive. A match of a
// pattern with up to two groups fits one pooled block.
struct PyMatch : PyHeap {
  TELVAR_PY_POOLED
  PyMatch() : PyHeap(PyHeapKind::Match) {}

  // The pattern's group names; none for a match made without a pattern.
  const PyGroupNames& group_names() const noexcept {
    static const PyGroupNames none;
    return pattern ? pattern->group_names : none;
  }

  PyMatchSpans spans;              // group 0 first, then groups 1 .. group count
  PyValue subject;                 // the Str that was searched
  PyRef<const PyPattern> pattern;  // the Pattern that matched
};
static_assert(sizeof(PyMatch) <= k_pool_max_bytes);

inline const PyPattern& py_as_pattern(const PyValue& v) { return v.payload<PyPattern>(); }
inline const PyMatch& py_as_match(const PyValue& v) { return v.payload<PyMatch>(); }

// --- Multi-precision floats ---

// One MPFR number with value semantics: a copy duplicates the digits at the source's precision.
class MpFloat {
 public:
  explicit MpFloat(mpfr_prec_t precision) { mpfr_init2(f_, precision); }
  MpFloat(const MpFloat& o) {
    mpfr_init2(f_, mpfr_get_prec(o.f_));
    mpfr_set(f_, o.f_, MPFR_RNDN);
  }
  MpFloat(MpFloat&& o) noexcept {
    mpfr_init2(f_, MPFR_PREC_MIN);
    mpfr_swap(f_, o.f_);
  }
  MpFloat& operator=(const MpFloat& o) {
    if (this != &o) {
      mpfr_set_prec(f_, mpfr_get_prec(o.f_));
      mpfr_set(f_, o.f_, MPFR_RNDN);
    }
    return *this;
  }
  MpFloat& operator=(MpFloat&& o) noexcept {
    mpfr_swap(f_, o.f_);
    return *this;
  }
  ~MpFloat() { mpfr_clear(f_); }

  mpfr_srcptr get() const { return f_; }
  mpfr_ptr raw() { return f_; }
  mpfr_prec_t precision() const { return mpfr_get_prec(f_); }

 private:
  mpfr_t f_;
};

// Immutable once built; made only at a working precision above 53 bits. Every result of an mpf
// operation is one, so the block comes from the thread's pool, and a result rounded to the working
// precision is rounded straight into the value's own number (no number made only to be moved).
struct PyMpf : PyHeap {
  TELVAR_PY_POOLED
  explicit PyMpf(MpFloat&& v) : PyHeap(PyHeapKind::Mpf), value(std::move(v)) {}
  // x rounded to nearest (ties to even) at `bits` bits.
  PyMpf(mpfr_srcptr x, mpfr_prec_t bits) : PyHeap(PyHeapKind::Mpf), value(rounded(x, bits)) {}
  const MpFloat value;

 private:
  static MpFloat rounded(mpfr_srcptr x, mpfr_prec_t bits) {
    MpFloat r(bits);
    mpfr_set(r.raw(), x, MPFR_RNDN);
    return r;
  }
};

inline const PyMpf& py_as_mpf(const PyValue& v) { return v.payload<PyMpf>(); }
PyValue py_mpf_value(MpFloat value);
// An Mpf of x rounded to nearest (ties to even) at `bits` bits.
PyValue py_mpf_rounded(mpfr_srcptr x, mpfr_prec_t bits);

// The nearest double (ties to even); a zero of either sign gives +0.0, NaN a quiet NaN.
double mp_to_f64(mpfr_srcptr x);
inline double mp_to_f64(const MpFloat& x) { return mp_to_f64(x.get()); }

}  // namespace telvar
