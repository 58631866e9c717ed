// The payload of BigInt values (an integer that does not fit in 64 bits) and the few portable
// bridges between GMP integers and int64_t: GMP's *_si functions take `long`, which is 32 bits on
// 64-bit Windows.
#pragma once

#include <gmp.h>

#include <cstdint>

#include "runtime/heap.h"

namespace telvar {

void bigint_set_i64(mpz_ptr z, std::int64_t v);
void bigint_set_u64(mpz_ptr z, std::uint64_t v);
bool bigint_fits_i64(mpz_srcptr z);
// The value of z, which must fit (bigint_fits_i64).
std::int64_t bigint_get_i64(mpz_srcptr z);

// An owned GMP integer with value semantics: a working number of the conversions and operators
// (not a runtime value; py_int_from_bigint makes one of those).
class Mpz {
 public:
  Mpz() noexcept { mpz_init(z_); }
  explicit Mpz(std::int64_t v) {
    mpz_init(z_);
    bigint_set_i64(z_, v);
  }
  explicit Mpz(mpz_srcptr v) { mpz_init_set(z_, v); }
  Mpz(const Mpz& o) { mpz_init_set(z_, o.z_); }
  // GMP 6.2 initialises without allocating, so a move is an init and a swap.
  Mpz(Mpz&& o) noexcept {
    mpz_init(z_);
    mpz_swap(z_, o.z_);
  }
  Mpz& operator=(const Mpz& o) {
    if (this != &o) mpz_set(z_, o.z_);
    return *this;
  }
  Mpz& operator=(Mpz&& o) noexcept {
    mpz_swap(z_, o.z_);
    return *this;
  }
  ~Mpz() { mpz_clear(z_); }

  mpz_srcptr get() const { return z_; }
  mpz_ptr raw() { return z_; }
  int sign() const { return mpz_sgn(z_); }

 private:
  mpz_t z_;
};

// Immutable once built; never holds a number that fits in a signed 64-bit integer (so never zero).
// Made only through py_int_from_bigint (value.h).
struct PyBigInt : PyHeap {
  TELVAR_PY_POOLED
  PyBigInt() : PyHeap(PyHeapKind::BigInt) { mpz_init(z); }
  ~PyBigInt() { mpz_clear(z); }

  mpz_srcptr get() const { return z; }
  int sign() const { return mpz_sgn(z); }

  mpz_t z;
};

}  // namespace telvar
