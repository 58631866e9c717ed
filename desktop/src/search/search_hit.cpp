/*
 * Orders hits and remembers the latest search of each memo. search_with_memo trims the text and
 * asks the memo; on a miss it runs the search, orders and cuts the hits, and stores a copy. The
 * memo's reads and writes of its entry both pass through hold, which takes the lock and guards
 * against a half-written entry.
 */
#include "search_hit.h"

#include <algorithm>

#include "base/unicode.h"

namespace telvar::desktop {

std::weak_ordering search_hit_order(const SearchHit& first, const SearchHit& second) {
  if (first.score > second.score) return std::weak_ordering::less;
  if (first.score < second.score) return std::weak_ordering::greater;
  // std::string compares its bytes as unsigned char, the shorter of two prefixes first.
  if (const int by_model = first.model_id.compare(second.model_id); by_model != 0)
    return by_model < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
  const int by_key = first.key.compare(second.key);
  if (by_key != 0) return by_key < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

void order_search_hits(std::vector<SearchHit>& hits, std::size_t limit) {
  std::stable_sort(hits.begin(), hits.end(),
                   [](const SearchHit& a, const SearchHit& b) { return search_hit_order(a, b) < 0; });
  if (hits.size() > limit) hits.resize(limit);
}

// The mutex is not recursive, so work must not call back into the same memo.
void SearchMemo::hold(const std::function<void()>& work) {
  std::lock_guard<std::mutex> held(lock_);
  // With work skipped, find reports a miss and replace stores nothing, so callers need no check of
  // their own.
  if (broken_) return;
  try {
    work();
  } catch (...) {
    broken_ = true;
    throw;
  }
}

bool SearchMemo::broken() const {
  std::lock_guard<std::mutex> held(lock_);
  return broken_;
}

std::optional<std::vector<SearchHit>> SearchMemo::find(std::string_view text, std::size_t limit) {
  std::optional<std::vector<SearchHit>> found;
  hold([&] {
    // Without filled_, a fresh memo would match an empty text with limit 0.
    if (filled_ && limit == limit_ && text == text_) found = hits_;
  });
  return found;
}

void SearchMemo::replace(std::string text, std::size_t limit, std::vector<SearchHit> hits) {
  hold([&] {
    filled_ = true;
    text_ = std::move(text);
    limit_ = limit;
    hits_ = std::move(hits);
  });
}

SearchMemo& search_memo() {
  static SearchMemo memo;
  return memo;
}

std::vector<SearchHit> search_with_memo(std::string_view text, std::size_t limit, const EngineSearch& search,
                                        SearchMemo& memo) {
  const std::string_view query = unicode::trim_white_space(text);
  if (query.empty()) return {};
  if (auto hits = memo.find(query, limit)) return std::move(*hits);
  // No lock is held here, so two threads with the same new query may both search; the later
  // replace stays.
  std::vector<SearchHit> hits = search(query);
  order_search_hits(hits, limit);
  memo.replace(std::string(query), limit, hits);
  return hits;
}

}  // namespace telvar::desktop
