// The header every shared runtime payload starts with: a non-atomic reference count and a type tag,
// so releasing needs no virtual call (one switch in the out-of-line free). Values never cross
// threads, hence plain integers.
//
// --- Heap header ---
// --- Borrow state of mutable cells ---
// --- PyRef: an owning handle on one payload ---
#pragma once

#include <cstdint>
#include <utility>

#include "runtime/pool.h"

namespace telvar {

// --- Heap header ---

// What py_heap_free must destroy. List and Set share one payload type (PyList).
enum class PyHeapKind : std::uint8_t {
  BigInt,
  Fraction,
  Str,
  List,
  Tuple,
  Dict,
  Function,
  Pattern,
  Match,
  Expr,
  Poly,
  Mpf,
  Cell,
};

struct PyHeap {
  explicit PyHeap(PyHeapKind kind) : heap_kind(kind) {}
  PyHeap(const PyHeap&) = delete;
  PyHeap& operator=(const PyHeap&) = delete;

  mutable std::uint32_t refs = 1;  // a fresh payload belongs to its creator
  const PyHeapKind heap_kind;
};

[[noreturn]] void py_refcount_overflow();
// Destroys a payload whose count reached zero (a container releases its items first, in order).
void py_heap_free(PyHeap* heap) noexcept;

inline void py_heap_retain(const PyHeap* heap) {
  if (heap->refs == UINT32_MAX) [[unlikely]]
    py_refcount_overflow();
  ++heap->refs;
}

inline void py_heap_release(const PyHeap* heap) noexcept {
  if (--heap->refs == 0) py_heap_free(const_cast<PyHeap*>(heap));
}

// --- Borrow state of mutable cells ---

// Any number of readers, or one writer; a conflicting borrow is a defect (it throws Defect).
struct PyMutableHeap : PyHeap {
  using PyHeap::PyHeap;
  mutable std::int32_t borrow = 0;  // > 0: readers; -1: one writer
};

[[noreturn]] void py_borrow_conflict(bool want_write);

inline void py_borrow_read(const PyMutableHeap* cell) {
  if (cell->borrow < 0) [[unlikely]]
    py_borrow_conflict(false);
  ++cell->borrow;
}
inline void py_unborrow_read(const PyMutableHeap* cell) noexcept { --cell->borrow; }
inline void py_borrow_write(const PyMutableHeap* cell) {
  if (cell->borrow != 0) [[unlikely]]
    py_borrow_conflict(true);
  cell->borrow = -1;
}
inline void py_unborrow_write(const PyMutableHeap* cell) noexcept { cell->borrow = 0; }

// --- PyRef: an owning handle on one payload ---

// T derives from PyHeap (possibly const-qualified: PyRef<const SymExpr>).
template <class T>
class PyRef {
 public:
  PyRef() noexcept = default;
  // Takes over the count of a payload fresh from `new` (its count is 1).
  static PyRef adopt(T* fresh) noexcept {
    PyRef r;
    r.p_ = fresh;
    return r;
  }
  // A second handle on a payload someone else holds.
  static PyRef share(T* held) {
    if (held) py_heap_retain(held);
    return adopt(held);
  }

  PyRef(const PyRef& o) : p_(o.p_) {
    if (p_) py_heap_retain(p_);
  }
  PyRef(PyRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  PyRef& operator=(PyRef o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~PyRef() {
    if (p_) py_heap_release(p_);
  }

  T* get() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  // Gives up the handle without releasing; the caller now owns one count.
  T* release() noexcept { return std::exchange(p_, nullptr); }

  friend bool operator==(const PyRef& a, const PyRef& b) noexcept { return a.p_ == b.p_; }

 private:
  T* p_ = nullptr;
};

// The allocation of the small payloads that are made and dropped at a high rate: the thread's pool.
#define TELVAR_PY_POOLED                                                                       \
  static void* operator new(std::size_t bytes) { return py_pool_alloc(bytes); }                 \
  static void operator delete(void* block, std::size_t bytes) noexcept { py_pool_free(block, bytes); }

template <class T, class... Args>
PyRef<T> py_make(Args&&... args) {
  return PyRef<T>::adopt(new T(std::forward<Args>(args)...));
}

}  // namespace telvar
