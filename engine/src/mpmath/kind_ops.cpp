#include "mpmath/kind_ops.h"

#include <string>

#include "base/num.h"
#include "runtime/compare.h"
#include "runtime/convert.h"
#include "runtime/kind_ops.h"
#include "mpmath/pympf.h"

namespace telvar {

namespace {

PyResult mpf_neg(const PyValue& v) {
  MpFloat x = py_as_mpf(v).value;
  mpfr_neg(x.raw(), x.get(), MPFR_RNDN);
  return mp_value_from_bigfloat(std::move(x));
}

// Both sides as multi-precision numbers at max(W, 64) bits.
PyOrdering mpf_order(const PyValue& a, const PyValue& b) {
  const auto x = mp_from_value(a);
  if (!x) return PyOrdering::Unordered;
  const auto y = mp_from_value(b);
  if (!y) return PyOrdering::Unordered;
  if (mpfr_unordered_p(x->get(), y->get())) return PyOrdering::Unordered;
  const int c = mpfr_cmp(x->get(), y->get());
  return c < 0 ? PyOrdering::Less : c > 0 ? PyOrdering::Greater : PyOrdering::Equal;
}

bool mpf_eq(const PyValue& a, const PyValue& b) { return mpf_order(a, b) == PyOrdering::Equal; }

bool mpf_truthy(const PyValue& v) { return !mpfr_zero_p(py_as_mpf(v).value.get()); }

void mpf_repr(std::string& out, const PyValue& v) {
  out += "mpf('";
  py_float_repr_to(out, mp_to_f64(py_as_mpf(v).value));
  out += "')";
}

Result<double, PyError> mpf_to_f64(const PyValue& v) { return mp_to_f64(py_as_mpf(v).value); }

// int() truncates the nearest double, as int() of a float does.
PyResult mpf_to_int(const PyValue& v) { return py_int(py_float(mp_to_f64(py_as_mpf(v).value))); }

void mpf_free(PyHeap* heap) noexcept { delete static_cast<PyMpf*>(heap); }

}  // namespace

void register_mpmath_kinds() {
  // No hash: an mpf stays with the dicts' linear search, as a number equal to it may round to
  // either neighbouring double.
  py_register_kind(PyKind::Mpf, {.binop = mp_binop,
                                 .neg = mpf_neg,
                                 .eq = mpf_eq,
                                 .order = mpf_order,
                                 .truthy = mpf_truthy,
                                 .repr = mpf_repr,
                                 .to_f64 = mpf_to_f64,
                                 .to_int = mpf_to_int,
                                 .free = mpf_free});
}

}  // namespace telvar
