// The per-thread byte bound of runtime values. Item bounds alone let one value take gigabytes (a list
// of 2^28 items is 6 GB), so texts and containers also charge their bytes to the thread when they
// are made and give them back when they are freed, and every place where a value grows (concatenation,
// repetition, append, join, split, ...) asks py_mem_fits before it allocates and fails with a Memory
// error (MemoryError) when the bytes would pass the bound. A charge is one add on thread-local data.
//
// The bound is k_py_mem_limit_env bytes when that variable holds a whole number, else 1 GiB; it is
// read once per process, and each thread counts its own values against it.
//
// --- The meter ---
// --- Charges ---
// --- Checks ---
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace telvar {

// --- The meter ---

inline constexpr std::uint64_t k_py_mem_default_limit = std::uint64_t{1} << 30;
inline constexpr const char* k_py_mem_limit_env = "TELVAR_MEMORY_LIMIT";

struct PyMemMeter {
  std::int64_t live = 0;    // bytes charged by this thread's values alive now
  std::int64_t limit = -1;  // the bound; -1 until the first check that needs it reads the process's
};

extern constinit thread_local PyMemMeter t_py_mem;

// The bound a value of the environment variable sets: a whole number of bytes (blanks around it
// allowed), else the default.
std::uint64_t py_mem_limit_from_text(std::optional<std::string_view> text);
// This thread's bound, and a new one for this thread alone (tests, or a caller that wants less).
std::uint64_t py_mem_limit();
void py_mem_set_limit(std::uint64_t bytes);
inline std::int64_t py_mem_live() { return t_py_mem.live; }

// --- Charges ---

inline void py_mem_charge(std::size_t bytes) { t_py_mem.live += static_cast<std::int64_t>(bytes); }
inline void py_mem_refund(std::size_t bytes) { t_py_mem.live -= static_cast<std::int64_t>(bytes); }

// --- Checks ---

bool py_mem_fits_slow(std::size_t bytes);

// The inline half of py_mem_fits, without a call: true when `bytes` more surely fit; on false a
// caller takes a path that asks py_mem_fits.
inline bool py_mem_fits_inline(std::size_t bytes) {
  const PyMemMeter& m = t_py_mem;
  const std::int64_t room = m.limit - m.live;
  // One signed compare: a negative room fails it too. The first test folds away for a bounded size.
  return bytes <= static_cast<std::uint64_t>(INT64_MAX) && static_cast<std::int64_t>(bytes) <= room;
}

// py_mem_fits_inline then py_mem_charge, in one: charges `bytes` (at most INT64_MAX / 2) and answers
// true when they surely fit; on false nothing is charged and a caller takes a path that asks
// py_mem_fits.
inline bool py_mem_try_charge_inline(std::size_t bytes) {
  PyMemMeter& m = t_py_mem;
  const std::int64_t live = m.live + static_cast<std::int64_t>(bytes);
  if (live > m.limit) return false;
  m.live = live;
  return true;
}

// Whether `bytes` more fit under the bound. Callers check before they allocate and return a Memory
// error on false, as with the item bounds.
inline bool py_mem_fits(std::size_t bytes) {
  if (py_mem_fits_inline(bytes)) [[likely]]
    return true;
  return py_mem_fits_slow(bytes);
}

// The bytes of n items held by a container (the values themselves; what they point to is charged
// when it is made).
inline constexpr std::size_t k_py_mem_item_bytes = 24;
inline constexpr std::size_t py_mem_items_bytes(std::size_t n) { return n * k_py_mem_item_bytes; }

}  // namespace telvar
