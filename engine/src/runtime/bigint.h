// The payload of BigInt values (an integer that does not fit in 64 bits) and the few portable
// bridges between GMP integers and int64_t: GMP's *_si functions take `long`, which is 32 bits on
// 64-bit Windows.
#pragma once

#include <gmp.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "runtime/heap.h"

namespace telvar {

void bigint_set_i64(mpz_ptr z, std::int64_t v);
void bigint_set_u64(mpz_ptr z, std::uint64_t v);

// Where a limb is 64 bits, a value fits in int64_t when it has at most one limb, below 2^63 (2^63
// itself when negative): read inline, since every new integer result asks it. Elsewhere through
// the out-of-line forms.
inline constexpr bool k_bigint_limb64 = GMP_NUMB_BITS == 64 && sizeof(mp_limb_t) == sizeof(std::uint64_t);
bool bigint_fits_i64_any(mpz_srcptr z);
std::int64_t bigint_get_i64_any(mpz_srcptr z);

inline bool bigint_fits_i64(mpz_srcptr z) {
  if constexpr (k_bigint_limb64) {
    const int n = z->_mp_size;
    if (n > 1 || n < -1) return false;
    if (n == 0) return true;
    const std::uint64_t limb = z->_mp_d[0];
    return n > 0 ? limb <= std::uint64_t{INT64_MAX} : limb <= std::uint64_t{INT64_MAX} + 1;
  } else {
    return bigint_fits_i64_any(z);
  }
}

// The value of z, which must fit (bigint_fits_i64).
inline std::int64_t bigint_get_i64(mpz_srcptr z) {
  if constexpr (k_bigint_limb64) {
    const int n = z->_mp_size;
    if (n == 0) return 0;
    const std::uint64_t limb = z->_mp_d[0];
    return static_cast<std::int64_t>(n > 0 ? limb : 0 - limb);
  } else {
    return bigint_get_i64_any(z);
  }
}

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
// One made by with_room holds its digits in the same block, after the header: one allocation for a
// sum, and GMP writes into the room without ever reallocating it (the room is never outgrown: the
// value is not written after it is made).
struct PyBigInt : PyHeap {
  PyBigInt() : PyHeap(PyHeapKind::BigInt) { mpz_init(z); }
  ~PyBigInt() {
    if (!digits_inside()) mpz_clear(z);
  }

  // A zero with room for `limbs` limbs of digits in the block.
  static PyBigInt* with_room(std::size_t limbs) {
    void* block = py_pool_alloc(sizeof(PyBigInt) + limbs * sizeof(mp_limb_t));
    auto* b = ::new (block) PyBigInt(Room{});
    b->z->_mp_alloc = static_cast<int>(limbs);
    b->z->_mp_size = 0;
    b->z->_mp_d = b->room();
    return b;
  }

  static void* operator new(std::size_t bytes) { return py_pool_alloc(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { py_pool_free(block, bytes); }
  // The block's size depends on its room, read before the destructor runs.
  static void operator delete(PyBigInt* b, std::destroying_delete_t) noexcept {
    const std::size_t bytes =
        sizeof(PyBigInt) + (b->digits_inside() ? static_cast<std::size_t>(b->z->_mp_alloc) * sizeof(mp_limb_t) : 0);
    b->~PyBigInt();
    py_pool_free(b, bytes);
  }

  mpz_srcptr get() const { return z; }
  int sign() const { return mpz_sgn(z); }

  mpz_t z;

 private:
  struct Room {};
  explicit PyBigInt(Room) : PyHeap(PyHeapKind::BigInt) {}
  mp_limb_t* room() noexcept { return reinterpret_cast<mp_limb_t*>(this + 1); }
  bool digits_inside() const noexcept { return z->_mp_d == reinterpret_cast<const mp_limb_t*>(this + 1); }
};
static_assert(sizeof(PyBigInt) % alignof(mp_limb_t) == 0);

}  // namespace telvar
