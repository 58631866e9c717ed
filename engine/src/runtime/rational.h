// ExactRational: an exact fraction of big integers over GMP's mpq_t, always reduced with a positive
// denominator (1 for an integer). The payload of Fraction values and the coefficient type of the
// symbolic layer. Value semantics: a copy duplicates the digits.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <string>
#include <utility>

namespace telvar {

class ExactRational {
 public:
  ExactRational() noexcept { mpq_init(q_); }
  explicit ExactRational(std::int64_t n);
  // The reduced form of num/den; a zero denominator is a defect.
  ExactRational(std::int64_t num, std::int64_t den);
  ExactRational(mpz_srcptr num, mpz_srcptr den);
  // Copies a value that is already canonical (the result of GMP's mpq_* arithmetic is).
  static ExactRational from_mpq(mpq_srcptr q);
  // num/den (reduced, den > 0, |num| and den at most INT64_MAX) in GMP's read-only form over two
  // limbs held by the caller, which outlive the value: nothing is allocated or freed, and the value
  // is never written (it is the payload of a small Fraction).
  static ExactRational read_only(std::int64_t num, std::int64_t den, mp_limb_t* limbs) noexcept {
    return ExactRational(num, den, limbs);
  }

  ExactRational(const ExactRational& o) {
    mpq_init(q_);
    mpq_set(q_, o.q_);
  }
  // GMP 6.2 initialises without allocating, so a move is an init and a swap.
  ExactRational(ExactRational&& o) noexcept {
    mpq_init(q_);
    mpq_swap(q_, o.q_);
  }
  ExactRational& operator=(const ExactRational& o) {
    if (this != &o) mpq_set(q_, o.q_);
    return *this;
  }
  ExactRational& operator=(ExactRational&& o) noexcept {
    mpq_swap(q_, o.q_);
    return *this;
  }
  ~ExactRational() { mpq_clear(q_); }

  mpz_srcptr num() const { return mpq_numref(q_); }
  mpz_srcptr den() const { return mpq_denref(q_); }
  mpq_srcptr get() const { return q_; }
  // For GMP arithmetic into this value; the caller keeps it canonical (mpq_* results are).
  mpq_ptr raw() { return q_; }

  int sign() const { return mpq_sgn(q_); }
  bool is_zero() const { return mpq_sgn(q_) == 0; }
  bool is_integer() const { return mpz_cmp_ui(mpq_denref(q_), 1) == 0; }

  // "n" for an integer, else "n/d", in decimal without any digit limit.
  std::string to_string() const;

 private:
  ExactRational(std::int64_t num, std::int64_t den, mp_limb_t* limbs) noexcept {
    limbs[0] = static_cast<mp_limb_t>(num < 0 ? -num : num);
    limbs[1] = static_cast<mp_limb_t>(den);
    // An allocation of 0 is GMP's read-only form (as mpz_roinit_n makes): mpq_clear frees nothing.
    *mpq_numref(q_) = __mpz_struct{0, num < 0 ? -1 : num > 0 ? 1 : 0, limbs};
    *mpq_denref(q_) = __mpz_struct{0, 1, limbs + 1};
  }

  mpq_t q_;
};

}  // namespace telvar
