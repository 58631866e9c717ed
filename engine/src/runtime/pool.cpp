#include "runtime/pool.h"

#include <algorithm>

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

// The slow free puts the first block of a pool it opens on an empty list.
static_assert(std::ranges::all_of(k_pool_class_limits, [](std::uint32_t limit) { return limit >= 1; }));

void py_pool_free_slow(void* block, std::size_t cls) noexcept {
  PyPool& pool = t_py_pool;
  if (pool.state == PyPoolState::Unused) {
    pool.state = PyPoolState::Live;
    register_drain();
    std::ranges::copy(k_pool_class_limits, pool.limit);
    // An empty list of the open pool always has room (every class keeps at least one block).
    if (py_pool_put(pool, block, cls)) [[likely]]
      return;
  }
  ::operator delete(block);
}

}  // namespace telvar
