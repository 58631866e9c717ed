// Per-thread free lists of the runtime's small payload blocks (strings, lists, tuples, dicts, big
// integers, fractions, cells). Short texts and containers are made and dropped at a high rate, and
// a pop from a thread-local list is far cheaper than a trip through malloc. Values never cross
// threads, so no list needs a lock; each list is bounded, and a block freed after its thread's
// pool was drained (late thread-exit or static destructors) goes straight back to the allocator.
//
// --- Limits ---
// --- The pool ---
// --- Allocation ---
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

namespace telvar {

// --- Limits ---

// Under AddressSanitizer every block is a plain allocation, so a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define TELVAR_POOL_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TELVAR_POOL_PLAIN 1
#endif
#endif
#ifdef TELVAR_POOL_PLAIN
inline constexpr bool k_pool_plain = true;
#else
inline constexpr bool k_pool_plain = false;
#endif

inline constexpr std::size_t k_pool_granule = 16;
// Up to 512 bytes: the result block of a thousand-digit integer sum is made and dropped as often as
// a short text is.
inline constexpr std::size_t k_pool_max_bytes = 512;
inline constexpr std::size_t k_pool_classes = k_pool_max_bytes / k_pool_granule;
// The size class of a block of `bytes` bytes (bytes > 0): class c holds blocks of (c + 1) granules.
constexpr std::size_t py_pool_class(std::size_t bytes) { return (bytes - 1) / k_pool_granule; }
// Free blocks kept per size class: 1024 of each class up to 64 bytes (the pairs of a zip of a thousand
// items, short texts and small numbers come and go by the thousand), 64 of each class up to 128 bytes,
// then about 4 KiB of each larger class, so a thread keeps under 300 KiB in all.
inline constexpr std::uint32_t k_pool_max_free_small = 1024;
inline constexpr std::uint32_t k_pool_max_free = 64;
// Worked out once, and copied into a pool when it opens: a free reads its class's limit instead of
// dividing.
inline constexpr auto k_pool_class_limits = [] {
  std::array<std::uint32_t, k_pool_classes> limits{};
  for (std::size_t cls = 0; cls < k_pool_classes; ++cls) {
    const std::size_t bytes = (cls + 1) * k_pool_granule;
    limits[cls] = bytes <= 64    ? k_pool_max_free_small
                  : bytes <= 128 ? k_pool_max_free
                                 : static_cast<std::uint32_t>(4096 / bytes);
  }
  return limits;
}();
inline constexpr std::uint32_t py_pool_class_limit(std::size_t cls) { return k_pool_class_limits[cls]; }

// --- The pool ---

struct PyPoolBlock {
  PyPoolBlock* next;
};

enum class PyPoolState : std::uint8_t { Unused, Live, Drained };

// Trivially destructible and constant-initialised, so an access is a plain thread-local load; the
// blocks are given back by a separate thread-exit hook registered on the first free.
struct PyPool {
  PyPoolBlock* head[k_pool_classes] = {};
  std::uint32_t count[k_pool_classes] = {};
  // Each class's limit (py_pool_class_limit) while the pool is live, 0 before its first free and
  // after it is drained: a free then finds its list full and takes the slow path, which makes the
  // pool live or gives the block to the allocator, without a test of the state on the fast path.
  std::uint32_t limit[k_pool_classes] = {};
  PyPoolState state = PyPoolState::Unused;
};

extern constinit thread_local PyPool t_py_pool;

// The cases the inline free does not take: registers the exit hook on first use, or gives the
// block (of size class `cls`) back to the allocator once the list is full or the pool is drained.
void py_pool_free_slow(void* block, std::size_t cls) noexcept;

// --- Allocation ---

// A free block of the pool for `bytes` bytes (bytes > 0), or nullptr when the pool holds none ready
// (the request is large, the class's list is empty, or the pool is off): the few instructions that
// callers making a short value inline take before falling back to py_pool_alloc.
inline void* py_pool_take(std::size_t bytes) noexcept {
  if (k_pool_plain || bytes > k_pool_max_bytes) return nullptr;
  const std::size_t cls = py_pool_class(bytes);
  PyPool& pool = t_py_pool;
  PyPoolBlock* b = pool.head[cls];
  if (b) [[likely]] {
    pool.head[cls] = b->next;
    --pool.count[cls];
  }
  return b;
}

// A block of at least `bytes` bytes (bytes > 0), aligned as ::operator new aligns.
inline void* py_pool_alloc(std::size_t bytes) {
  if (void* b = py_pool_take(bytes)) return b;
  if (k_pool_plain || bytes > k_pool_max_bytes) return ::operator new(bytes);
  // Every small block has its class's full size, so any block may serve any request of its class.
  return ::operator new((py_pool_class(bytes) + 1) * k_pool_granule);
}

// Puts `n` free blocks of size class `cls`, linked from `first` to `last` by their `next`, on the
// list of `pool` in one step when the pool is live and the list has room for all; false (and nothing
// done) otherwise.
inline bool py_pool_put_chain(PyPool& pool, PyPoolBlock* first, PyPoolBlock* last, std::uint32_t n,
                              std::size_t cls) noexcept {
  // A list's count never exceeds its limit (a closed pool has both at 0), so the room is exact.
  const std::uint32_t count = pool.count[cls];
  if (n > pool.limit[cls] - count) [[unlikely]]
    return false;
  last->next = pool.head[cls];
  pool.head[cls] = first;
  pool.count[cls] = count + n;
  return true;
}

// Puts one free block of size class `cls` on the list of `pool` when the pool is live and the list
// has room; false (and nothing done) otherwise.
inline bool py_pool_put(PyPool& pool, void* block, std::size_t cls) noexcept {
  auto* b = static_cast<PyPoolBlock*>(block);
  return py_pool_put_chain(pool, b, b, 1, cls);
}

// Frees a block from py_pool_alloc(bytes), with the same `bytes`.
inline void py_pool_free(void* block, std::size_t bytes) noexcept {
  if (k_pool_plain || bytes > k_pool_max_bytes) {
    ::operator delete(block);
    return;
  }
  const std::size_t cls = py_pool_class(bytes);
  PyPool& pool = t_py_pool;
  if (py_pool_put(pool, block, cls)) [[likely]]
    return;
  py_pool_free_slow(block, cls);
}

}  // namespace telvar
