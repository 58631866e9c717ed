// Bounds of the multi-precision layer: the largest working precision, the platform's per-thread caches
// given back when a thread ends, and the small-block pool under AddressSanitizer.

#include <gmp.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "mp_test_support.h"
#include "runtime/convert.h"
#include "runtime/pool.h"
#include "mpmath/pympf.h"

namespace telvar {
namespace {

using ReliabilityMpPrecision = test_support::MpDefaultPrecision;

// A precision that MPFR accepts but no number of it could ever be allocated is refused; the largest
// accepted one has as many bits as the largest integer the runtime keeps.
TEST_F(ReliabilityMpPrecision, KeywordsBeyondTheCapAreRefused) {
  struct Case {
    const char* keyword;
    double value;
  };
  const Case refused[] = {
      {"workprec", 1e18}, {"extraprec", 1e18}, {"workdps", 3e17}, {"extradps", 3e17},
      {"workprec", static_cast<double>(k_max_int_bits) + 1}, {"extraprec", static_cast<double>(k_max_int_bits)},
  };
  for (const Case& c : refused) {
    mp_prec_set(80);
    auto r = mp_prec_enter(c.keyword, py_float(c.value));
    ASSERT_FALSE(r.ok()) << c.keyword << " " << c.value;
    EXPECT_EQ(r.error(), py_value_error("precision out of range")) << c.keyword;
    EXPECT_EQ(mp_prec_get(), 80u) << c.keyword;
  }
  auto top = mp_prec_enter("workprec", py_int(static_cast<std::int64_t>(k_max_int_bits)));
  ASSERT_TRUE(top.ok());
  EXPECT_EQ(mp_prec_get(), k_max_int_bits);
  EXPECT_THROW(mp_prec_set(k_max_int_bits + 1), Defect);
}

// --- Thread exit ---

// Net bytes that GMP and MPFR hold, counted through GMP's memory functions.
std::atomic<long long> g_gmp_live{0};

void* counting_alloc(std::size_t n) {
  g_gmp_live += static_cast<long long>(n);
  return std::malloc(n);
}
void* counting_realloc(void* p, std::size_t old_size, std::size_t n) {
  g_gmp_live += static_cast<long long>(n) - static_cast<long long>(old_size);
  return std::realloc(p, n);
}
void counting_free(void* p, std::size_t n) {
  g_gmp_live -= static_cast<long long>(n);
  std::free(p);
}

// Work that fills MPFR's per-thread constant cache (pi, log 2) and its pool of integers.
void use_constants() {
  mp_prec_set(3000);
  ASSERT_TRUE(mp_constant("pi").ok());
  for (const char* name : {"log", "exp", "sin"}) ASSERT_TRUE(test_support::call(name, {py_float(2.5)}).ok()) << name;
  mp_prec_set(53);
}

TEST(ReliabilityMpThreads, ThreadExitGivesBackThePlatformCaches) {
  use_constants();  // one-time tables of the whole program are made here, not in the worker
  void* (*saved_alloc)(std::size_t);
  void* (*saved_realloc)(void*, std::size_t, std::size_t);
  void (*saved_free)(void*, std::size_t);
  mp_get_memory_functions(&saved_alloc, &saved_realloc, &saved_free);
  mp_set_memory_functions(counting_alloc, counting_realloc, counting_free);
  const long long before = g_gmp_live.load();
  for (int i = 0; i < 4; ++i) std::thread(use_constants).join();
  const long long kept = g_gmp_live.load() - before;
  mp_set_memory_functions(saved_alloc, saved_realloc, saved_free);
  EXPECT_EQ(kept, 0) << "bytes left behind by four finished threads";
}

// --- Small blocks ---

// The sanitizer build hands out plain allocations, so a block used after its value died is reported.
TEST(ReliabilityPool, UseAfterFreeIsVisibleUnderAddressSanitizer) {
  if constexpr (!k_pool_plain) GTEST_SKIP() << "only under AddressSanitizer";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        void* block = py_pool_alloc(24);
        py_pool_free(block, 24);
        static_cast<volatile char*>(block)[0] = 1;
      },
      "heap-use-after-free");
}

}  // namespace
}  // namespace telvar
