#include "runtime/pool.h"

namespace telvar {

constinit thread_local PyPool t_py_pool;

namespace {

// Gives every pooled block back at thread exit; later frees on this thread bypass the pool.
struct PoolDrain {
  PoolDrain() = default;
  PoolDrain(const PoolDrain&) = delete;
  PoolDrain& operator=(const PoolDrain&) = delete;
  ~PoolDrain() {
    PyPool& pool = t_py_pool;
    pool.state = PyPoolState::Drained;
    for (std::size_t cls = 0; cls < k_pool_classes; ++cls) {
      while (PyPoolBlock* b = pool.head[cls]) {
        pool.head[cls] = b->next;
        ::operator delete(b);
      }
      pool.count[cls] = 0;
      pool.limit[cls] = 0;
    }
  }
};

void register_drain() {
  static thread_local PoolDrain drain;
  (void)drain;
}

}  // namespace

void py_pool_free_slow(void* block, std::size_t cls) noexcept {
  PyPool& pool = t_py_pool;
  if (pool.state == PyPoolState::Unused) {
    pool.state = PyPoolState::Live;
    register_drain();
    for (std::size_t c = 0; c < k_pool_classes; ++c) pool.limit[c] = py_pool_class_limit(c);
    auto* b = static_cast<PyPoolBlock*>(block);
    b->next = pool.head[cls];
    pool.head[cls] = b;
    ++pool.count[cls];
    return;
  }
  ::operator delete(block);
}

}  // namespace telvar
