// One index per distinct model content, shared by every thread. The cache is process-wide on purpose:
// each question is read on a new thread, so a per-thread cache would rebuild the index for every question.
#include <deque>
#include <mutex>

#include "ask/index.h"
#include "solve/pack.h"

namespace telvar {

namespace {

constexpr std::size_t k_cache_records = 64;

std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
  v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
  v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
  v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
}

void put_text(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0xFF);
}

void put_count(std::vector<std::uint8_t>& out, std::uint64_t n) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
}

struct CacheRecord {
  const Model* model;
  std::uint64_t fingerprint;
  std::shared_ptr<const AskIndex> index;
};

// A std::mutex is never poisoned by itself: the flag records that a failure unwound through its holder,
// after which the list is no longer trusted and every call builds its own index.
struct IndexCache {
  std::mutex lock;
  bool poisoned = false;
  std::deque<CacheRecord> records;
};

IndexCache& ask_index_cache_init() {
  static IndexCache cache;
  return cache;
}

// Marks the cache poisoned when the scope is left by an exception.
class PoisonGuard {
 public:
  explicit PoisonGuard(IndexCache& cache) : cache_(cache), exceptions_(std::uncaught_exceptions()) {}
  ~PoisonGuard() {
    if (std::uncaught_exceptions() > exceptions_) cache_.poisoned = true;
  }
  PoisonGuard(const PoisonGuard&) = delete;
  PoisonGuard& operator=(const PoisonGuard&) = delete;

 private:
  IndexCache& cache_;
  int exceptions_;
};

}  // namespace

std::uint64_t ask_siphash13(std::span<const std::uint8_t> bytes) {
  std::uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL;
  std::uint64_t v2 = 0x6c7967656e657261ULL, v3 = 0x7465646279746573ULL;
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t m = 0;
    for (int k = 0; k < 8; ++k) m |= static_cast<std::uint64_t>(bytes[i + k]) << (8 * k);
    v3 ^= m;
    sip_round(v0, v1, v2, v3);
    v0 ^= m;
  }
  std::uint64_t last = static_cast<std::uint64_t>(n & 0xFF) << 56;
  for (std::size_t k = 0; i + k < n; ++k) last |= static_cast<std::uint64_t>(bytes[i + k]) << (8 * k);
  v3 ^= last;
  sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xFF;
  for (int r = 0; r < 3; ++r) sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

std::uint64_t ask_model_fingerprint(const Model& model) {
  std::vector<std::uint8_t> bytes;
  put_text(bytes, model.model);
  put_text(bytes, model.version);
  put_count(bytes, model.forms.size());
  for (const Relation& relation : model.relations) put_text(bytes, relation.key);
  for (const Capability& capability : model.procedures) {
    put_text(bytes, capability.key);
    put_text(bytes, capability.name);
    put_count(bytes, capability.templates.size());
    put_count(bytes, capability.inputs.size());
  }
  return ask_siphash13(bytes);
}

std::shared_ptr<const AskIndex> ask_index_get(const Model& model) {
  const std::uint64_t fingerprint = ask_model_fingerprint(model);
  IndexCache& cache = ask_index_cache_init();
  {
    std::lock_guard held(cache.lock);
    PoisonGuard guard(cache);
    if (!cache.poisoned)
      for (const CacheRecord& record : cache.records)
        if (record.model == &model && record.fingerprint == fingerprint) return record.index;
  }
  auto index = std::make_shared<const AskIndex>(ask_index_build(model));
  std::lock_guard held(cache.lock);
  PoisonGuard guard(cache);
  if (!cache.poisoned) {
    if (cache.records.size() >= k_cache_records) cache.records.pop_front();
    cache.records.push_back({&model, fingerprint, index});
  }
  return index;
}

// For tests: a failure that unwinds through the holder of the cache's lock.
void ask_index_cache_fail_while_held(const std::function<void()>& fail) {
  IndexCache& cache = ask_index_cache_init();
  std::lock_guard held(cache.lock);
  PoisonGuard guard(cache);
  fail();
}

}  // namespace telvar
