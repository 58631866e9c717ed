#include "runtime/payloads.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <limits>

namespace telvar {

PyPattern::~PyPattern() {
  // pcre2_code_free ignores null pointers.
  pcre2_code_free(search);
  pcre2_code_free(match);
  pcre2_code_free(fullmatch);
  pcre2_code_free(end_anchored);
  pcre2_code_free(ascii_search);
  pcre2_code_free(ascii_match);
  pcre2_code_free(ascii_fullmatch);
}

PyValue py_mpf_value(MpFloat value) { return PyValue::adopt(PyKind::Mpf, new PyMpf(std::move(value))); }

PyValue py_mpf_rounded(mpfr_srcptr x, mpfr_prec_t bits) { return PyValue::adopt(PyKind::Mpf, new PyMpf(x, bits)); }

double mp_to_f64(mpfr_srcptr f) {
  if (mpfr_nan_p(f)) return std::numeric_limits<double>::quiet_NaN();
  if (mpfr_zero_p(f)) return 0.0;  // +0.0 whatever the sign
  // Rounds once to nearest, ties to even, also into the subnormal range; infinity past the range.
  return mpfr_get_d(f, MPFR_RNDN);
}

}  // namespace telvar
