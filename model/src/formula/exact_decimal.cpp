#include "formula/exact_decimal.h"

#include "runtime/modules/pyfrac.h"
#include "runtime/text.h"

namespace telvar::model {

V fraction(const V& x) {
  const PyValue args[1] = {x.py()};
  return V::take(pyfrac_new(args));
}

V fraction(const V& n, const V& d) {
  const PyValue args[2] = {n.py(), d.py()};
  return V::take(pyfrac_new(args));
}

// The repr is read straight into the rational: the same value as Fraction(Str), without the Str.
V orv_exact_decimal(const V& x) {
  auto exact = pyfrac_parse_decimal(py_repr(x.py()));
  if (!exact) raise(std::move(exact).error());
  return V(py_fraction(std::move(*exact)));
}

}  // namespace telvar::model
