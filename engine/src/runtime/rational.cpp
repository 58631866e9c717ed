/*
 * Builds reduced fractions from machine or GMP integers and prints them; canonicalizing each
 * num/den pair lets is_integer test only for a denominator of 1.
 */
#include "runtime/rational.h"

#include "runtime/bigint.h"
#include "base/result.h"

namespace telvar {

ExactRational::ExactRational(std::int64_t n) {
  mpq_init(q_);
  // mpq_init has already set the denominator to 1.
  bigint_set_i64(mpq_numref(q_), n);
}

ExactRational::ExactRational(std::int64_t num, std::int64_t den) {
  // Thrown before mpq_init, since a throwing constructor runs no destructor to clear q_.
  if (den == 0) throw Defect("ExactRational with a zero denominator");
  mpq_init(q_);
  bigint_set_i64(mpq_numref(q_), num);
  bigint_set_i64(mpq_denref(q_), den);
  mpq_canonicalize(q_);
}

ExactRational::ExactRational(mpz_srcptr num, mpz_srcptr den) {
  if (mpz_sgn(den) == 0) throw Defect("ExactRational with a zero denominator");
  mpq_init(q_);
  mpz_set(mpq_numref(q_), num);
  mpz_set(mpq_denref(q_), den);
  mpq_canonicalize(q_);
}

ExactRational ExactRational::from_mpq(mpq_srcptr q) {
  ExactRational r;
  mpq_set(r.q_, q);
  return r;
}

std::string ExactRational::to_string() const {
  // Two extra bytes hold a minus sign and the NUL.
  std::string out(mpz_sizeinbase(num(), 10) + 2, '\0');
  mpz_get_str(out.data(), 10, num());
  out.resize(std::char_traits<char>::length(out.c_str()));
  if (is_integer()) return out;
  // For -3/4, out is "-3" and at is 3: the slash lands at index 2.
  const std::size_t at = out.size() + 1;
  out.resize(at + mpz_sizeinbase(den(), 10) + 1, '\0');
  out[at - 1] = '/';
  mpz_get_str(out.data() + at, 10, den());
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

}  // namespace telvar
